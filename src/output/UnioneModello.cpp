/*
 * Merges an answer into the user's spreadsheet template by driving LibreOffice headless with a
 * Basic macro of its own. Unisci runs the steps in order. verifica checks the template, locates
 * soffice and checks that the target is not in use. A work folder then receives the answer
 * exported as dati.xlsx and a four-line control file. preparaProfilo readies a private profile and
 * writes the macro library into it. eseguiMacro runs the macro and reads back either the workbook
 * or the reason it failed, and pubblica moves the result onto the target. Every failing step ends
 * in fallito, which stores m_errore and tells the feedback; a user stop ends in fermata instead.
 */
#include "output/UnioneModello.h"

#include "output/EsportazioneComune.h"
#include "output/LibreOffice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vardof::output {

namespace {

// Library index naming the single module VardofUnione in the Standard library; it replaces the
// profile's own index so that the macro URL Standard.VardofUnione.Unisci used by eseguiMacro
// resolves.
const char *const kScriptXlb = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE library:library PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "library.dtd">
<library:library xmlns:library="http://openoffice.org/2000/library" library:name="Standard" library:readonly="false" library:passwordprotected="false">
 <library:element library:name="VardofUnione"/>
</library:library>
)";
// The macro reads its four lines (template, data, output, filter; all URLs
// but the filter) from the control file, writes the output and ends
// LibreOffice; any error goes to the control file + ".err".
const char *const kModulo = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="VardofUnione" script:language="StarBasic">
Sub Unisci(controllo As String)
  Dim n As Integer, i As Integer
  Dim righe(3) As String
  Dim modello As Object, dati As Object
  On Error GoTo Errore
  n = FreeFile
  Open controllo For Input As #n
  For i = 0 To 3
    Line Input #n, righe(i)
  Next i
  Close #n
  Dim p(0) As New com.sun.star.beans.PropertyValue
  p(0).Name = &quot;Hidden&quot;
  p(0).Value = True
  modello = StarDesktop.loadComponentFromURL(righe(0), &quot;_blank&quot;, 0, p())
  dati = StarDesktop.loadComponentFromURL(righe(1), &quot;_blank&quot;, 0, p())
  Dim sorgente As Object, dest As Object, cur As Object
  sorgente = dati.Sheets.getByIndex(0)
  If modello.Sheets.hasByName(&quot;Dati&quot;) Then
    dest = modello.Sheets.getByName(&quot;Dati&quot;)
  Else
    dest = modello.Sheets.getByIndex(0)
  End If
  cur = dest.createCursor()
  cur.gotoEndOfUsedArea(False)
  dest.getCellRangeByPosition(0, 0, cur.RangeAddress.EndColumn, cur.RangeAddress.EndRow).clearContents(23)
  cur = sorgente.createCursor()
  cur.gotoEndOfUsedArea(False)
  Dim uc As Long, ur As Long, c As Long
  uc = cur.RangeAddress.EndColumn
  ur = cur.RangeAddress.EndRow
  dest.getCellRangeByPosition(0, 0, uc, ur).setDataArray(sorgente.getCellRangeByPosition(0, 0, uc, ur).getDataArray())
  Dim loc As New com.sun.star.lang.Locale
  Dim chiave As Long, formato As String
  If ur &gt; 0 Then
    For c = 0 To uc
      formato = dati.NumberFormats.getByKey(sorgente.getCellByPosition(c, 1).NumberFormat).FormatString
      chiave = modello.NumberFormats.queryKey(formato, loc, False)
      If chiave = -1 Then chiave = modello.NumberFormats.addNew(formato, loc)
      dest.getCellRangeByPosition(c, 1, c, ur).NumberFormat = chiave
    Next c
  End If
  Dim s(1) As New com.sun.star.beans.PropertyValue
  s(0).Name = &quot;FilterName&quot;
  s(0).Value = righe(3)
  s(1).Name = &quot;Overwrite&quot;
  s(1).Value = True
  modello.storeToURL(righe(2), s())
  modello.close(True)
  dati.close(True)
  StarDesktop.terminate()
  Exit Sub
Errore:
  Dim e As Integer
  e = FreeFile
  Open controllo &amp; &quot;.err&quot; For Output As #e
  Print #e, Error$ &amp; &quot; (&quot; &amp; Erl &amp; &quot;)&quot;
  Close #e
  On Error Resume Next
  If Not IsNull(modello) Then modello.close(True)
  If Not IsNull(dati) Then dati.close(True)
  StarDesktop.terminate()
End Sub
</script:module>
)";

// True only when the whole text was written and flushed; an existing file is truncated, not
// appended to.
bool scrivi(const QString &path, const char *testo)
{
    // Parent folders are created first; if that fails, the open below fails and the function
    // returns false.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(testo) == qint64(qstrlen(testo)) && f.flush();
}

QString url(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// The macro's four lines: template, data and output as URLs, the filter
// of the output's format.
QByteArray righeControllo(const QString &modello, const QString &dati, const QString &uscita, bool xls)
{
    // Only the template is made absolute here; the data and output paths come from the work
    // folder. Each of the four lines ends in a newline so the macro's fourth Line Input reads a
    // terminated line; the whole is encoded as UTF-8.
    return (url(QFileInfo(modello).absoluteFilePath()) + QLatin1Char('\n') + url(dati) + QLatin1Char('\n') + url(uscita)
            + QLatin1Char('\n') + (xls ? QStringLiteral("MS Excel 97") : QStringLiteral("Calc MS Excel 2007 XML"))
            + QLatin1Char('\n'))
        .toUtf8();
}

// The whole merge may take LibreOffice ten minutes.
constexpr int kLimiteMs = 600000;

} // namespace

// Keeps references only, so the answer and the feedback must outlive the object.
UnioneModello::UnioneModello(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback)
    : m_risposta(risposta)
    , m_fb(feedback)
{
}

bool UnioneModello::fallito(const QString &messaggio)
{
    // Always returns false, so callers can write "return fallito(...)".
    m_errore = messaggio;
    m_fb.tell(platform::Error, messaggio);
    return false;
}

bool UnioneModello::fermata()
{
    // Same contract as fallito, but at warning level and with the fixed interruption message.
    m_errore = kMsgEsportazioneInterrotta;
    m_fb.tell(platform::Warning, kMsgEsportazioneInterrotta);
    return false;
}

bool UnioneModello::continua()
{
    // LibreOffice works out of sight: the window stays alive and its stop
    // button is heard while it does.
    m_fb.keepAlive();
    // True means LibreOffice may go on; the process runners poll this while they wait.
    return !m_fb.interruptRequested();
}

QString UnioneModello::verifica(const QString &modello, const QString &target, const QString &dirProgramma)
{
    // Tells the reason and yields the empty string that marks failure to Unisci.
    const auto no = [this](const QString &messaggio) {
        fallito(messaggio);
        return QString();
    };
    // The template name may be given in a form percorsoLocale turns into a local path; an empty
    // name fails here before any lookup.
    if (modello.isEmpty() || !QFileInfo(percorsoLocale(modello)).isFile())
        return no(QStringLiteral("Excel preimpostato \"%1\" non trovato").arg(modello));
    if (fileInUso(modello))
        return no(QStringLiteral("Excel preimpostato \"%1\" aperto in un'altra sessione").arg(modello));
    // An empty dirProgramma means the folder is searched for; if that search also yields nothing,
    // the check below reports it.
    const QString dir = dirProgramma.isEmpty() ? cercaDirLibreOffice() : dirProgramma;
    if (dir.isEmpty())
        return no(QStringLiteral("Directory bin LibreOffice non specificata"));
    const QString programma = programmaSoffice(dir);
    if (!QFileInfo(percorsoLocale(dir)).isDir() || !QFileInfo::exists(percorsoLocale(programma)))
        return no(
            QStringLiteral("LibreOffice non trovato in \"%1\": l'unione con il modello non è possibile").arg(dir));
    // The target is checked last, after LibreOffice is known to be usable.
    if (fileInUso(target))
        return no(messaggioFileInUso(target));
    return programma;
}

// LibreOffice lays out a new profile on its first start (replacing any
// macro library found there), so a new profile is started once empty, then
// the module is written into its standard library, afresh on every merge.
bool UnioneModello::preparaProfilo(const QString &programma, const QString &profilo)
{
    // Path of the profile's Basic folder; both the checks and the writes below are relative to it.
    const QString basic = profilo + QStringLiteral("/user/basic/");
    // A missing Standard/script.xlb is taken as a profile never started, so LibreOffice is started
    // once with a 120000 ms limit just to lay it out.
    if (!QFileInfo::exists(basic + QStringLiteral("Standard/script.xlb"))) {
        const platform::ProcessResult r = platform::runStoppableProcess(
            {programma,
             {argomentoProfilo(profilo), QStringLiteral("--headless"), QStringLiteral("--terminate_after_init")},
             QString(),
             120000},
            [this] { return continua(); });
        // A user stop during that first start is a warning, not a failure.
        if (r.interrupted)
            return fermata();
        // Other outcomes of that run are not inspected; whether the profile was laid out is
        // decided by the script.xlc check below.
        if (!r.started)
            return fallito(QStringLiteral("Impossibile avviare LibreOffice (%1): %2").arg(programma, r.errorString));
    }
    // script.xlc shows the profile was laid out; only then are the index and the module written,
    // every time, so each merge runs the current macro.
    if (QFileInfo::exists(basic + QStringLiteral("script.xlc"))
        && scrivi(basic + QStringLiteral("Standard/script.xlb"), kScriptXlb)
        && scrivi(basic + QStringLiteral("Standard/VardofUnione.xba"), kModulo))
        return true;
    return fallito(QStringLiteral("Impossibile preparare il profilo di LibreOffice in \"%1\"").arg(profilo));
}

bool UnioneModello::eseguiMacro(const QString &programma, const QString &profilo, const QString &controllo,
                                const QString &uscita)
{
    // The same name the macro writes its error to: the control file plus ".err".
    const QString rifiuto = controllo + QStringLiteral(".err");
    // The control path goes into the macro URL between double quotes as the macro's single
    // argument.
    const QStringList argomenti{argomentoProfilo(profilo), QStringLiteral("--headless"), QStringLiteral("--invisible"),
                                QStringLiteral("--norestore"),
                                QStringLiteral("macro:///Standard.VardofUnione.Unisci(\"%1\")").arg(controllo)};
    // The macro either writes the workbook or its reason; a start that did
    // neither (a profile still being laid out) runs once more.
    const platform::ProcessResult r = eseguiSoffice(
        programma, argomenti, kLimiteMs, [&] { return QFileInfo::exists(uscita) || QFileInfo::exists(rifiuto); },
        [this] { return continua(); });
    // A partial workbook left by a stopped run is removed so it cannot be mistaken for a result.
    if (r.interrupted) {
        QFile::remove(uscita);
        return fermata();
    }
    QString motivo;
    QFile err(rifiuto);
    // The macro's own reason comes first; a missing .err file simply leaves it empty.
    if (err.open(QIODevice::ReadOnly))
        motivo = QString::fromLocal8Bit(err.readAll()).trimmed();
    // Failing to start or running out of time replaces the macro's reason, since the macro may not
    // have run.
    if (!r.started)
        motivo = r.errorString;
    else if (r.timedOut)
        motivo = QStringLiteral("LibreOffice non ha terminato entro 10 minuti");
    // Standard error is used only when nothing else explains a missing output.
    if (motivo.isEmpty() && !QFileInfo::exists(uscita))
        motivo = QString::fromLocal8Bit(r.standardError).trimmed();
    // Any reason fails the merge even when an output file exists; with no reason and no file, the
    // fixed "nessun file prodotto" text is told.
    if (!motivo.isEmpty() || !QFileInfo::exists(uscita))
        return fallito(QStringLiteral("Unione con il modello non riuscita:\r")
                       + (motivo.isEmpty() ? QStringLiteral("nessun file prodotto da LibreOffice") : motivo));
    return true;
}

bool UnioneModello::Unisci(const QString &modello, const QString &target, const QString &dirProgramma)
{
    // Cleared so errore() reflects only this call.
    m_errore.clear();
    const QString programma = verifica(modello, target, dirProgramma);
    if (programma.isEmpty())
        return false;
    QString errore;
    const std::unique_ptr<platform::WorkFolder> lavoro =
        cartellaLavoro(target, QStringLiteral(".vardof-unione-"), &errore);
    if (!lavoro)
        return fallito(errore);
    // The answer as a workbook first: numbers, dates and text keep their kind.
    Esportatore esp(m_risposta, m_fb);
    const QString dati = lavoro->filePath(QStringLiteral("dati.xlsx"));
    // The exporter's reason is copied into m_errore without passing through fallito here.
    if (!esp.EsportaXlsx(dati)) {
        m_errore = esp.errore();
        return false;
    }

    // The extension alone picks the format, case-insensitively: "Report.XLS" gets "MS Excel 97",
    // any other name the 2007 XML filter.
    const bool xls = target.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
    const QString uscita = lavoro->filePath(xls ? QStringLiteral("uscita.xls") : QStringLiteral("uscita.xlsx"));
    const QString controllo = lavoro->filePath(QStringLiteral("controllo.txt"));
    // The template is passed through percorsoLocale before righeControllo makes it absolute.
    if (!platform::OutputFile::writeAll(controllo, righeControllo(percorsoLocale(modello), dati, uscita, xls), &errore))
        return fallito(platform::outputFileError(controllo, errore));
    const QString profilo = profiloLibreOffice(QStringLiteral("unione-"));
    // Short-circuit: the macro runs only once the profile is ready; each step has already told its
    // own failure.
    if (!preparaProfilo(programma, profilo) || !eseguiMacro(programma, profilo, controllo, uscita))
        return false;
    // The result goes in place in one step.
    if (!pubblica(uscita, target, &errore))
        return fallito(errore);
    return true;
}

bool UnisciConModello(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback, const QString &modello,
                      const QString &target, const QString &dirProgramma)
{
    // Only the result is returned: the reason still reaches the feedback, but the object's
    // errore() is not kept.
    return UnioneModello(risposta, feedback).Unisci(modello, target, dirProgramma);
}

} // namespace vardof::output
