#pragma once

// How a runner ends when it does not end well. A signal (SIGINT, SIGTERM,
// SIGHUP) or a failed variant stops it with nothing printed or written as a
// result: the children it started are stopped, its temporary folders are
// removed, and it exits 128 + the signal (1 for a failed variant).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vardof::bench {

// First thing in main(), before any thread exists: the signals are blocked
// in every thread and taken by one thread of ours, so that no handler ever
// interrupts the database engine in the middle of its work.
void stopOnSignals();

// Ends the run as failed: `why` on standard error, then as for a signal,
// exit status 1.
[[noreturn]] void failRun(const QString &why);

// A temporary folder removed at every exit of the runner: the ordinary one
// (its destructor), a failed variant and a signal.
class TempFolder
{
public:
    // In `parent` (the system's temporary folder when empty), named after
    // `name` and a random part.
    explicit TempFolder(const QString &name, const QString &parent = QString());
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Starts `program` in `process` with the signals back to their default in
// the child, the child stopped with the runner, and waits for it; false when
// it did not start or did not exit normally with status 0.
bool runChild(QProcess &process, const QString &program, const QStringList &arguments);

} // namespace vardof::bench
