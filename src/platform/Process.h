#pragma once

// Child programs (backup tools, converters) run to completion with their
// output captured, and programs started to go on on their own (the user's
// spreadsheet program over an exported file).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>

namespace vardof::platform {

struct ProcessRequest
{
    QString program;
    QStringList arguments;
    QString workingDir;    // empty: the current one
    int timeoutMs = 60000; // negative: no limit

    bool operator==(const ProcessRequest &) const = default;
};

struct ProcessResult
{
    bool started = false;     // false: the program could not be run at all
    bool timedOut = false;    // killed after timeoutMs
    bool interrupted = false; // killed because the caller asked to stop
    bool crashed = false;
    int exitCode = -1;
    QByteArray standardOutput; // bytes as the program wrote them
    QByteArray standardError;
    QString errorString; // why it failed, when it did

    bool succeeded() const { return started && !timedOut && !interrupted && !crashed && exitCode == 0; }
};

// Asked about every 100 ms while a stoppable program runs; false stops it.
using KeepRunning = std::function<bool()>;

class IProcesses
{
public:
    virtual ~IProcesses() = default;
    virtual ProcessResult run(const ProcessRequest &request) = 0;
    // A program that may run long or hang (a converter): `keepRunning` is
    // asked while it runs. On a time-out or a stop the program is killed
    // together with every process it started (a launcher may hand the work
    // to a child that would otherwise go on writing), and this returns only
    // once they are gone. By default: asked once, before the plain run.
    virtual ProcessResult runStoppable(const ProcessRequest &request, const KeepRunning &keepRunning);
    // Started and left running, not waited for (it outlives us); false when
    // it could not be started. The time limit does not apply.
    virtual bool startDetached(const ProcessRequest &request) = 0;
    // Where a program is installed: the first of `names` on the search path
    // (PATH), else the first of them in the first of `folders` that holds
    // one. A folder's last parts may be patterns ("/opt/libreoffice*/program",
    // the newest version first). On Windows ".exe" is tried after each name.
    // Empty when none is found. By default the machine is looked at.
    virtual QString findProgram(const QStringList &names, const QStringList &folders);
};

class QtProcesses : public IProcesses
{
public:
    ProcessResult run(const ProcessRequest &request) override;
    ProcessResult runStoppable(const ProcessRequest &request, const KeepRunning &keepRunning) override;
    bool startDetached(const ProcessRequest &request) override;
};

// Returns queued results (or a successful empty one) and records requests;
// detached starts are recorded apart and succeed. Its machine has no
// program installed until given some: findProgram() looks among the
// programs given (full paths) with the search path given.
class ScriptedProcesses : public IProcesses
{
public:
    void queueResult(ProcessResult result);
    QList<ProcessRequest> requests() const;
    QList<ProcessRequest> detachedRequests() const;
    ProcessResult run(const ProcessRequest &request) override;
    bool startDetached(const ProcessRequest &request) override;
    void setInstalledPrograms(const QStringList &paths, const QStringList &searchPath = {});
    QString findProgram(const QStringList &names, const QStringList &folders) override;

private:
    mutable std::mutex m_mutex;
    std::deque<ProcessResult> m_results;
    QList<ProcessRequest> m_requests;
    QList<ProcessRequest> m_detached;
    QStringList m_installed;
    QStringList m_searchPath;
};

// Through the installed IProcesses (see Services.h).
ProcessResult runProcess(const QString &program, const QStringList &arguments, const QString &workingDir = QString(),
                         int timeoutMs = 60000);
ProcessResult runStoppableProcess(const ProcessRequest &request, const KeepRunning &keepRunning);
bool startDetachedProcess(const QString &program, const QStringList &arguments);
QString findProgram(const QStringList &names, const QStringList &folders);

// LibreOffice's soffice on this machine: on the search path (as soffice or
// libreoffice), else in the folders it installs into (/usr/lib/libreoffice/
// program, /opt/libreoffice*/program, ...; on Windows below the Program
// Files folders). The full path, empty when it is not installed.
QString findLibreOffice();

} // namespace vardof::platform
