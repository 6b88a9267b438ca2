/*
 * Keeps the registry of stored queries: it reads and writes STOQUER rows, copies a row to the
 * other archive named by its Percorso, and duplicates or deletes a query together with its STOINT
 * and STOASP rows. Those rows hang on a key pair, and chained follow-on queries are found through
 * STOINT marker rows whose CONDIZIONE names the next key. Most writes run inside the caller's
 * transaction wrapped by comeUnaSola and are then committed with commitRetaining. Generic queries
 * first take their number with a short no-wait commit, and only then write their rows, so a
 * failure can be taken back under that number.
 */
#include "storedqueries/RegistroQuery.h"

#include "core/TypedInput.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/HostPaths.h"
#include "querystore/StoredQueryTables.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cmath>
#include <functional>
#include <set>

namespace vardof::storedqueries {

namespace {

// NOME of the STOINT marker row that points to the next query of a chain; its CONDIZIONE holds
// that query's Codice2.
const QString kSuccessiva = QStringLiteral("QUERY SUCCESSIVA");
// MOSTRA value shared by all chain marker rows; copiaPasso copies rows with this value apart from
// the others.
constexpr int kMostraCatena = 4;

QString righe(const QStringList &l)
{
    return l.join(QLatin1Char('\n'));
}

// An absent text becomes an empty FieldValue, so fields left unset are bound without a value, not
// as an empty string.
db::FieldValue valore(const std::optional<QString> &testo)
{
    return testo ? db::FieldValue(db::Value(*testo)) : db::FieldValue();
}

// A NULL column gives nullopt, so a stored empty string stays distinct from a missing value.
std::optional<QString> testoDi(const db::ResultSet &rs, int colonna)
{
    if (rs.isNull(colonna))
        return std::nullopt;
    return rs.text(colonna);
}

// The column order here is the index order used by rigaDa (0 to 7); change both together.
const char *const kColonne = "CODICE, TITOLO, TABELLA, PERCORSO, CLASSIFICAZIONE1, CLASSIFICAZIONE2, NOMEEXPORT, NOTE";

RigaStoQuer rigaDa(const db::ResultSet &rs)
{
    RigaStoQuer r;
    // A NULL CODICE is read as 0.
    r.Codice = int(rs.toInt64(0).value_or(0));
    r.Titolo = testoDi(rs, 1);
    r.Tabella = testoDi(rs, 2);
    r.Percorso = testoDi(rs, 3);
    r.Classificazione1 = testoDi(rs, 4);
    r.Classificazione2 = testoDi(rs, 5);
    r.NomeExport = testoDi(rs, 6);
    r.Note = testoDi(rs, 7);
    return r;
}

// The writes of one operation in the caller's transaction stand or fall
// together: a failure half way leaves nothing of them for a later commit.
template <typename Corpo>
void comeUnaSola(db::Transaction &tra, Corpo corpo)
{
    // The savepoint needs a running transaction, so one is started first if none is.
    tra.ensureStarted();
    db::executeSql(tra, QStringLiteral("SAVEPOINT VARDOF_REGISTRO"));
    try {
        corpo();
    } catch (...) {
        // A failing rollback is swallowed so that the original exception, not the rollback's,
        // reaches the caller.
        try {
            db::executeSql(tra, QStringLiteral("ROLLBACK TO SAVEPOINT VARDOF_REGISTRO"));
        } catch (const db::Error &) {
        }
        throw;
    }
    // On success the savepoint is only released; the writes stay uncommitted until the caller
    // commits.
    db::executeSql(tra, QStringLiteral("RELEASE SAVEPOINT VARDOF_REGISTRO"));
}

// Builds the WHERE condition of a key, Codice1 as a plain number and Codice2 through
// querystore::testoCodice2, joined by AND.
QString chiaveWhere(ChiaveQuery k)
{
    return QStringLiteral("(Codice1=") + QString::number(k.first) + QStringLiteral(")AND\n(Codice2=")
           + querystore::testoCodice2(k.second) + QLatin1Char(')');
}

// Removes the interrogation and appearance rows of one key; the STOQUER row is left alone.
void eliminaRigheChiave(db::Transaction &tra, ChiaveQuery k)
{
    for (const char *t : {"STOINT", "STOASP"})
        db::executeSql(tra, QStringLiteral("DELETE FROM \"%1\"\nWHERE ").arg(QLatin1String(t)) + chiaveWhere(k));
}

} // namespace

// An empty field text maps to nullopt, so it is stored as an absent value.
std::optional<QString> testoCampo(const QString &testo)
{
    if (testo.isEmpty())
        return std::nullopt;
    return testo;
}

// The code is concatenated as a number into the statement; only the first matching row is read,
// and no row gives nullopt.
std::optional<RigaStoQuer> leggiStoQuer(db::Transaction &tra, int codice)
{
    db::Statement s(tra,
                    QStringLiteral("SELECT %1 FROM STOQUER WHERE CODICE=").arg(QLatin1String(kColonne))
                        + QString::number(codice),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    if (!rs.next())
        return std::nullopt;
    return rigaDa(rs);
}

// Element 1 holds the column list ("  *") so that callers can replace it; an empty classification
// adds no filter, and each given one is quoted by core::quotedLiteral.
QStringList sqlStorico(const QString &classificazione1, const QString &classificazione2)
{
    QStringList sql{QStringLiteral("SELECT"),    QStringLiteral("  *"),   QStringLiteral("FROM"),
                    QStringLiteral("  STOQUER"), QStringLiteral("WHERE"), QStringLiteral("  CODICE IS NOT NULL")};
    if (!classificazione1.isEmpty())
        sql << QStringLiteral("  AND") << QStringLiteral("  CLASSIFICAZIONE1=") + core::quotedLiteral(classificazione1);
    if (!classificazione2.isEmpty())
        sql << QStringLiteral("  AND") << QStringLiteral("  CLASSIFICAZIONE2=") + core::quotedLiteral(classificazione2);
    return sql;
}

std::vector<RigaStoQuer> elencoStoQuer(db::Transaction &tra, const QString &classificazione1,
                                       const QString &classificazione2)
{
    QStringList sql = sqlStorico(classificazione1, classificazione2);
    // Swaps "*" for the explicit columns so that rigaDa's fixed indices apply.
    sql[1] = QStringLiteral("  ") + QLatin1String(kColonne);
    sql << QStringLiteral("ORDER BY CODICE");
    db::Statement s(tra, righe(sql), db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    std::vector<RigaStoQuer> out;
    while (rs.next())
        out.push_back(rigaDa(rs));
    return out;
}

// ---- other archives ------------------------------------------------------------

QString messaggioArchivioNonTrovato(const QString &percorso)
{
    return QStringLiteral("L'archivio \"") + percorso + QStringLiteral("\" non è stato trovato");
}

bool archivioEsiste(const QString &percorso)
{
    // An empty path is refused without touching the file system; a directory at the path also
    // fails, since only regular files count.
    return !percorso.isEmpty() && QFileInfo(platform::toNativeLocal(percorso)).isFile();
}

bool sembraArchivio(const QString &percorso)
{
    // Every database file starts with its header page, whose first byte
    // is the page type 1; a page is at least 1 KiB.
    QFile f(platform::toNativeLocal(percorso));
    // A file that does not open or is shorter than one 1 KiB page is refused.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 1024)
        return false;
    char tipo = 0;
    return f.getChar(&tipo) && tipo == 1;
}

// A db::Error while opening becomes false; any other exception passes through.
bool apriArchivio(db::Attachment &connessione, const QString &percorso, platform::RunFeedback &avvisi)
{
    try {
        return querystore::ApriAltroArchivio(connessione, percorso, avvisi);
    } catch (const db::Error &) {
        return false;
    }
}

bool AltroArchivio::apri(const QString &percorso, platform::RunFeedback &avvisi)
{
    // Both the open call and the connection state must agree before a transaction is made, so
    // transazione is created only for a live connection; callers dereference it only after true.
    if (!apriArchivio(connessione, percorso, avvisi) || !connessione.isConnected())
        return false;
    transazione = std::make_unique<db::Transaction>(connessione);
    return true;
}

// The transaction is dropped before the connection it belongs to is closed.
AltroArchivio::~AltroArchivio()
{
    transazione.reset();
    connessione.disconnect();
}

// ---- the save check ------------------------------------------------------------

bool ControlloSalvataggio(RigaStoQuer &riga, platform::RunFeedback &avvisi)
{
    // Any answer but Yes refuses the save and tells the user to cancel first.
    if (avvisi.ask(platform::Information, QStringLiteral("Memorizzo le ultime modifiche?"), platform::Buttons::YesNo)
        != platform::Answer::Yes) {
        avvisi.tell(platform::Plain, QStringLiteral("Si prega di premere Annulla prima di abbandonare il record"));
        return false;
    }
    // A note of a single space is cleared, so it is stored as absent.
    if (riga.Note && *riga.Note == QLatin1String(" "))
        riga.Note.reset();
    return true;
}

// Copies only CODICE, TITOLO, NOTE and TABELLA; on an existing row the other columns in the target
// are left as they were. Absent values are written as NULL.
QStringList sqlCopiaStoQuer(const RigaStoQuer &riga)
{
    QStringList sql{QStringLiteral("UPDATE OR INSERT INTO STOQUER("),
                    QStringLiteral("CODICE,"),
                    QStringLiteral("TITOLO,"),
                    QStringLiteral("NOTE,"),
                    QStringLiteral("TABELLA"),
                    QStringLiteral(")"),
                    QStringLiteral("VALUES("),
                    QString::number(riga.Codice) + QLatin1Char(',')};
    sql << (riga.Titolo ? core::quotedLiteral(*riga.Titolo) + QLatin1Char(',') : QStringLiteral("NULL,"));
    sql << (riga.Note ? core::quotedLiteral(*riga.Note) + QLatin1Char(',') : QStringLiteral("NULL,"));
    sql << (riga.Tabella ? core::quotedLiteral(*riga.Tabella) : QStringLiteral("NULL"));
    sql << QStringLiteral(")");
    return sql;
}

void copiaStoQuer(db::Transaction &tra, const RigaStoQuer &riga)
{
    // Runs in the given transaction without committing; the caller commits.
    tra.ensureStarted();
    db::executeSql(tra, righe(sqlCopiaStoQuer(riga)));
}

// Does nothing when the row's archive is missing or does not open; database errors are told to the
// user and not thrown. The archive connection closes when altro goes out of scope.
void copiaSuArchivioDellaRiga(const RigaStoQuer &riga, platform::RunFeedback &avvisi)
{
    const QString percorso = riga.percorso();
    if (!archivioEsiste(percorso))
        return;
    AltroArchivio altro;
    if (!altro.apri(percorso, avvisi))
        return;
    try {
        copiaStoQuer(*altro.transazione, riga);
        altro.transazione->commitRetaining();
    } catch (const db::Error &e) {
        avvisi.tell(platform::Error, QStringLiteral("Errore interno durante l'aggiornamento di STOQUER sul database \"")
                                         + percorso + QStringLiteral("\":") + QLatin1Char('\r') + e.message());
    }
}

void scriviStoQuer(db::Transaction &tra, const RigaStoQuer &riga, std::optional<int> vecchioCodice)
{
    tra.ensureStarted();
    // vecchioCodice lets a row move to a new number: with vecchioCodice 7 and riga.Codice 12, row
    // 7 is looked up and updated so that its CODICE becomes 12.
    const int chiave = vecchioCodice.value_or(riga.Codice);
    const db::FieldValue esiste =
        db::queryValue(tra, QStringLiteral("SELECT COUNT(*) FROM STOQUER WHERE CODICE=") + QString::number(chiave));
    // A NULL or non-numeric count is taken as no row, which leads to an insert.
    const bool aggiorna = esiste && db::toInt64(*esiste).value_or(0) > 0;
    db::Statement s(tra, aggiorna
                             ? QStringLiteral("UPDATE STOQUER SET CODICE=:CODICE, TITOLO=:TITOLO, TABELLA=:TABELLA, "
                                              "PERCORSO=:PERCORSO, CLASSIFICAZIONE1=:C1, CLASSIFICAZIONE2=:C2, "
                                              "NOMEEXPORT=:NOMEEXPORT, NOTE=:NOTE WHERE CODICE=:OLD_CODICE")
                             : QStringLiteral("INSERT INTO STOQUER (CODICE, TITOLO, TABELLA, PERCORSO, "
                                              "CLASSIFICAZIONE1, CLASSIFICAZIONE2, NOMEEXPORT, NOTE) VALUES "
                                              "(:CODICE, :TITOLO, :TABELLA, :PERCORSO, :C1, :C2, :NOMEEXPORT, :NOTE)"));
    s.setParam(QStringLiteral("CODICE"), db::Value(qint64(riga.Codice)));
    s.setParam(QStringLiteral("TITOLO"), valore(riga.Titolo));
    s.setParam(QStringLiteral("TABELLA"), valore(riga.Tabella));
    s.setParam(QStringLiteral("PERCORSO"), valore(riga.Percorso));
    s.setParam(QStringLiteral("C1"), valore(riga.Classificazione1));
    s.setParam(QStringLiteral("C2"), valore(riga.Classificazione2));
    s.setParam(QStringLiteral("NOMEEXPORT"), valore(riga.NomeExport));
    s.setParam(QStringLiteral("NOTE"), valore(riga.Note));
    // Only the UPDATE text has the OLD_CODICE parameter, so it is bound only there.
    if (aggiorna)
        s.setParam(QStringLiteral("OLD_CODICE"), db::Value(qint64(chiave)));
    s.execute();
}

// Order: confirmation, copy to the other archive, then the local write in a savepoint, committed
// with retaining.
bool PostStoQuer(db::Transaction &tra, RigaStoQuer &riga, platform::RunFeedback &avvisi)
{
    if (!ControlloSalvataggio(riga, avvisi))
        return false;
    copiaSuArchivioDellaRiga(riga, avvisi);
    comeUnaSola(tra, [&] { scriviStoQuer(tra, riga); });
    tra.commitRetaining();
    return true;
}

// Asks for a number valid across both databases; if it equals the current one, or the row is gone,
// the old code is returned unchanged. Otherwise only the STOQUER row is moved to the new number;
// STOINT and STOASP rows are not touched.
int rinumeraTraDatabase(db::Transaction &tra, int codice, const QString &percorso, platform::RunFeedback &avvisi)
{
    const int nuovo = querystore::NuovoCodiceTraDatabase(tra, percorso, avvisi);
    if (nuovo == codice)
        return codice;
    std::optional<RigaStoQuer> riga = leggiStoQuer(tra, codice);
    if (!riga)
        return codice;
    riga->Codice = nuovo;
    comeUnaSola(tra, [&] { scriviStoQuer(tra, *riga, codice); });
    tra.commitRetaining();
    return nuovo;
}

// ---- chains ------------------------------------------------------------------------

namespace {

// The chained query a key's rows announce, if any.
std::optional<double> successiva(db::Transaction &tra, ChiaveQuery k)
{
    db::Statement s(
        tra,
        QStringLiteral("SELECT CONDIZIONE FROM STOINT WHERE ") + chiaveWhere(k)
            + QStringLiteral(" AND MOSTRA=%1 AND NOME='%2' ORDER BY NUMERO").arg(kMostraCatena).arg(kSuccessiva),
        db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    // Markers are read in NUMERO order; the first whose CONDIZIONE converts to a number wins, and
    // non-numeric ones are skipped.
    while (rs.next()) {
        if (const std::optional<double> n = rs.toDouble(0))
            return n;
    }
    return std::nullopt;
}

void eliminaStoQuer(db::Transaction &tra, int codice)
{
    db::Statement s(tra, QStringLiteral("DELETE FROM \"STOQUER\"\nWHERE (CODICE=:CODICE)"));
    s.setParam(QStringLiteral("CODICE"), db::Value(qint64(codice)));
    s.execute();
}

} // namespace

// The first key is the stored query itself (kCodice1Storico); each following one is a chain step
// (kCodice1Catena). Example: 7 names 30 and 30 names 31, which names nothing: {Storico,7},
// {Catena,30}, {Catena,31}.
std::vector<ChiaveQuery> chiaviCatena(db::Transaction &tra, int codice)
{
    std::vector<ChiaveQuery> out{{querystore::kCodice1Storico, double(codice)}};
    std::set<double> visti;
    for (;;) {
        const std::optional<double> n = successiva(tra, out.back());
        // A number already reached ends the walk, so a chain that loops back stops instead of
        // running forever.
        if (!n || !visti.insert(*n).second)
            break;
        out.push_back({querystore::kCodice1Catena, *n});
    }
    return out;
}

// Copies one step from sorgente to destinazione and returns the next (source, new destination)
// pair, or nullopt when this step names no further query. precedente is the Codice2 of the copy
// made just before.
std::optional<std::pair<ChiaveQuery, ChiaveQuery>> copiaPasso(db::Transaction &tra, ChiaveQuery sorgente,
                                                              ChiaveQuery destinazione, double precedente)
{
    tra.ensureStarted();
    const QString c1 = QString::number(destinazione.first);
    const QString c2 = querystore::testoCodice2(destinazione.second);
    // Appearance rows and interrogation rows other than chain markers: every
    // column as stored (NULLs included), only the key changes.
    db::executeSql(tra,
                   QStringLiteral("INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO, NOMECAMPO, DIM, VIS, POS, RAGGRUPPA)\n"
                                  "SELECT %1, %2, NCAMPO, NOMECAMPO, DIM, VIS, POS, RAGGRUPPA FROM STOASP WHERE ")
                           .arg(c1, c2)
                       + chiaveWhere(sorgente));
    // "MOSTRA IS NULL" is needed because NULL<>4 is not true in SQL, and rows with a NULL MOSTRA
    // would otherwise be lost.
    db::executeSql(tra, QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE)\n"
                                       "SELECT %1, %2, NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT WHERE ")
                                .arg(c1, c2)
                            + chiaveWhere(sorgente)
                            + QStringLiteral(" AND (MOSTRA IS NULL OR MOSTRA<>%1)").arg(kMostraCatena));

    struct Marcatore
    {
        qint64 numero;
        std::optional<QString> nome;
        QString condizione;
    };
    // All markers of the source are gathered in memory before any of them is written to the
    // destination.
    std::vector<Marcatore> marcatori;
    {
        db::Statement s(tra,
                        QStringLiteral("SELECT NUMERO, NOME, CONDIZIONE FROM STOINT WHERE ") + chiaveWhere(sorgente)
                            + QStringLiteral(" AND MOSTRA=%1 ORDER BY NUMERO").arg(kMostraCatena),
                        db::ParamStyle::AsWritten);
        db::ResultSet rs = s.open();
        while (rs.next())
            marcatori.push_back({rs.toInt64(0).value_or(0), testoDi(rs, 1), rs.text(2)});
    }
    std::optional<std::pair<ChiaveQuery, ChiaveQuery>> prossima;
    db::Statement ins(tra, QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) "
                                          "VALUES (:C1, :C2, :NUMERO, :NOME, :MOSTRA, :CONDIZIONE)"));
    for (Marcatore &m : marcatori) {
        QString condizione;
        // An absent NOME never equals the marker name, so such rows take the back-link branch.
        if (m.nome == kSuccessiva) {
            const std::optional<double> s = db::toDouble(db::Value(m.condizione));
            // Only the first numeric next-query marker gets a fresh chain number and becomes the
            // next step; later ones keep their CONDIZIONE as stored.
            if (s && !prossima) {
                const double n = querystore::NuovoCodiceCatena(tra);
                condizione = querystore::testoCodice2(n);
                prossima = std::make_pair(ChiaveQuery{querystore::kCodice1Catena, *s},
                                          ChiaveQuery{querystore::kCodice1Catena, n});
            } else {
                condizione = m.condizione;
            }
        } else {
            // The back link names the copy this one follows.
            condizione = querystore::testoCodice2(precedente);
        }
        ins.setParam(QStringLiteral("C1"), db::Value(qint64(destinazione.first)));
        // The destination Codice2 is rounded to the nearest integer before binding.
        ins.setParam(QStringLiteral("C2"), db::Value(double(std::llround(destinazione.second))));
        ins.setParam(QStringLiteral("NUMERO"), db::Value(m.numero));
        ins.setParam(QStringLiteral("NOME"), valore(m.nome));
        ins.setParam(QStringLiteral("MOSTRA"), db::Value(qint64(kMostraCatena)));
        ins.setParam(QStringLiteral("CONDIZIONE"), db::Value(condizione));
        ins.execute();
    }
    return prossima;
}

// ---- record operations -------------------------------------------------------------

namespace {

// Copies a whole chain, step by step, in one database and transaction.
void copiaCatena(db::Transaction &tra, ChiaveQuery sorgente, ChiaveQuery destinazione)
{
    std::set<ChiaveQuery> visti;
    std::optional<std::pair<ChiaveQuery, ChiaveQuery>> passo = std::make_pair(sorgente, destinazione);
    // The first copy follows nothing, so its back links get testoCodice2(0). Example: copying 7 to
    // 40 with a marker naming 30 gives the step {Catena,30} to a new number, with precedente 40.
    double precedente = 0;
    // Each source key is copied at most once, which stops a looping chain.
    while (passo && visti.insert(passo->first).second) {
        const double arrivo = passo->second.second;
        passo = copiaPasso(tra, passo->first, passo->second, precedente);
        precedente = arrivo;
    }
}

// `lavoro` in the archive of a row's Percorso, committed there; refused
// when the archive is missing (the user told) or does not open.
EsitoOperazione nellArchivio(const QString &percorso, platform::RunFeedback &avvisi,
                             const std::function<void(AltroArchivio &)> &lavoro)
{
    if (!archivioEsiste(percorso)) {
        avvisi.tell(platform::Warning, messaggioArchivioNonTrovato(percorso));
        return EsitoOperazione::ArchivioNonTrovato;
    }
    AltroArchivio altro;
    if (!altro.apri(percorso, avvisi))
        return EsitoOperazione::ArchivioNonAperto;
    // If lavoro throws, the commit is skipped and the exception leaves through altro's destructor.
    lavoro(altro);
    altro.transazione->commit();
    return EsitoOperazione::Eseguita;
}

} // namespace

// nuovo may be null; when given it receives the final number of the copy, after any renumbering
// across databases.
EsitoOperazione DuplicaQuery(db::Transaction &tra, int codice, platform::RunFeedback &avvisi, int *nuovo)
{
    const std::optional<RigaStoQuer> sorgente = leggiStoQuer(tra, codice);
    if (!sorgente)
        return EsitoOperazione::RecordMancante;
    RigaStoQuer riga = *sorgente;
    // The copy takes a new number before the user is asked, and ControlloSalvataggio may clear its
    // note.
    riga.Codice = querystore::NuovoCodicePosizione(tra);
    if (!ControlloSalvataggio(riga, avvisi))
        return EsitoOperazione::Rifiutata;
    copiaSuArchivioDellaRiga(riga, avvisi);
    comeUnaSola(tra, [&] { scriviStoQuer(tra, riga); });
    tra.commitRetaining();
    const QString percorso = riga.percorso();
    // Renumbering happens before the chain is copied, so the chain rows are keyed by the final
    // number.
    if (archivioEsiste(percorso))
        riga.Codice = rinumeraTraDatabase(tra, riga.Codice, percorso, avvisi);
    if (nuovo)
        *nuovo = riga.Codice;

    // The chain is copied from the source query's key to the new one, both under kCodice1Storico.
    const ChiaveQuery da{querystore::kCodice1Storico, double(codice)};
    const ChiaveQuery a{querystore::kCodice1Storico, double(riga.Codice)};
    try {
        if (percorso.isEmpty()) {
            comeUnaSola(tra, [&] { copiaCatena(tra, da, a); });
            tra.commitRetaining();
            return EsitoOperazione::Eseguita;
        }
        return nellArchivio(percorso, avvisi, [&](AltroArchivio &altro) {
            comeUnaSola(*altro.transazione, [&] { copiaCatena(*altro.transazione, da, a); });
        });
    } catch (const db::Error &) {
        // The new row must not stay without the rows it stands for.
        try {
            // The removal uses its own savepoint and commit; a failure there is swallowed so that
            // the original error is rethrown.
            comeUnaSola(tra, [&] { eliminaStoQuer(tra, riga.Codice); });
            tra.commitRetaining();
        } catch (const db::Error &) {
        }
        throw;
    }
}

EsitoOperazione EliminaQuery(db::Transaction &tra, int codice, platform::RunFeedback &avvisi)
{
    const std::optional<RigaStoQuer> riga = leggiStoQuer(tra, codice);
    if (!riga)
        return EsitoOperazione::RecordMancante;
    const QString percorso = riga->percorso();
    // Collects the whole chain in the given transaction and removes every key's STOINT and STOASP
    // rows.
    const auto eliminaRighe = [codice](db::Transaction &t) {
        for (const ChiaveQuery &k : chiaviCatena(t, codice))
            eliminaRigheChiave(t, k);
    };
    // Local rows and the STOQUER row go together in one savepoint.
    if (percorso.isEmpty()) {
        comeUnaSola(tra, [&] {
            eliminaRighe(tra);
            eliminaStoQuer(tra, codice);
        });
        tra.commitRetaining();
        return EsitoOperazione::Eseguita;
    }
    const EsitoOperazione esito = nellArchivio(percorso, avvisi, [&](AltroArchivio &altro) {
        // eliminaRighe executes directly, so the archive's transaction must be running first.
        altro.transazione->ensureStarted();
        eliminaRighe(*altro.transazione);
    });
    // When the archive is missing or does not open, the STOQUER row is kept and the outcome
    // returned.
    if (esito != EsitoOperazione::Eseguita)
        return esito;
    // The local STOQUER row is deleted only after the archive rows were committed there.
    comeUnaSola(tra, [&] { eliminaStoQuer(tra, codice); });
    tra.commitRetaining();
    return EsitoOperazione::Eseguita;
}

QStringList sqlEliminaNuovoRecord(int codice)
{
    // One statement across three lines: DELETE FROM STOQUER WHERE CODICE=<codice>.
    return {QStringLiteral("DELETE FROM STOQUER"), QStringLiteral("WHERE"),
            QStringLiteral("  CODICE=") + QString::number(codice)};
}

namespace {

// The no-wait transaction of a short write of its own: a row another user
// holds is a refusal at once, not a wait.
db::Transaction transazioneBreve(db::Attachment &att)
{
    db::Transaction t(att, db::TransactionOptions::noWait());
    t.start();
    return t;
}

// Takes `codice` by inserting its row with only CODICE set, committed: a
// number someone else took meanwhile is refused by the key (db::Error), so
// that their row is never written over nor, on the way back, deleted.
void prenotaCodice(db::Attachment &att, int codice)
{
    db::Transaction t = transazioneBreve(att);
    db::Statement s(t, QStringLiteral("INSERT INTO STOQUER (CODICE) VALUES (:CODICE)"));
    s.setParam(QStringLiteral("CODICE"), db::Value(qint64(codice)));
    s.execute();
    // The statement is closed before the commit ends its transaction.
    s.close();
    t.commit();
}

// Takes back a generic query whose rows could not all be written: first its
// STOINT and STOASP rows where they live (the work archive, or `archivio`),
// committed, then its STOQUER row. Rows that cannot be reached keep the
// STOQUER row, so that the registry can still delete the query with them;
// the user is told.
void ritiraQueryGenerica(db::Attachment &att, int codice, const QString &archivio, platform::RunFeedback &avvisi)
{
    const ChiaveQuery chiave{querystore::kCodice1Storico, double(codice)};
    try {
        if (archivio.isEmpty()) {
            db::Transaction t = transazioneBreve(att);
            eliminaRigheChiave(t, chiave);
            t.commit();
        } else {
            AltroArchivio altro;
            if (!altro.apri(archivio, avvisi))
                throw db::Error(QStringLiteral("l'archivio \"") + archivio + QStringLiteral("\" non si apre"));
            db::Transaction t = transazioneBreve(altro.connessione);
            eliminaRigheChiave(t, chiave);
            t.commit();
        }
        // The STOQUER row goes only after its rows are gone; an earlier failure jumps past it and
        // keeps it.
        EliminaNuovoRecord(att, codice);
    } catch (const db::Error &e) {
        avvisi.tell(platform::Warning, QStringLiteral("Fallita eliminazione record con CODICE %1:").arg(codice)
                                           + QLatin1Char('\r') + e.message()
                                           + QStringLiteral("\r\rEliminare il record manualmente"));
    }
}

} // namespace

// riga is taken by value and its Codice is replaced by the new number. scriviRighe gets that
// number and must write the query's STOINT and STOASP rows; a db::Error it throws takes back
// everything and is rethrown.
int MemorizzaQueryGenerica(db::Attachment &att, db::Transaction &tra, RigaStoQuer riga,
                           const std::function<void(int codice)> &scriviRighe, platform::RunFeedback &avvisi)
{
    const QString percorso = riga.percorso();
    // A Percorso naming a missing file is treated like no archive: the number comes from the work
    // database alone.
    const bool altroArchivio = !percorso.isEmpty() && archivioEsiste(percorso);
    // The number is taken at once by insertion (committed, as "&Nuovo"
    // does), so that two users storing at the same moment get two numbers;
    // when they collide, the second is refused before anything is written.
    if (altroArchivio) {
        riga.Codice = querystore::NuovoCodiceTraDatabase(tra, percorso, avvisi);
        prenotaCodice(att, riga.Codice);
    } else {
        riga.Codice = querystore::NuovoCodiceInserimento(att);
    }
    // From here the row is this query's: a failure takes back all that was
    // written under its number.
    try {
        // In a transaction of its own: the caller's may have started before
        // the row was inserted, and would see its update as a conflict.
        db::Transaction propria(att);
        scriviStoQuer(propria, riga);
        propria.commit();
        scriviRighe(riga.Codice);
    } catch (const db::Error &) {
        // Only db::Error triggers the take-back; other exceptions leave the reserved row as it is.
        ritiraQueryGenerica(att, riga.Codice, altroArchivio ? percorso : QString(), avvisi);
        throw;
    }
    // The copy to the archive comes last, once the rows are all written.
    if (altroArchivio)
        copiaSuArchivioDellaRiga(riga, avvisi);
    return riga.Codice;
}

void EliminaNuovoRecord(db::Attachment &att, int codice)
{
    // No wait: a row held by another user fails at once with a db::Error.
    db::Transaction t = transazioneBreve(att);
    db::executeSql(t, righe(sqlEliminaNuovoRecord(codice)));
    t.commit();
}

QString rigaElenco(const RigaStoQuer &riga)
{
    // Tab-separated in the order code, title, table, first and second classification; absent
    // fields give empty columns, and Note, Percorso and NomeExport are left out.
    return QStringList{QString::number(riga.Codice), riga.Titolo.value_or(QString()), riga.Tabella.value_or(QString()),
                       riga.Classificazione1.value_or(QString()), riga.Classificazione2.value_or(QString())}
        .join(QLatin1Char('\t'));
}

} // namespace vardof::storedqueries
