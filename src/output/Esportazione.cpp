/*
 * Holds what the export formats share, and the Esportatore front end. Each Esportatore method
 * builds one format's session on the lent answer, the feedback and the counting switch, runs it,
 * and passes it with its result to fine(). fine() copies the session's error, refusal, row count
 * and unrepresentable-character flag, so they can still be read after the session is gone.
 * pubblica() copies a finished file to its target through platform::OutputFile. The two name
 * tables turn a TipoExport into its code and its caption by position.
 */
#include "output/Esportazione.h"

#include "db/Error.h"
#include "output/EsportaLibreOffice.h"
#include "output/EsportaTabella.h"
#include "output/EsportaTesto.h"
#include "output/EsportaXlsx.h"
#include "output/EsportazioneComune.h"
#include "platform/Formats.h"
#include "platform/HostPaths.h"
#include "platform/Process.h"
#include "platform/Services.h"
#include "platform/Shell.h"

#include <QFile>
#include <QFileInfo>

namespace vardof::output {

namespace {

// Indexed by int(TipoExport): the order of both tables must follow the enum's, and their length
// must stay kTipiExport.
const char *const kCodici[kTipiExport] = {"Testo",  "IB",          "Excel",          "ExcelX",
                                          "ExcelL", "ExcelLTesto", "LibreOfficeXLS", "LibreOfficeXLSX"};
const char *const kDidascalie[kTipiExport] = {
    "Formato Testo",           "Tabella Interbase",       "Excel", "Excel X", "Excel L", "Excel L testo",
    "LibreOffice Convert XLS", "LibreOffice Convert XLSX"};

// The folder of a target, for the work files beside it.
QString cartellaDi(const QString &target)
{
    // The target is turned into a local path first, so the work folder is made where the system
    // will really write.
    const QString dir = QFileInfo(percorsoLocale(target)).absolutePath();
    // An empty folder falls back to ".", the current directory.
    return dir.isEmpty() ? QStringLiteral(".") : dir;
}

} // namespace

// ---- shared by the formats ---------------------------------------------------

QString percorsoLocale(const QString &path)
{
    return platform::toNativeLocal(path);
}

// Copies in chunks of 1 << 20 bytes (1 MiB), so memory does not grow with the file's size.
bool pubblica(const QString &sorgente, const QString &target, QString *errore)
{
    QFile in(sorgente);
    if (!in.open(QIODevice::ReadOnly)) {
        *errore = platform::outputFileError(target, in.errorString());
        return false;
    }
    platform::OutputFile out(target);
    if (!out.open()) {
        *errore = out.errorMessage();
        return false;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk with a device error is a failed read; an empty chunk with no error only
        // ends the loop at atEnd().
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *errore = platform::outputFileError(target, in.errorString());
            return false;
        }
        // A failed write stops the copy, and the outcome is left to commit(): when commit() fails,
        // its message becomes the error.
        if (!out.write(chunk))
            break;
    }
    if (!out.commit()) {
        *errore = out.errorMessage();
        return false;
    }
    return true;
}

std::unique_ptr<platform::WorkFolder> cartellaLavoro(const QString &target, const QString &prefisso, QString *errore)
{
    auto dir = std::make_unique<platform::WorkFolder>(cartellaDi(target), prefisso);
    if (!dir->isValid()) {
        *errore = platform::outputFileError(target, dir->errorString());
        return nullptr;
    }
    return dir;
}

// For example, a"b becomes "a""b".
QString quotato(const QString &s)
{
    QString q = s;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// With separator ';', the value 1;5 becomes "1;5" and 15 stays as it is. A single matching
// character is enough to quote the whole value.
QString campoDelimitato(const QString &v, QChar separatore)
{
    for (QChar c : v)
        if (c == separatore || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return quotato(v);
    return v;
}

QString messaggioFileInUso(const QString &file)
{
    return QStringLiteral("File %1 aperto in un'altra sessione").arg(file);
}

// ---- types and names ---------------------------------------------------------

QString codiceTipo(TipoExport tipo)
{
    return QString::fromLatin1(kCodici[int(tipo)]);
}

// An exact, case-sensitive match against the codes; an unknown code gives nullopt.
std::optional<TipoExport> tipoDaCodice(const QString &codice)
{
    for (int i = 0; i < kTipiExport; ++i)
        if (codice == QLatin1String(kCodici[i]))
            return TipoExport(i);
    return std::nullopt;
}

QString didascaliaTipo(TipoExport tipo)
{
    return QString::fromLatin1(kDidascalie[int(tipo)]);
}

// Bijective base 26, built from the last letter back. For 28: r = 27 % 26 = 1 gives 'B', numero =
// 27 / 26 = 1; then r = 0 gives 'A', so the result is "AB". Zero or a negative number gives an
// empty text.
QString lettereColonna(int numero)
{
    QString out;
    while (numero > 0) {
        const int r = (numero - 1) % 26;
        out.prepend(QChar(char16_t(u'A' + r)));
        numero = (numero - 1) / 26;
    }
    return out;
}

// For 3 columns and last row 100 this gives "A2:C100".
QString rigaIntervallo(int colonne, qint64 ultimaRiga)
{
    return QStringLiteral("A2:") + lettereColonna(colonne) + QString::number(ultimaRiga);
}

bool fileInUso(const QString &path)
{
    return platform::heldByAnotherProgram(path);
}

// ---- exporter -------------------------------------------------------------

Esportatore::Esportatore(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback)
    : m_risposta(risposta)
    , m_fb(feedback)
{
}

// Called as fine(run, run.esegui(...)): the run has finished before its state is copied here.
bool Esportatore::fine(const SessioneEsportazione &run, bool riuscita)
{
    m_errore = run.errore();
    m_rinunciato = run.rinunciato();
    m_righe = run.righeScritte();
    m_nonRappresentabili = run.caratteriNonRappresentabili();
    return riuscita;
}

bool Esportatore::EsportaTesto(const QString &file, const OpzioniTesto &opzioni)
{
    output::EsportaTesto run(m_risposta, m_fb, m_conteggio);
    return fine(run, run.esegui(file, opzioni));
}

bool Esportatore::EsportaXlsx(const QString &file)
{
    output::EsportaXlsx run(m_risposta, m_fb, m_conteggio);
    return fine(run, run.esegui(file));
}

bool Esportatore::EsportaLibreOffice(int formato, const QString &file, bool intestazione, const QString &dirProgramma)
{
    output::EsportaLibreOffice run(m_risposta, m_fb, m_conteggio);
    return fine(run, run.esegui(formato, file, intestazione, dirProgramma));
}

bool Esportatore::EsportaExcelL(const QString &file, bool tuttoTesto, const OpzioniTesto &opzioni,
                                const QString &dirProgramma)
{
    output::EsportaLibreOffice run(m_risposta, m_fb, m_conteggio);
    return fine(run, run.excelL(file, tuttoTesto, opzioni, dirProgramma));
}

bool Esportatore::CreaCopiaTabellaExportFDB(const QString &nome, const QString &dirLavoro)
{
    output::EsportaTabella run(m_risposta, m_fb, m_conteggio);
    return fine(run, run.esegui(nome, dirLavoro));
}

// A blank or whitespace-only program opens the file with the desktop shell. Otherwise the program
// is started detached, with the file's native path as its only argument.
bool apriRisultato(const QString &programma, const QString &file)
{
    if (programma.trimmed().isEmpty())
        return platform::shell().openFile(file);
    return platform::startDetachedProcess(programma, {percorsoLocale(file)});
}

} // namespace vardof::output
