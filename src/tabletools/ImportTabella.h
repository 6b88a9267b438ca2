#pragma once
// Appending a ";" file to a table, and the work table a file's header
// declares ("*A10_CODICE;#A50_DESCRIZIONE;N2_PREZZO;D_DATA").
//
// The importer reads the file twice through a 64 KB buffer (to count and
// find its encoding, then to import; the second time on a thread of its own
// that splits and converts the lines while the caller's thread writes the
// rows, tells the lines and keeps the counts), reads field k by the catalogue type
// of column k with the library's one reading of typed text
// (core/TypedInput.h: "1.500,50", "31/12/2024"), binds it to one prepared
// insert, and writes its lines to the run feedback. A row with a value
// that the reading refuses (with the reason), a last line cut short, or a
// row the server refuses is reported, not stored, and counted; the run goes
// on; at the end (or on an interruption) the work is committed retaining.
#include "platform/RunFeedback.h"
#include "platform/TextFile.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace vardof::db {
class Transaction;
}

namespace vardof::tabletools {

// Type codes of the column list.
enum TipoSQL : int {
    SqlSconosciuto = 0,
    SqlInteger = 1,
    SqlBigint = 2,
    SqlSmallint = 3,
    SqlFloat = 4,
    SqlDate = 5,
    SqlTime = 6,
    SqlDecimal = 7,
    SqlTimestamp = 8,
    SqlVarchar = 9,
    SqlChar = 10,
    SqlDouble = 11,
    SqlBlob = 12,
};
QString nomeTipoSQL(int tipo);
// The code of a catalogue type (RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE).
int tipoDaCatalogo(int fieldType, int subType);

struct CampoSQL
{
    QString nome; // at most 31 characters
    int tipo = SqlSconosciuto;
    int dimensione = 0;
    int precisione = 0;
    int scala = 0;
    bool chiave = false;
    bool indice = false; // declared with "#" in a header
    // As the catalogue has them (RDB$FIELD_TYPE, RDB$FIELD_SUB_TYPE), for
    // reading a value by the column's real type: a NUMERIC(12,2) is a
    // BIGINT by `tipo` but a decimal with two digits to the catalogue.
    int tipoCatalogo = 0;
    int sottotipo = 0;
};

class TCampoSQLList
{
public:
    void clear() { m_campi.clear(); }
    void add(CampoSQL c) { m_campi.push_back(std::move(c)); }
    int count() const { return int(m_campi.size()); }
    const CampoSQL &operator[](int i) const { return m_campi.at(size_t(i)); }
    const std::vector<CampoSQL> &campi() const { return m_campi; }

    // The columns of `tabella` in table order; false for an empty name or a
    // table with no columns.
    bool LeggiStrutturaTabella(db::Transaction &tra, const QString &tabella);

private:
    std::vector<CampoSQL> m_campi;
};

bool EsisteTabella(db::Transaction &tra, const QString &tabella);
// Why `file` cannot be read as delimited text ("non è un file di testo",
// or the system's reason it cannot be read), or empty: the check every
// reader of such files makes (platform::textFileKind).
QString nonTesto(const QString &file);

// ---- the importer --------------------------------------------------------

struct OpzioniImport
{
    QString tabella; // as the catalogue holds it
    QString file;
    bool saltaPrimaRiga = true;
    bool perCampo = false;       // validation: per field (true) or per record
    bool perNumeroCampi = false; // "Abilita import CR"
    int campiPerRecord = 1;
    bool tagACapo = false; // "Import memo estesi con tag CR"
    QString tag;
    // An interrupted run rolls back what it inserted instead of keeping it
    // (the command line, where an interruption keeps nothing).
    bool annullaSeInterrotta = false;
    // The sheet of a spreadsheet file (.xlsx, .ods, .xls): its name or its
    // number from 1; empty for the first. Its rows are the records, its
    // cells the fields; a first row skipped as a header that names the
    // table's columns maps the cells by name.
    QString foglio;
};

// Told of each record not stored: its physical line, its bytes as they
// stand in the file (line by line; in the record mode the record's text),
// and the reason as the summary gives it.
using RigaRifiutata = std::function<void(qint64 riga, QByteArrayView grezza, const QString &motivo)>;

class TImportFile
{
public:
    TImportFile(db::Transaction &tra, OpzioniImport opzioni, platform::RunFeedback &feedback);
    ~TImportFile();

    // 0 when the import may start, -1 with the reasons written as lines.
    int VerificaImportazione();
    // Imports; returns the records inserted.
    qint64 EseguiImportazione();
    // Records not stored are also told here (the rejects file of a run).
    void setRigheRifiutate(RigaRifiutata f) { m_rifiutata = std::move(f); }

    qint64 righeContate() const { return m_righe; }
    qint64 righeInserite() const { return m_inserite; }
    qint64 errori() const { return m_errori; }
    // Records not stored: a value refused by the reading, a line cut short,
    // or a row the server refused.
    qint64 righeRifiutate() const { return m_rifiutate; }
    bool interrotta() const { return m_interrotta; }
    const TCampoSQLList &campi() const { return m_campi; }
    // The insert's text, for tests.
    QString testoInsert() const;

private:
    struct Dati;
    void importaRighe(qint64 totale);
    void importaFoglio(qint64 totale);
    void importaRecord(qint64 totale);
    // True (and said) when the user asked to stop.
    bool fermati();
    std::runtime_error letturaFallita(const QString &motivo) const;
    void preparaInsert();
    // A line or record of the file, read and converted (on the reading
    // thread for the lines) and then written by scrivi() on the caller's.
    struct Riga;
    void converti(const QString &testo, Riga &r) const;
    void scrivi(Riga &r);
    void record(const QString &testo, qint64 riga, QByteArrayView grezza);
    void leggiRighe(platform::TextLineReader &reader, const std::function<bool(std::vector<Riga> &&)> &consegna) const;
    void rifiuta(qint64 riga, QByteArrayView grezza, const QString &motivo);
    qint64 contaRighe();

    db::Transaction &m_tra;
    OpzioniImport m_opz;
    platform::RunFeedback &m_feedback;
    TCampoSQLList m_campi;
    std::unique_ptr<Dati> d;
    qint64 m_righe = 0;
    qint64 m_inserite = 0;
    qint64 m_errori = 0;
    qint64 m_rifiutate = 0;
    bool m_interrotta = false;
    platform::TextEncoding m_codifica = platform::TextEncoding::Cp1252;
    RigaRifiutata m_rifiutata;
};

// ---- the work table from a header (TabellaLavoro.cpp) ---------------------

// The header of a file: its first line, or a spreadsheet's first row with
// its cells joined by ";" (sheet `foglio`). Throws ErroreTracciato.
QString intestazioneFile(const QString &file, const QString &foglio = QString());

// A header that cannot be used: the message for the user and whether it is
// an error (an unrecognised qualifier) or a warning.
class ErroreTracciato : public std::runtime_error
{
public:
    ErroreTracciato(const QString &messaggio, bool errore)
        : std::runtime_error(messaggio.toStdString())
        , m_messaggio(messaggio)
        , m_errore(errore)
    {
    }
    const QString &messaggio() const { return m_messaggio; }
    bool errore() const { return m_errore; }

private:
    QString m_messaggio;
    bool m_errore;
};

// Reads one qualifier ("*A10", "#N2", "TS", ...) into `campo`; throws ErroreTracciato.
void leggiQualifica(const QString &qualifica, CampoSQL &campo);
// The columns of a header line; throws ErroreTracciato.
TCampoSQLList leggiTracciato(const QString &intestazione);
// "TMP_" + the first 24 characters of the file's base name, reduced.
QString nomeTabellaLavoro(const QString &file);
// The CREATE TABLE text (and the CREATE INDEX text, empty without "#").
QString creazioneTabellaLavoro(const QString &tabella, const TCampoSQLList &campi);
QString creazioneIndiceLavoro(const QString &tabella, const TCampoSQLList &campi);
// Empty when the table can take the file; otherwise the difference.
QString differenzaTracciato(const TCampoSQLList &file, const TCampoSQLList &tabella);
// The warning shown for a difference.
QString avvisoTracciatoDiverso(const QString &tabella, const QString &differenza);

// Reads the header of `file`, creates the work table or checks the existing
// one (`esistenti`: the tables the user could pick). The table is made in a
// transaction of its own, committed: `tra`, a snapshot begun before, cannot
// see it until it starts again. Returns the table's name, with `creata`
// telling whether this call made it (and no other user meanwhile); throws
// ErroreTracciato with the user's message.
QString preparaTabellaLavoro(db::Transaction &tra, const QString &file, const QStringList &esistenti,
                             const QString &foglio = QString(), bool *creata = nullptr);

// The fixed text of the "?" button.
QString testoAiutoTabellaLavoro();

} // namespace vardof::tabletools
