#pragma once

// Export of an answer to a file or a table: delimited and fixed-length
// text (EsportaTesto.cpp), XLSX by libxlsxwriter (EsportaXlsx.cpp), XLS and
// XLSX converted by LibreOffice from that XLSX, and the "Excel L" XLS from
// a CSV (EsportaLibreOffice.cpp), and a
// new table of the answer's database filled by the server
// (EsportaTabella.cpp); what they share in Esportazione.cpp.
//
// Who owns what: the caller lends the answer (its statement and
// transaction) and the run feedback; the exporter reads the answer again on
// a one-way cursor, row by row, so memory does not follow the answer's
// size. Every file is written beside its target and put in place only when
// complete: a failure, a refusal or an interruption leaves the target as it
// was (absent, or its earlier content). Errors are told through the
// feedback with the Italian lead-in and the system's or server's reason,
// and kept in errore(); the functions then return false.

#include "output/LibreOffice.h"
#include "output/Risposta.h"
#include "platform/RunFeedback.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vardof::output {

// The export types of the dialog, in its order.
enum class TipoExport { Testo = 0, IB, Excel, ExcelX, ExcelL, ExcelLTesto, LibreOfficeXLS, LibreOfficeXLSX };
inline constexpr int kTipiExport = 8;
QString codiceTipo(TipoExport tipo); // "Testo", "IB", "Excel", ...
std::optional<TipoExport> tipoDaCodice(const QString &codice);
QString didascaliaTipo(TipoExport tipo); // "Formato Testo", ...

// How the dialog was closed.
enum RisultatoEsporta { EsportaSemplice = 1, Chiudi = 2, ApriFoglioCalcolo = 8, ApriFoglioCalcoloUnione = 10 };

inline const QString kMsgTestoTerminato = QStringLiteral("EXPORT SU FILE TERMINATO !!!");
inline const QString kMsgExcelTerminato = QStringLiteral("EXPORT SU FILE EXCEL TERMINATO !!!");
inline const QString kMsgExcelErrore = QStringLiteral("ERRORE NELL' EXPORT SU FILE EXCEL!!!");
inline const QString kMsgOperazioneCompletata = QStringLiteral("Operazione completata");
inline const QString kMsgTabellaTerminata = QStringLiteral("Export su tabella in formato interbase terminato");
inline const QString kMsgEsportazioneInterrotta = QStringLiteral("Esportazione interrotta: nessun file scritto");

struct OpzioniTesto
{
    QChar separatore = QLatin1Char(';');
    bool lunghezzaFissa = false;
    bool memoEstesi = false;  // memo and blob fields whole
    QString tagRitornoCapo;   // replaces their line breaks when not empty
    bool rtfInChiaro = false; // memo contents taken from rich text
    bool saltaIntestazioni = false;
    bool qualificaCampi = false; // header items "type code_label"
    // With memos whole and no tag, their line breaks stay (as asked); false
    // turns them into blanks so that every row is one line.
    bool ritorniCapoNeiMemo = true;
};

// The text of one field for the text exports (delimited or fixed), before
// padding: grouped numbers right-aligned, memos as the options say, other
// values as the grid shows them; line breaks stay in a delimited field
// (which is quoted for them) and turn into blanks on a fixed-length line.
// Blob texts without the memo option are cut to the width of a
// fixed-length line (that is what the option is for); no other value is cut.
QString testoCampoTesto(const db::Column &colonna, const db::FieldValue &valore, int codice, int larghezza,
                        const OpzioniTesto &opzioni);

// A text on one line: every CR, LF and TAB a blank, so that a line of
// fixed-width columns keeps its columns.
QString righeUnite(QString testo);

// Column letters: 1 -> A, 26 -> Z, 27 -> AA, 28 -> AB.
QString lettereColonna(int numero);
// The range line of a merge export: "A2:" + letters of the last column +
// the last row.
QString rigaIntervallo(int colonne, qint64 ultimaRiga);

// Whether a file is in use: it exists and another program keeps it open
// (LibreOffice's lock file beside it, or it cannot be opened).
bool fileInUso(const QString &path);

// What stands where a copy of the answer into a table of the archive
// would go. The name is taken as typed, without the blanks around it and in
// capitals; an existing table is replaced only when its name begins with
// "TMP" (and the user agrees), any other is kept.
enum class DestinazioneTabella { SenzaNome, Nuova, TmpDaSostituire, Esistente };
QString nomeTabellaCopia(const QString &nome);
// Throws db::Error when the catalogue cannot be read.
DestinazioneTabella destinazioneTabella(db::Transaction &tra, const QString &nome);

class SessioneEsportazione;

class Esportatore
{
public:
    Esportatore(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback);

    // Delimited or fixed-length text in CP1252, CR LF. `conQualifica`
    // false ignores the type-coded headers (the older export).
    bool EsportaTesto(const QString &file, const OpzioniTesto &opzioni);
    // XLSX written directly: numbers as numbers (grouping codes as number
    // formats), dates as dates, text as text, a bold header of labels.
    bool EsportaXlsx(const QString &file);
    // The answer written as our XLSX (the same look) and converted by
    // LibreOffice (format 0 XLS, 1 XLSX); `intestazione` puts the merge
    // range line first.
    bool EsportaLibreOffice(int formato, const QString &file, bool intestazione, const QString &dirProgramma);
    // "Excel L": the text export as UTF-8, converted to XLS by LibreOffice
    // with the numeric columns as numbers (`tuttoTesto`: every column as text).
    bool EsportaExcelL(const QString &file, bool tuttoTesto, const OpzioniTesto &opzioni, const QString &dirProgramma);
    // A new table `nome` in the answer's database with the answer's columns,
    // filled by INSERT ... SELECT. A name that is not a plain identifier is
    // refused with its reason (core::motivoNomeTabella). An existing table
    // is replaced only when its name begins with "TMP" and the user agrees. `dirLavoro` gets
    // vardo.sql when the insert fails.
    bool CreaCopiaTabellaExportFDB(const QString &nome, const QString &dirLavoro);

    // Whether the answer's rows are counted first, for the progress and
    // the row limits (one more pass of the server over the answer). On by
    // default; off where nobody sees the progress.
    void setConteggio(bool on) { m_conteggio = on; }

    const QString &errore() const { return m_errore; }
    // The user declined a question (row limit, replacing a table): nothing
    // was written and nothing is to be told.
    bool rinunciato() const { return m_rinunciato; }
    // Rows written by the last export.
    qint64 righeScritte() const { return m_righe; }
    // Some character had no CP1252 byte and was written as '?'.
    bool caratteriNonRappresentabili() const { return m_nonRappresentabili; }

private:
    // Takes the outcome of a format's run.
    bool fine(const SessioneEsportazione &run, bool riuscita);

    const RispostaDaEsportare &m_risposta;
    platform::RunFeedback &m_fb;
    QString m_errore;
    bool m_rinunciato = false;
    bool m_nonRappresentabili = false;
    qint64 m_righe = 0;
    bool m_conteggio = true;
};

// Opens an exported file for the user: with `programma` (the user's
// spreadsheet program, started on its own through the platform's
// processes) when given, else with the desktop's opener. False when
// nothing could be started.
bool apriRisultato(const QString &programma, const QString &file);

} // namespace vardof::output
