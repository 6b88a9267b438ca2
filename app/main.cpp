// vardof: runs VardoF without the host.
//
//   vardof [--host DIR] ENTRY [USER [WINDOWID]]   load libVardoF and call an export, as a host does
//   vardof --list | --version | --help            the thirteen exports, the version, the help
//   vardof [--host DIR] demo [--rows N] [--ricrea] make the demo host environment
//   vardof [--host DIR] import|convert|sync|aggiorna|pulisci-tmp|query|sql|importa-tabella ...
//                                                 run an engine without windows
//
// The commands, their usage and options are one table (commands/Help.cpp).
// The host folder (where user/ and ini_log_err/ are looked for) is the
// launcher's own folder when the library stands beside it (the build tree,
// a host's folder, Windows), else ~/.local/share/vardof/host (an installed
// launcher), unless --host or VARDOF_HOST_DIR names another.

#include "commands/Commands.h"
#include "commands/Help.h"
#include "demo/DemoBuilder.h"

#include "db/Attachment.h"
#include "db/Error.h"
#include "platform/CartellePrivate.h"
#include "platform/Formats.h"
#include "platform/HostPaths.h"
#include "platform/Signals.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "vardof/VardoF.h"

namespace {

const char *const kEntries[] = {
    "ShowAggSincroDBFastFormX", "ShowCancellaTabelleTmpFormX", "ShowRicalcolaIndiciFormX",
    "ShowQueryClass2FormX",     "ShowQueryClass1FormX",        "ShowAggiornamentiFDBaFDBFormX",
    "ShowConversioniFormX",     "ShowImportCSVFormX",          "ShowPulisciQmtGridFormX",
    "ShowVardoEdTabFormX",      "ShowVardoSQLFormX",           "ShowVardoQueryGenericaFormX",
    "ShowVardoStoricoFormX",
};

void err(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void out(const QString &text)
{
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

QString g_launcherDir;

// The folder of this executable, known before any application object exists.
QString findLauncherDir(const char *argv0)
{
#if defined(__linux__)
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    if (self.exists())
        return QFileInfo(self.canonicalFilePath()).absolutePath();
#endif
    return QFileInfo(QString::fromLocal8Bit(argv0)).absoluteDir().absolutePath();
}

QString launcherDir()
{
    return g_launcherDir;
}

// Where the library may stand, first found first: beside the launcher (the
// build tree, a host's folder, Windows), then where an installation puts
// it, found from the launcher's folder as an RPATH of $ORIGIN/../lib/...
// would be (so a tree installed or unpacked anywhere works).
QStringList libraryFolders()
{
    QStringList folders{launcherDir()};
    const QString installed = QDir::cleanPath(launcherDir() + QStringLiteral("/" VARDOF_LIBDIR_FROM_BINDIR));
    if (installed != launcherDir())
        folders << installed;
    return folders;
}

// The library's file in `folder`: by its soname (libVardoF.so.MAJOR), or
// the plain libVardoF.so a site may have copied beside its host; empty
// when there is none.
QString libraryIn(const QString &folder)
{
#if defined(_WIN32)
    const QStringList names{QStringLiteral("VardoF.dll")};
#else
    const QStringList names{QStringLiteral("libVardoF.so.%1").arg(VARDOF_SOVERSION), QStringLiteral("libVardoF.so")};
#endif
    for (const QString &name : names)
        if (QFileInfo::exists(folder + u'/' + name))
            return folder + u'/' + name;
    return QString();
}

// The host folder when neither --host nor VARDOF_HOST_DIR names one: the
// launcher's folder where the library stands beside it, as for a host;
// an installed launcher's folder is the system's, so the user's own.
QString defaultHostDir()
{
    if (!libraryIn(launcherDir()).isEmpty())
        return launcherDir();
    return QDir::homePath() + QStringLiteral("/.local/share/vardof/host");
}

// The system's reason in Qt's message ("Cannot load library F: (reason)").
QString systemReason(const QLibrary &library)
{
    const QString text = library.errorString();
    const qsizetype open = text.indexOf(QLatin1String(": ("));
    if (open < 0 || !text.endsWith(u')'))
        return text;
    return text.mid(open + 3, text.size() - open - 4);
}

// The library in the first folder that holds it; else by its soname
// wherever the system's loader finds it. On failure, says in Italian which
// file was looked for where, and the system's reason.
bool loadLibrary(QLibrary &library)
{
    for (const QString &folder : libraryFolders()) {
        const QString file = libraryIn(folder);
        if (file.isEmpty())
            continue;
        library.setFileName(file);
        if (library.load())
            return true;
        err(QStringLiteral("Impossibile caricare la libreria %1: %2")
                .arg(QDir::toNativeSeparators(file), systemReason(library)));
        return false;
    }
    library.setFileNameAndVersion(QStringLiteral("VardoF"), VARDOF_SOVERSION);
    if (library.load())
        return true;
#if defined(_WIN32)
    const QString name = QStringLiteral("VardoF.dll");
#else
    const QString name = QStringLiteral("libVardoF.so.%1").arg(VARDOF_SOVERSION);
#endif
    QStringList folders;
    for (const QString &folder : libraryFolders())
        folders << QDir::toNativeSeparators(folder);
    err(QStringLiteral("Libreria VardoF non trovata: %1 è stata cercata in %2 e tra le librerie del sistema (%3)")
            .arg(name, folders.join(QStringLiteral(", ")), systemReason(library)));
    return false;
}

bool isEntry(const QString &name)
{
    for (const char *e : kEntries)
        if (name == QLatin1String(e))
            return true;
    return false;
}

bool hasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb" && platform != "wayland")
        return true; // offscreen, minimal, vnc...
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
#endif
}

// The version, and the library this launcher loads: the file's name ends
// in the same version when the two belong together.
int printVersion()
{
    out(QStringLiteral("vardof " VARDOF_VERSION));
    QLibrary library;
    if (!loadLibrary(library))
        return 1;
    const QFileInfo file(library.fileName());
    out(QStringLiteral("libreria: ") + (file.exists() ? file.canonicalFilePath() : library.fileName()));
    return 0;
}

// UTENTE and IDFINESTRA of an export's call; the status to end with on a
// bad usage. Read before anything else is looked at (the screen, the library).
std::optional<int> readEntryArguments(const QString &name, const QStringList &args, std::int32_t &user,
                                      std::int32_t &windowId)
{
    if (args.size() > 2)
        return vardof::app::usageError("FUNZIONE", vardof::app::argomentoInPiu(args.at(2)), name);
    const char *const words[] = {"UTENTE", "IDFINESTRA"};
    std::int32_t *const values[] = {&user, &windowId};
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString motivo;
        const std::optional<qint64> n = vardof::app::leggiIntero(QLatin1String(words[i]), args.at(i), motivo);
        if (!n)
            return vardof::app::usageError("FUNZIONE", motivo, name);
        *values[i] = std::int32_t(*n);
    }
    return std::nullopt;
}

int callEntry(const QString &name, const QStringList &args)
{
    std::int32_t user = 1;
    std::int32_t windowId = 0;
    if (const std::optional<int> status = readEntryArguments(name, args, user, windowId))
        return *status;
    if (!hasDisplay()) {
        err(QStringLiteral("Nessuno schermo disponibile per aprire la finestra: eseguire con xvfb-run -a vardof %1 ...")
                .arg(name));
        return 1;
    }
    QLibrary library;
    if (!loadLibrary(library))
        return 1;
    auto entry = reinterpret_cast<VardoFEntry>(library.resolve(name.toLatin1().constData()));
    if (!entry) {
        err(QStringLiteral("La libreria non esporta %1").arg(name));
        return 1;
    }
    // SIGTERM or Ctrl+C closes the windows as a user would (a window
    // mid-run takes it as its interruption); a second one ends the process.
    vardof::platform::onInterruptSignal([] {
        // No box asks anything from here on: nobody is there to answer.
        vardof::platform::markClosingForSignal();
        // The innermost modal window first (a box over the window), then the rest.
        for (int guard = 0; guard < 20; ++guard) {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->close())
                break;
        }
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
    });
    const std::int32_t result = entry(user, windowId);
    if (vardof::platform::interruptSignal() != 0)
        return vardof::platform::interruptExitCode();
    // The library may have made the application object: leave it and the
    // library loaded until the process ends, as a host would.
    return result == 0 ? 0 : 1;
}

int commandDemo(QStringList args)
{
    int rows = 300;
    bool recreate = false;
    while (!args.isEmpty()) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--rows") && !args.isEmpty()) {
            QString motivo;
            const std::optional<qint64> n = vardof::app::leggiIntero(a, args.takeFirst(), motivo, 1);
            if (!n)
                return vardof::app::usageError("demo", motivo);
            rows = int(*n);
        } else if (a == QLatin1String("--ricrea")) {
            recreate = true;
        } else {
            return vardof::app::usageError("demo", vardof::app::argomentoInPiu(a));
        }
    }
    const QString host = vardof::platform::hostDir();
    if (!recreate && QFileInfo::exists(host + QStringLiteral("user/user.fdb"))
        && QFileInfo::exists(vardof::app::demoArchivePath(host))) {
        out(QStringLiteral("Ambiente dimostrativo già presente in %1 (--ricrea per rifarlo)").arg(host));
        return 0;
    }
    try {
        vardof::app::DemoOptions options;
        options.hostDir = host;
        options.rows = rows;
        options.log = out;
        vardof::app::buildDemo(options);
        return 0;
    } catch (const vardof::db::Error &e) {
        err(QStringLiteral("Creazione dell'ambiente dimostrativo non riuscita:\n") + e.message());
    } catch (const std::exception &e) {
        err(QStringLiteral("Creazione dell'ambiente dimostrativo non riuscita: ") + QString::fromLocal8Bit(e.what()));
    }
    return 1;
}

// From the first signal on, a statement still running a moment later is
// cancelled: the one running when the signal came, and one a run starts
// before it reaches its next check. Not once the run is past its point of
// no return (platform::settleRun), whose statements must end.
void annullaIstruzioniInCorso()
{
    std::thread([] {
        for (;;) {
            if (vardof::platform::interruptSignal() != 0)
                vardof::db::cancelRunningStatements();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }).detach();
}

// Before any thread exists (see Signals.h). The engine commands stop at
// the next row on SIGINT/SIGTERM along the run's own interruption path
// and exit 130/143; a window process closes its windows. The demo has
// no interruption path: there Ctrl+C keeps ending the process at once.
void installSignalsUnlessDemo(int argc, char **argv)
{
    const int commandAt = argc > 3 && std::strcmp(argv[1], "--host") == 0 ? 3 : 1;
    if (!(argc > commandAt && std::strcmp(argv[commandAt], "demo") == 0)) {
        // A command inside one long statement (a query of 150,000
        // conditions runs for minutes) stops at the first signal too.
        vardof::platform::setInterruptAction(annullaIstruzioniInCorso);
        vardof::platform::installInterruptSignals();
    }
}

// Takes "--host CARTELLA" off `args` into `host` (absolute), before the
// command or anywhere after it, as a general option; the status to end
// with when no command is left.
std::optional<int> takeHostOption(QStringList &args, QString &host)
{
    for (qsizetype i = args.indexOf(QLatin1String("--host")); i >= 0; i = args.indexOf(QLatin1String("--host"), i)) {
        if (i + 1 >= args.size()) {
            err(QStringLiteral("vardof: manca CARTELLA dopo --host"));
            return vardof::app::launcherUsageError();
        }
        host = QDir(args.at(i + 1)).absolutePath();
        args.remove(i, 2);
    }
    if (args.isEmpty())
        return vardof::app::launcherUsageError();
    return std::nullopt;
}

// What the launcher says about itself needs no host folder nor library:
// the status when `command` is one of those questions.
std::optional<int> answerAboutItself(const QString &command)
{
    if (command == QLatin1String("--version"))
        return printVersion();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        vardof::app::printGeneralHelp();
        return 0;
    }
    if (command == QLatin1String("--list") || command == QLatin1String("--elenco")) {
        for (const char *e : kEntries)
            out(QString::fromLatin1(e));
        return 0;
    }
    return std::nullopt;
}

// The row of `command` in `known`, its options checked; the status to end
// with when it does not run (unknown, --help, a bad option, not available).
std::optional<int> checkCommand(const QString &command, const QStringList &args, bool entryCall,
                                const vardof::app::HelpCommand *&known)
{
    known = vardof::app::findHelpCommand(command, entryCall);
    if (!known) {
        err(command.startsWith(u'-') ? QStringLiteral("vardof: opzione sconosciuta %1").arg(command)
                                     : QStringLiteral("vardof: comando sconosciuto %1").arg(command));
        if (command == QLatin1String("FUNZIONE"))
            err(QStringLiteral("FUNZIONE sta per il nome di una delle tredici funzioni: vardof --list"));
        return vardof::app::launcherUsageError();
    }
    if (const std::optional<int> status = vardof::app::checkOptions(*known, command, args))
        return status;
    if (!known->run && !entryCall && command != QLatin1String("demo")) {
        err(QStringLiteral("vardof: il comando %1 non è ancora disponibile").arg(command));
        return 2;
    }
    return std::nullopt;
}

#ifndef _WIN32
// Where there is no screen, the offscreen platform.
void useOffscreenWithoutScreen()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
}
#endif

// Only a core application: an entry makes its own widget application,
// as it does in a host that has none. `argc` is kept by the application.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv, bool entryCall, const QStringList &args)
{
    if (entryCall)
        return nullptr;
    if (args.contains(QLatin1String("--stampa"))) {
        // Printing to PDF measures and draws with fonts: a GUI application,
        // with no screen needed where there is none.
#ifndef _WIN32
        useOffscreenWithoutScreen();
#endif
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// The folders settleHostDir() made, the host folder first: taken away
// again when the command ends on a usage error with them still empty, so
// that a mistyped command leaves nothing behind.
QStringList g_cartelleFatte;

void togliCartelleFatte()
{
    for (const QString &cartella : std::as_const(g_cartelleFatte))
        if (!QDir().rmdir(cartella))
            break; // not empty: it and the ones above it stay
}

// The host folder: `host` (from --host), else VARDOF_HOST_DIR, else the
// default; made when missing.
void settleHostDir(QString host)
{
    if (host.isEmpty() && !qEnvironmentVariableIsEmpty("VARDOF_HOST_DIR"))
        host = QDir(QString::fromLocal8Bit(qgetenv("VARDOF_HOST_DIR"))).absolutePath();
    if (host.isEmpty())
        host = defaultHostDir();
    for (QString c = QDir::cleanPath(QDir(host).absolutePath()); !QFileInfo::exists(c);) {
        g_cartelleFatte << c;
        const QString sopra = QFileInfo(c).path();
        if (sopra == c)
            break;
        c = sopra;
    }
    QDir().mkpath(host);
    // The library reads the host folder from the environment, as if the host
    // executable stood there.
    qputenv("VARDOF_HOST_DIR", QDir::toNativeSeparators(host).toLocal8Bit());
    vardof::platform::setHostDir(host);
}

} // namespace

int main(int argc, char **argv)
{
    // This account's runtime and engine lock folders, before Qt and the
    // Firebird client start (platform/CartellePrivate.h).
    vardof::platform::preparaCartellePrivate();
    installSignalsUnlessDemo(argc, argv);
    g_launcherDir = findLauncherDir(argv[0]);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString host;
    if (const std::optional<int> status = takeHostOption(args, host))
        return *status;

    const QString command = args.takeFirst();
    if (const std::optional<int> status = answerAboutItself(command))
        return *status;
    const bool entryCall = isEntry(command);
    const vardof::app::HelpCommand *known = nullptr;
    if (const std::optional<int> status = checkCommand(command, args, entryCall, known))
        return *status;

    const std::unique_ptr<QCoreApplication> core = makeApplication(argc, argv, entryCall, args);
    settleHostDir(host);
    vardof::platform::setLibraryFormats();

    int esito = 0;
    if (entryCall)
        esito = callEntry(command, args);
    else if (command == QLatin1String("demo"))
        esito = commandDemo(args);
    else // a signal during any command ends it with 130/143
        esito = vardof::app::esitoComando(known->run(args));
    if (esito == 2)
        togliCartelleFatte();
    return esito;
}
