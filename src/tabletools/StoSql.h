#pragma once
// The stored SQL texts of a database (table STOSQL) and what running one
// means: a query is opened for the result window, anything else is executed
// as one statement and committed; a block is sent exactly as stored. The
// copy of a result into TMP222 and the wizard's template texts live here
// too, so that the window only shows and asks.
//
// Failures: every database failure is a db::Error with the server's text;
// the callers add the Italian lead-in.
#include "core/TypedInput.h"
#include "db/Column.h"
#include "db/Statement.h"
#include "db/ValueText.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vardof::db {
class Error;
class Transaction;
} // namespace vardof::db

namespace vardof::tabletools {

struct RigaStoSql
{
    int codice = 0;
    QString titolo;
    QString sql;
};

// The seven lines of the creation statement.
QStringList creazioneStoSql();

// Opens STOSQL, or creates it (and commits) when it cannot be read.
void apriOCreaStoSql(db::Transaction &tra);

// The rows in ascending Codice (the order of the primary key).
std::vector<RigaStoSql> leggiStoSql(db::Transaction &tra);

// MAX(CODICE) + 1, 1 for an empty table.
int prossimoCodice(db::Transaction &tra);

// Insert or update of one row (by Codice); no commit.
void scriviRiga(db::Transaction &tra, const RigaStoSql &riga, bool nuova);
void cancellaRiga(db::Transaction &tra, int codice);

// Whether a text is a query (it returns rows: the result window, the
// export) or a command to execute, as the server says when it prepares it:
// the words of a text do not tell (an alias CODICE_UPDATED, a literal
// 'UPDATE', a lower-case delete, an EXECUTE BLOCK). Throws db::Error when
// the server refuses the text.
bool eInterrogazione(db::Transaction &tra, const QString &testo);

// ":NAME" parameters of a text, each once, in the order of first use
// (upper case); none for a PSQL body, whose colons belong to the server.
QStringList nomiParametri(const QString &testo);

// The value the user gives a parameter, by name.
using ValoriParametri = std::vector<std::pair<QString, db::FieldValue>>;

// What the server expects of each parameter of `nomi` (prepares the text;
// throws db::Error when the server refuses it).
std::vector<db::Column> tipiParametri(db::Transaction &tra, const QString &testo, const QStringList &nomi);

// Whether a date without time is taken for a timestamp (at midnight).
enum class DataPerTimestamp { Rifiutata, Mezzanotte };

// A value typed for a column or parameter of type `tipo`, read as every
// tool reads typed text (core/TypedInput.h: dates day first, numbers with
// the decimal comma and thousands points); an empty text is null. A
// refusal carries its Italian reason.
core::TypedReading valoreDaTesto(const db::Column &tipo, const QString &testo, DataPerTimestamp data);

// A parameter's value: a date alone is accepted for a timestamp.
inline core::TypedReading valoreParametro(const db::Column &tipo, const QString &testo)
{
    return valoreDaTesto(tipo, testo, DataPerTimestamp::Mezzanotte);
}

// One stored text about to run: prepared once, on the first question,
// and then asked what it is, what its parameters are, and executed, so
// that the server reads the text once however many questions come before
// the run. Throws db::Error when the server refuses the text.
class IstruzioneSql
{
public:
    // A block (`ParamStyle::AsWritten`) goes to the server exactly as
    // stored: its colons are the block's own variables.
    IstruzioneSql(db::Transaction &tra, const QString &testo, db::ParamStyle stile = db::ParamStyle::Named);
    ~IstruzioneSql();
    IstruzioneSql(const IstruzioneSql &) = delete;
    IstruzioneSql &operator=(const IstruzioneSql &) = delete;

    const QString &testo() const { return m_testo; }
    db::StatementKind tipo();
    // Whether it returns rows (see eInterrogazione()).
    bool interrogazione() { return tipo() == db::StatementKind::Select; }
    // Whether it inserts, changes or deletes rows (the count is worth telling).
    bool cambiaRighe();
    // See tabellaTutteLeRighe() below.
    QString tabellaTutteLeRighe();
    // See tipiParametri() below.
    std::vector<db::Column> tipiParametri(const QStringList &nomi);
    // See eseguiIstruzione() below; the server statement is freed after the run.
    qint64 esegui(const ValoriParametri &parametri = {});
    // As esegui(), on `tra`, the transaction it was prepared on. A change
    // of the catalogue (CREATE, ALTER, DROP...) runs in a snapshot begun for
    // it, what `tra` held committed first, and again after a short wait
    // while it clashes with another user's: in a snapshot begun earlier, a
    // creation clashed with every table another user made since.
    qint64 eseguiAggiornata(db::Transaction &tra, const ValoriParametri &parametri = {});

private:
    QString m_testo;
    std::unique_ptr<db::Statement> m_st;
};

// Executes a command with its parameters bound (those not given are sent
// as null), without committing; returns the rows it inserted, changed or
// deleted. Throws db::Error.
qint64 eseguiIstruzione(db::Transaction &tra, const QString &testo, const ValoriParametri &parametri = {});

// eseguiIstruzione(), then commits the transaction; returns the rows it
// changed. Throws db::Error; nothing is committed then.
qint64 eseguiComando(db::Transaction &tra, const QString &testo, const ValoriParametri &parametri = {});
// The same for a text already prepared.
qint64 eseguiComando(db::Transaction &tra, IstruzioneSql &istruzione, const ValoriParametri &parametri = {});

// The table an UPDATE or DELETE changes whole, having no WHERE of its own
// (one inside a sub-query or a string does not count), as the text names
// it; empty for any other statement. The server says what kind the
// statement is (it is prepared; throws db::Error when refused).
QString tabellaTutteLeRighe(db::Transaction &tra, const QString &testo);
// The rows `tabella` (as tabellaTutteLeRighe() gives it) holds now.
qint64 righeTabella(db::Transaction &tra, const QString &tabella);
// "Il comando modifica tutte le righe della tabella CLIENTI (50.000)".
QString avvisoTutteLeRighe(const QString &tabella, qint64 righe);
// The question asked before such a statement runs (No by default): the
// warning above and ". Continuare?".
QString domandaTutteLeRighe(const QString &tabella, qint64 righe);
// "Righe interessate: 1.234".
QString righeInteressate(qint64 righe);
// A failed run told without a window: "Esecuzione fallita:", a row another
// user holds said in words ("record in uso da un altro utente ..."), then
// the server's text; one line each.
QString esecuzioneFallita(const db::Error &e);

// Sends the text exactly as stored (colons of EXECUTE BLOCK variables
// included) and commits retaining; returns the rows it inserted, changed
// or deleted. Throws db::Error; nothing is committed then.
qint64 eseguiBlocco(db::Transaction &tra, const QString &testo);
qint64 eseguiBlocco(db::Transaction &tra, IstruzioneSql &blocco);

// The wizard: its groups, their choices and the template for a table.
enum class GruppoWizard { Delete, Update, Alter, Select };
QString titoloGruppo(GruppoWizard gruppo);
QStringList sceltePerGruppo(GruppoWizard gruppo);
QString testoWizard(GruppoWizard gruppo, int scelta, const QString &tabella);

// ---- the copy of a result into TMP222 ----------------------------------------

inline const QString kTabellaCopia = QStringLiteral("TMP222");

// " VARCHAR(20)", " INTEGER", ... the type a result column gets in TMP222;
// empty for a column that is not copied (arrays).
QString tipoColonnaCopia(const db::Column &colonna);
// "CREATE TABLE" text of TMP222 for the result columns.
QString creazioneCopia(const std::vector<db::Column> &colonne);
// The literal of one value in the copy's INSERT ("NULL", '3.5', '03/25/2024', 'O´BRIEN').
QString valoreCopia(const db::Column &colonna, const db::FieldValue &valore);

// Which step of the copy failed; the window shows its own message per step.
enum class PassoCopia { Nessuno, Drop, Create, Insert };
struct EsitoCopia
{
    PassoCopia fallito = PassoCopia::Nessuno;
    QString messaggio;
    qint64 righe = 0;
    bool ok() const { return fallito == PassoCopia::Nessuno; }
};

// Drops TMP222 when it exists, creates it for `colonne` and inserts every
// row `prossima` gives (false at the end), each step committed in a
// transaction of its own beside `tra` (whose snapshot, begun before, does
// not see the new table; made in it, the table clashed with every table
// other users made since). A failing row leaves the table empty.
EsitoCopia copiaInTmp222(db::Transaction &tra, const std::vector<db::Column> &colonne,
                         const std::function<bool(std::vector<db::FieldValue> &)> &prossima);
// The rows of the query `sql` (its ":NAME" parameters bound from
// `parametri`, sent as written without any) copied into TMP222 on a cursor
// of their own; a query the server refuses fails the Insert step.
EsitoCopia copiaRisultatoInTmp222(db::Transaction &tra, const QString &sql, const ValoriParametri &parametri);

} // namespace vardof::tabletools
