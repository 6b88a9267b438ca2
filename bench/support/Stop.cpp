/*
 * Ends a runner on a stop signal or a failed measurement. stopOnSignals hands the signals to one
 * detached waiting thread. runChild and TempFolder record their children and folders in two lists
 * shared under g_mutex. stop terminates those children, removes those folders and exits at once.
 */
#include "support/Stop.h"

#include <QDir>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace vardof::bench {

namespace {

std::mutex g_mutex;
std::vector<QString> g_folders;
std::vector<qint64> g_children;

sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Children first (they may still write in the folders), then the folders.
[[noreturn]] void stop(int status)
{
    std::fflush(stderr);
    const std::lock_guard lock(g_mutex);
    for (const qint64 pid : g_children)
        ::kill(pid_t(pid), SIGTERM);
    for (const qint64 pid : g_children) {
        // A child ends within a moment of its own signal; one that does not
        // after five seconds is killed.
        for (int i = 0; i < 500; ++i) {
            // A nonzero result, the child reaped or no longer one to wait for, ends the wait for
            // that child.
            if (::waitpid(pid_t(pid), nullptr, WNOHANG) != 0)
                break;
            const timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
            // 500 waits of 10 ms make the five seconds; the SIGKILL comes on the last one and is
            // not waited for.
            if (i == 499)
                ::kill(pid_t(pid), SIGKILL);
        }
    }
    for (const QString &folder : g_folders)
        QDir(folder).removeRecursively();
    // _Exit runs no destructors or atexit handlers, which is why standard error is flushed at the
    // start.
    std::_Exit(status);
}

} // namespace

void stopOnSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const sigset_t set = stopSet();
        // Threads started after this inherit the blocked mask, so the three signals reach only the
        // sigwait of the thread below.
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            int sig = 0;
            while (sigwait(&set, &sig) != 0) { }
            std::fprintf(stderr, "interrotto dal segnale %d: nessun risultato\n", sig);
            // The exit status is 128 plus the signal number, e.g. 130 for SIGINT (2).
            stop(128 + sig);
        }).detach();
    });
}

void failRun(const QString &why)
{
    std::fprintf(stderr, "%s\nmisura fallita: nessun risultato\n", qPrintable(why));
    stop(1);
}

TempFolder::TempFolder(const QString &name, const QString &parent)
    : m_dir((parent.isEmpty() ? QDir::tempPath() : parent) + QLatin1Char('/') + name + QStringLiteral("-XXXXXX"))
{
    if (m_dir.isValid()) {
        const std::lock_guard lock(g_mutex);
        g_folders.push_back(m_dir.path());
    }
}

TempFolder::~TempFolder()
{
    const std::lock_guard lock(g_mutex);
    // The path leaves the shared list here, before the QTemporaryDir member's own destructor
    // deletes the folder.
    std::erase(g_folders, m_dir.path());
}

bool runChild(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.setChildProcessModifier([] {
        const sigset_t set = stopSet();
        // The child would otherwise inherit the blocked mask from the runner; PR_SET_PDEATHSIG
        // sends it SIGTERM when its parent goes.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return false;
    const qint64 pid = process.processId();
    {
        const std::lock_guard lock(g_mutex);
        g_children.push_back(pid);
    }
    process.waitForFinished(-1);
    {
        const std::lock_guard lock(g_mutex);
        std::erase(g_children, pid);
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace vardof::bench
