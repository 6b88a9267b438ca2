/*
 * Finds LibreOffice and runs its soffice headless to convert a file into XLS or XLSX. The caller
 * fills TSofficeConvertTo (program folder, input, output, format and the text filter's fields),
 * then calls Converti(). Converti() checks the fields with Verifica(), builds the command line
 * with argomenti(), and runs soffice through eseguiSoffice() under a limit scaled to the input's
 * size. It then moves the product from the out folder to FileUscita with pubblica(). The product
 * file is removed after every run that reaches the product checks, whether it succeeded or failed.
 */
#include "output/LibreOffice.h"

#include "output/EsportazioneComune.h"
#include "platform/HostPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace vardof::output {

// Looks beside the given program for a soffice binary, then in the folder a link resolves to, then
// through the platform's search. Returns an empty text when nothing is found.
QString cercaDirLibreOffice(const QString &programma)
{
    if (!programma.isEmpty()) {
        const QFileInfo info(percorsoLocale(programma));
        const QString dir = info.absolutePath();
        for (const char *name : {"soffice", "soffice.exe", "soffice.bin"})
            if (QFileInfo::exists(dir + QLatin1Char('/') + QLatin1String(name)))
                return dir;
        // A link such as /usr/bin/libreoffice: its real folder.
        const QString real = QFileInfo(info.canonicalFilePath()).absolutePath();
        if (!info.canonicalFilePath().isEmpty())
            for (const char *name : {"soffice", "soffice.bin"})
                if (QFileInfo::exists(real + QLatin1Char('/') + QLatin1String(name)))
                    return real;
    }
    const QString found = platform::findLibreOffice();
    if (found.isEmpty())
        return QString();
    // Found as "libreoffice" (a link to soffice): the folder of the real one.
    const QFileInfo info(found);
    // A hit not named soffice* (such as a libreoffice link) is followed to its canonical file,
    // whose folder holds soffice. A broken link keeps the hit's own folder.
    if (!info.baseName().startsWith(QLatin1String("soffice")) && !info.canonicalFilePath().isEmpty())
        return QFileInfo(info.canonicalFilePath()).absolutePath();
    return info.absolutePath();
}

QString programmaLibreOfficeCalc()
{
    const QString soffice = platform::findLibreOffice();
    if (soffice.isEmpty())
        return QString();
    // Calc where it has a program of its own; else soffice, which opens a
    // workbook in Calc all the same.
    const QString calc = platform::findProgram({QStringLiteral("scalc")}, {QFileInfo(soffice).absolutePath()});
    // scalc is searched only in soffice's own folder.
    return calc.isEmpty() ? soffice : calc;
}

QString programmaSoffice(const QString &dir)
{
    return platform::ensureTrailingSeparator(dir) + QStringLiteral("soffice");
}

QString verificaDirLibreOffice(const QString &dir)
{
    if (dir.isEmpty())
        return QStringLiteral("Directory bin LibreOffice non specificata");
    if (!QFileInfo(percorsoLocale(dir)).isDir())
        return QStringLiteral("Directory bin LibreOffice \"%1\" non trovata").arg(dir);
    return QString();
}

QString profiloLibreOffice(const QString &uso)
{
    // The temporary folder, "/vardof-libreoffice-", uso, then $USER (or "utente" when unset). Each
    // use and each user so gets a profile of its own.
    return QDir::tempPath() + QStringLiteral("/vardof-libreoffice-") + uso
           + qEnvironmentVariable("USER", QStringLiteral("utente"));
}

QString argomentoProfilo(const QString &profilo)
{
    // LibreOffice takes the profile as a URL, so the local path is turned into a fully encoded
    // file URL.
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profilo).toString(QUrl::FullyEncoded);
}

platform::ProcessResult eseguiSoffice(const QString &programma, const QStringList &argomenti, int limiteMs,
                                      const std::function<bool()> &fatto, const platform::KeepRunning &continua)
{
    QElapsedTimer tempo;
    tempo.start();
    platform::ProcessResult r = platform::runStoppableProcess({programma, argomenti, QString(), limiteMs}, continua);
    // A run that started and ended by itself without producing fatto()'s file is retried once,
    // within the time the limit has left. When no time is left, the first result stands.
    if (r.started && !r.interrupted && !r.timedOut && !fatto()) {
        const qint64 resto = limiteMs - tempo.elapsed();
        if (resto > 0)
            r = platform::runStoppableProcess({programma, argomenti, QString(), int(resto)}, continua);
    }
    return r;
}

int limiteConversioneMs(qint64 byte)
{
    // Five minutes plus one per whole 10 MiB, at most 120 minutes. For 25 MiB: 5 + 2 = 7 minutes,
    // 420000 ms. A negative size counts as 0.
    constexpr qint64 minuto = 60 * 1000;
    const qint64 minuti = 5 + std::max<qint64>(0, byte) / (10 * 1024 * 1024);
    return int(std::min<qint64>(minuti, 120) * minuto);
}

// ---- the converter ----------------------------------------------------------

namespace {

// "30 minuti", "1 minuto", "90 secondi".
QString durata(int ms)
{
    // Whole minutes are told as minutes: 7200000 gives "120 minuti". Anything else is told in
    // seconds rounded up, at least 1: 90000 gives "90 secondi".
    if (ms >= 60000 && ms % 60000 == 0)
        return ms == 60000 ? QStringLiteral("1 minuto") : QStringLiteral("%1 minuti").arg(ms / 60000);
    const int secondi = std::max(1, (ms + 999) / 1000);
    return secondi == 1 ? QStringLiteral("1 secondo") : QStringLiteral("%1 secondi").arg(secondi);
}

// Why LibreOffice did not convert, in its own words when it said any.
QString motivoFallimento(const platform::ProcessResult &r)
{
    // Standard error first, then standard output, then the process error or the exit code.
    QString motivo = QString::fromLocal8Bit(r.standardError).trimmed();
    if (motivo.isEmpty())
        motivo = QString::fromLocal8Bit(r.standardOutput).trimmed();
    if (motivo.isEmpty())
        motivo = r.errorString.isEmpty() ? QStringLiteral("codice di uscita %1").arg(r.exitCode) : r.errorString;
    return motivo;
}

} // namespace

TSofficeConvertTo::TSofficeConvertTo() : DirProgramma(cercaDirLibreOffice()) { }

// Returns the message of the first check that fails, in this order, and an empty text when every
// check passes.
QString TSofficeConvertTo::Verifica() const
{
    const QString dir = verificaDirLibreOffice(DirProgramma);
    if (!dir.isEmpty())
        return dir;
    if (FileIngresso.isEmpty())
        return QStringLiteral("File Input non specificato");
    if (!QFileInfo::exists(percorsoLocale(FileIngresso)))
        return QStringLiteral("File Input \"%1\" non trovato").arg(FileIngresso);
    if (fileInUso(FileIngresso))
        return messaggioFileInUso(FileIngresso);
    if (FileUscita.isEmpty())
        return QStringLiteral("File Output non specificato");
    if (fileInUso(FileUscita))
        return messaggioFileInUso(FileUscita);
    // The quoted-as-text option needs a delimiter character; 0 means none was given.
    if (CampiTraVirgoletteComeTesto && DelimitatoreTesto == 0)
        return QStringLiteral("Text Delimiter non specificato");
    return QString();
}

QString TSofficeConvertTo::programma() const
{
    return programmaSoffice(DirProgramma);
}

namespace {

bool eTesto(const QString &file)
{
    // A csv or txt suffix, in any case, selects the text input filter and the size estimate
    // without the ×5.
    const QString estensione = QFileInfo(file).suffix();
    return estensione.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0
           || estensione.compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

QString cartellaProdotto(const TSofficeConvertTo &conv)
{
    // Without CartellaUscita, the product goes beside the input.
    return conv.CartellaUscita.isEmpty() ? QFileInfo(percorsoLocale(conv.FileIngresso)).absolutePath()
                                         : percorsoLocale(conv.CartellaUscita);
}

} // namespace

QStringList TSofficeConvertTo::argomenti() const
{
    // The profile comes first, then headless mode and the target filter chosen by Formato (0 XLS,
    // anything else XLSX).
    QStringList a{argomentoProfilo(profiloLibreOffice()), QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                  Formato == 0 ? QStringLiteral("xls:MS Excel 97") : QStringLiteral("xlsx:Calc MS Excel 2007 XML")};
    // Only a text input gets the import filter; a workbook is read with LibreOffice's own
    // detection.
    if (eTesto(FileIngresso)) {
        // Language 1040 (Italian) reads the decimal comma; special numbers
        // (dates) are recognised, quoted fields stay text.
        const QString filtro = QStringLiteral("Text - txt - csv (StarCalc):%1,%2,%3,%4,%5,1040,%6,true")
                                   .arg(Separatore)
                                   .arg(DelimitatoreTesto)
                                   .arg(SetCaratteri)
                                   .arg(PrimaRiga)
                                   .arg(FormatiColonne)
                                   .arg(CampiTraVirgoletteComeTesto ? QStringLiteral("true") : QStringLiteral("false"));
        a << QStringLiteral("--infilter=") + filtro;
    }
    a << QStringLiteral("--outdir") << cartellaProdotto(*this) << percorsoLocale(FileIngresso);
    return a;
}

bool TSofficeConvertTo::Converti(const std::function<bool()> &continua)
{
    m_interrotta = false;
    m_errore = Verifica();
    if (!m_errore.isEmpty())
        return false;
    const QFileInfo in(percorsoLocale(FileIngresso));
    // A workbook is packed: LibreOffice reads about five times its size.
    const int limite = LimiteMs > 0 ? LimiteMs : limiteConversioneMs(eTesto(FileIngresso) ? in.size() : in.size() * 5);
    // soffice names its output after the input: export.xlsx with Formato 0 becomes export.xls in
    // the product folder.
    const QString prodotto = cartellaProdotto(*this) + QLatin1Char('/') + in.completeBaseName()
                             + (Formato == 0 ? QStringLiteral(".xls") : QStringLiteral(".xlsx"));
    const platform::ProcessResult r = eseguiSoffice(
        programma(), argomenti(), limite, [&] { return QFileInfo::exists(prodotto); }, continua);
    // Interruption and timeout both remove any partial product; only an interruption sets
    // m_interrotta.
    if (r.interrupted || r.timedOut) {
        // Whatever it wrote before it was stopped is no workbook.
        QFile::remove(prodotto);
        m_interrotta = r.interrupted;
        m_errore = r.interrupted ? QStringLiteral("Conversione con LibreOffice interrotta")
                                 : QStringLiteral("Conversione con LibreOffice non riuscita:\rLibreOffice non ha "
                                                  "terminato entro %1 ed è stato fermato")
                                       .arg(durata(limite));
        return false;
    }
    if (!r.started) {
        m_errore = QStringLiteral("Impossibile avviare LibreOffice (%1): %2").arg(programma(), r.errorString);
        return false;
    }
    // A product that is missing, or a failed exit even with a product, counts as a failure.
    if (!QFileInfo::exists(prodotto) || !r.succeeded()) {
        m_errore = QStringLiteral("Conversione con LibreOffice non riuscita:\r") + motivoFallimento(r);
        QFile::remove(prodotto);
        return false;
    }
    QString errore;
    // The product is removed whether the publishing worked or not; on failure pubblica()'s reason
    // is kept.
    const bool ok = pubblica(prodotto, FileUscita, &errore);
    QFile::remove(prodotto);
    if (!ok)
        m_errore = errore;
    return ok;
}

} // namespace vardof::output
