/*
 * Runs child programs through QProcess in two ways. run() waits once for the start and once for
 * the end. runStoppable() polls every 100 ms, draining both pipes and asking the caller whether to
 * go on, and kills the program's whole group or tree on a time-out or a stop. findProgram() looks
 * on PATH first, then in folders whose pattern parts are expanded with the newest version first.
 * ScriptedProcesses records requests and replays queued results behind one mutex. The free
 * functions forward to the IProcesses that processes() returns.
 */
#include "platform/Process.h"

#include "platform/HostPaths.h"
#include "platform/Services.h"
#include "platform/Signals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>

#if !defined(_WIN32)
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace vardof::platform {

ProcessResult QtProcesses::run(const ProcessRequest &request)
{
    ProcessResult result;
    QProcess process;
#if !defined(_WIN32)
    // A launcher that takes SIGINT/SIGTERM in a thread of its own keeps them
    // blocked everywhere else, and exec keeps that mask: the child gets them back.
    process.setChildProcessModifier([] { restoreSignalsInChild(); });
#endif
    if (!request.workingDir.isEmpty())
        process.setWorkingDirectory(toNativeLocal(request.workingDir));
    process.start(toNativeLocal(request.program), request.arguments);
    // A negative limit becomes -1, Qt's "no limit", and zero is raised to 1 ms. For example -5
    // gives -1 and 0 gives 1.
    if (!process.waitForStarted(request.timeoutMs < 0 ? -1 : std::max(request.timeoutMs, 1))) {
        result.errorString = process.errorString();
        return result;
    }
    result.started = true;
    // The same limit applies again here, so a program can take up to twice timeoutMs from start to
    // end.
    if (!process.waitForFinished(request.timeoutMs < 0 ? -1 : std::max(request.timeoutMs, 1))) {
        result.timedOut = true;
        result.errorString = process.errorString();
        process.kill();
        // The process is waited for after the kill so that the exit code and output read below
        // come from a process that is gone.
        process.waitForFinished(5000);
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.errorString = process.errorString();
    }
    result.exitCode = process.exitCode();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

// A false answer means the program is never started: `started` stays false and only `interrupted`
// is set. A null keepRunning is never asked.
ProcessResult IProcesses::runStoppable(const ProcessRequest &request, const KeepRunning &keepRunning)
{
    if (keepRunning && !keepRunning()) {
        ProcessResult stopped;
        stopped.interrupted = true;
        stopped.errorString = QStringLiteral("interrotto");
        return stopped;
    }
    return run(request);
}

namespace {

// The program and what it started: on Unix its process group (it leads one
// of its own); on Windows its tree, through taskkill.
void killTree(QProcess &process)
{
    // The id is taken before any kill. Zero or less means there is no process to aim at.
    const qint64 pid = process.processId();
#if defined(_WIN32)
    if (pid > 0)
        QProcess::execute(QStringLiteral("taskkill"),
                          {QStringLiteral("/F"), QStringLiteral("/T"), QStringLiteral("/PID"), QString::number(pid)});
#else
    // A negative pid sends SIGKILL to the whole process group. This reaches the children only
    // because runStoppable made the child lead a group of its own.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
#endif
    process.kill();
    // The program is reaped here, so callers return only once it is gone.
    process.waitForFinished(5000);
}

} // namespace

ProcessResult QtProcesses::runStoppable(const ProcessRequest &request, const KeepRunning &keepRunning)
{
    ProcessResult result;
    QProcess process;
#if !defined(_WIN32)
    // setpgid(0, 0) runs in the child before exec and gives it a group whose id is its own pid,
    // which killTree relies on.
    process.setChildProcessModifier([] {
        restoreSignalsInChild();
        ::setpgid(0, 0);
    });
#endif
    if (!request.workingDir.isEmpty())
        process.setWorkingDirectory(toNativeLocal(request.workingDir));
    process.start(toNativeLocal(request.program), request.arguments);
    // The start wait is capped at 30 s whatever the limit. For example -1 gives 30000, 120000
    // gives 30000 and 0 gives 1.
    if (!process.waitForStarted(request.timeoutMs < 0 ? 30000 : std::clamp(request.timeoutMs, 1, 30000))) {
        result.errorString = process.errorString();
        // A start that did not finish in time may still leave a process behind, so it is killed
        // like a running one.
        killTree(process);
        return result;
    }
    result.started = true;
    QElapsedTimer clock;
    clock.start();
    // Output read as it comes, so that a talkative program never waits on
    // a full pipe.
    while (!process.waitForFinished(100) && process.state() != QProcess::NotRunning) {
        result.standardOutput += process.readAllStandardOutput();
        result.standardError += process.readAllStandardError();
        if (request.timeoutMs >= 0 && clock.elapsed() >= request.timeoutMs) {
            result.timedOut = true;
            break;
        }
        // The time-out is checked first, so a run that is both overdue and stopped reports
        // timedOut only.
        if (keepRunning && !keepRunning()) {
            result.interrupted = true;
            break;
        }
    }
    if (result.timedOut || result.interrupted) {
        killTree(process);
        // The errorString uses fixed Italian words rather than Qt's text, so callers can tell a
        // time-out from a stop.
        result.errorString = result.timedOut ? QStringLiteral("tempo scaduto") : QStringLiteral("interrotto");
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.errorString = process.errorString();
    }
    result.exitCode = process.exitCode();
    // Appends what was left in the pipes after the exit or kill to what the loop already gathered.
    result.standardOutput += process.readAllStandardOutput();
    result.standardError += process.readAllStandardError();
    return result;
}

namespace {

// The file names a program may have here.
QStringList fileNames(const QString &name)
{
#if defined(_WIN32)
    // On Windows the name with ".exe" is tried before the bare name.
    return {name + QStringLiteral(".exe"), name};
#else
    return {name};
#endif
}

// These are the characters that QDir name filters treat as a pattern.
bool hasPattern(const QString &part)
{
    return part.contains(QLatin1Char('*')) || part.contains(QLatin1Char('?')) || part.contains(QLatin1Char('['));
}

// "libreoffice24.2" after "libreoffice7.6": numbers compared as numbers.
bool newerFirst(const QString &a, const QString &b)
{
    // Splits each name into runs of digits and runs of other characters, then compares the runs
    // pair by pair. In "libreoffice24.2" against "libreoffice7.6", the text runs match and then 24
    // > 7, so 24.2 comes first. Text runs are compared as strings, descending.
    static const QRegularExpression parts(QStringLiteral("(\\d+)|(\\D+)"));
    auto ia = parts.globalMatch(a);
    auto ib = parts.globalMatch(b);
    while (ia.hasNext() && ib.hasNext()) {
        const QRegularExpressionMatch ma = ia.next();
        const QRegularExpressionMatch mb = ib.next();
        if (ma.hasCaptured(1) && mb.hasCaptured(1)) {
            const qulonglong na = ma.captured(1).toULongLong();
            const qulonglong nb = mb.captured(1).toULongLong();
            if (na != nb)
                return na > nb;
        } else if (ma.captured(0) != mb.captured(0)) {
            return ma.captured(0) > mb.captured(0);
        }
    }
    // When one name runs out first, the longer one sorts first, so "a1.2" comes before "a1". Equal
    // names give false, which keeps the ordering strict.
    return ia.hasNext();
}

// The folders a folder with patterns stands for on this machine, newest first.
QStringList expandFolder(const QString &folder)
{
    const QStringList parts = QDir::fromNativeSeparators(folder).split(QLatin1Char('/'));
    QStringList found{parts.value(0)};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QStringList next;
        for (const QString &base : std::as_const(found)) {
            // Plain parts are appended without checking that they exist; findProgram checks the
            // final file.
            if (!hasPattern(parts[i])) {
                next << base + QLatin1Char('/') + parts[i];
                continue;
            }
            QStringList names = QDir(base.isEmpty() ? QStringLiteral("/") : base)
                                    .entryList({parts[i]}, QDir::Dirs | QDir::NoDotAndDotDot);
            // All of one base's matches, newest first, are listed before the next base's, so the
            // order follows the order of the bases.
            std::sort(names.begin(), names.end(), newerFirst);
            for (const QString &n : std::as_const(names))
                next << base + QLatin1Char('/') + n;
        }
        found = next;
    }
    return found;
}

} // namespace

QString IProcesses::findProgram(const QStringList &names, const QStringList &folders)
{
    // Every name is tried on PATH before any folder, so a program on PATH wins over one in the
    // folders.
    for (const QString &name : names) {
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty())
            return QDir::cleanPath(onPath);
    }
    // Folder order comes first, then each expanded directory, then each name and each file name
    // for that name.
    for (const QString &folder : folders)
        for (const QString &dir : expandFolder(folder))
            for (const QString &name : names)
                for (const QString &file : fileNames(name)) {
                    const QFileInfo info(dir + QLatin1Char('/') + file);
                    if (info.isFile() && info.isExecutable())
                        return QDir::cleanPath(info.filePath());
                }
    return QString();
}

bool QtProcesses::startDetached(const ProcessRequest &request)
{
    return QProcess::startDetached(toNativeLocal(request.program), request.arguments,
                                   request.workingDir.isEmpty() ? QString() : toNativeLocal(request.workingDir));
}

void ScriptedProcesses::queueResult(ProcessResult result)
{
    std::lock_guard lock(m_mutex);
    m_results.push_back(std::move(result));
}

QList<ProcessRequest> ScriptedProcesses::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<ProcessRequest> ScriptedProcesses::detachedRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_detached;
}

bool ScriptedProcesses::startDetached(const ProcessRequest &request)
{
    std::lock_guard lock(m_mutex);
    m_detached.append(request);
    return true;
}

ProcessResult ScriptedProcesses::run(const ProcessRequest &request)
{
    std::lock_guard lock(m_mutex);
    m_requests.append(request);
    // With nothing queued, the result is started with exit code 0 and no output, so succeeded() is
    // true.
    if (m_results.empty()) {
        ProcessResult ok;
        ok.started = true;
        ok.exitCode = 0;
        return ok;
    }
    ProcessResult result = std::move(m_results.front());
    m_results.pop_front();
    return result;
}

void ScriptedProcesses::setInstalledPrograms(const QStringList &paths, const QStringList &searchPath)
{
    std::lock_guard lock(m_mutex);
    m_installed.clear();
    for (const QString &p : paths)
        m_installed << QDir::fromNativeSeparators(p);
    m_searchPath.clear();
    for (const QString &p : searchPath)
        m_searchPath << QDir::fromNativeSeparators(p);
}

QString ScriptedProcesses::findProgram(const QStringList &names, const QStringList &folders)
{
    std::lock_guard lock(m_mutex);
    // Installed paths and search path entries both use '/' (see setInstalledPrograms), so an exact
    // string match is enough.
    for (const QString &name : names)
        for (const QString &dir : std::as_const(m_searchPath))
            for (const QString &file : fileNames(name))
                if (m_installed.contains(dir + QLatin1Char('/') + file))
                    return dir + QLatin1Char('/') + file;
    for (const QString &folder : folders) {
        // Each folder becomes an anchored wildcard that is matched against the whole parent
        // directory of each installed program.
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(
            QDir::fromNativeSeparators(folder), QRegularExpression::DefaultWildcardConversion));
        QString best;
        for (const QString &path : std::as_const(m_installed)) {
            const QFileInfo info(path);
            const bool named = std::any_of(names.begin(), names.end(), [&](const QString &name) {
                return fileNames(name).contains(info.fileName());
            });
            if (!named || !pattern.match(info.path()).hasMatch())
                continue;
            // Keeps the newest matching folder. Of /opt/libreoffice7.6/program/soffice and
            // /opt/libreoffice24.2/program/soffice, the second is kept.
            if (best.isEmpty() || newerFirst(info.path(), QFileInfo(best).path()))
                best = path;
        }
        if (!best.isEmpty())
            return best;
    }
    return QString();
}

ProcessResult runProcess(const QString &program, const QStringList &arguments, const QString &workingDir, int timeoutMs)
{
    return processes().run({program, arguments, workingDir, timeoutMs});
}

ProcessResult runStoppableProcess(const ProcessRequest &request, const KeepRunning &keepRunning)
{
    return processes().runStoppable(request, keepRunning);
}

bool startDetachedProcess(const QString &program, const QStringList &arguments)
{
    // The time limit is -1 because it does not apply to detached programs.
    return processes().startDetached({program, arguments, QString(), -1});
}

QString findProgram(const QStringList &names, const QStringList &folders)
{
    return processes().findProgram(names, folders);
}

QString findLibreOffice()
{
#if defined(_WIN32)
    QStringList folders;
    // Each variable that is set adds a LibreOffice pattern below it. The fixed paths after the
    // loop cover machines where the variables are not set, and removeDuplicates drops entries that
    // end up identical.
    for (const char *variable : {"ProgramFiles", "ProgramW6432", "ProgramFiles(x86)"}) {
        const QString root = qEnvironmentVariable(variable);
        if (!root.isEmpty())
            folders << root + QStringLiteral("/LibreOffice*/program");
    }
    folders << QStringLiteral("C:/Program Files/LibreOffice/program")
            << QStringLiteral("C:/Program Files (x86)/LibreOffice/program");
    folders.removeDuplicates();
#else
    const QStringList folders{QStringLiteral("/usr/bin"),
                              QStringLiteral("/usr/lib/libreoffice/program"),
                              QStringLiteral("/usr/lib64/libreoffice/program"),
                              QStringLiteral("/usr/local/bin"),
                              QStringLiteral("/opt/libreoffice*/program"),
                              QStringLiteral("/snap/bin"),
                              QStringLiteral("/Applications/LibreOffice.app/Contents/MacOS")};
#endif
    // In each pass "soffice" is tried before "libreoffice".
    return findProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")}, folders);
}

} // namespace vardof::platform
