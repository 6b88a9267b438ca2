#include "platform/OutputFile.h"

#include "core/Cp1252.h"
#include "platform/HostPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QTemporaryDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif
#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace vardof::platform {

QString outputFileError(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(path, reason);
}

OutputFile::OutputFile(const QString &target, qsizetype bufferSize)
    : m_target(target)
    , m_bufferSize(std::max<qsizetype>(bufferSize, 1))
{
}

OutputFile::~OutputFile()
{
    abort();
}

bool OutputFile::isOpen() const
{
    return m_file && m_file->isOpen();
}

void OutputFile::fail(const QString &reason)
{
    if (m_failed)
        return;
    m_failed = true;
    // Qt leaves the reason empty for a few failures it detects itself.
    m_error = reason.isEmpty() ? QStringLiteral("errore sconosciuto") : reason;
}

QString OutputFile::errorMessage() const
{
    return outputFileError(m_target, m_error);
}

bool OutputFile::open()
{
    abort();
    m_failed = false;
    m_committed = false;
    m_error.clear();
    m_written = 0;
    m_unencodable = false;
    m_buffer.clear();

    // QSaveFile holds the temporary file (unnamed where the system allows it)
    // and the replacing rename, which Windows cannot do with a plain rename.
    m_file = std::make_unique<QSaveFile>(toNativeLocal(m_target));
    // Unbuffered: a failing write must report its own reason at once; the
    // buffering is ours.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        fail(m_file->errorString());
        m_file.reset();
        return false;
    }
    m_buffer.reserve(m_bufferSize);
    return true;
}

bool OutputFile::writeThrough(const char *data, qsizetype size)
{
    // A short write is not yet an error: the next call tells why it stopped.
    while (size > 0) {
        const qint64 n = m_file->write(data, size);
        if (n <= 0) {
            fail(m_file->errorString());
            return false;
        }
        data += n;
        size -= qsizetype(n);
        m_written += n;
    }
    return true;
}

bool OutputFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return true;
    const bool ok = writeThrough(m_buffer.constData(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

bool OutputFile::write(const char *data, qsizetype size)
{
    if (m_failed || !isOpen())
        return false;
    if (size <= 0)
        return true;
    if (m_buffer.size() + size <= m_bufferSize) {
        m_buffer.append(data, size);
        return true;
    }
    if (!flushBuffer())
        return false;
    if (size >= m_bufferSize)
        return writeThrough(data, size);
    m_buffer.append(data, size);
    return true;
}

bool OutputFile::writeText(const QString &text)
{
    if (m_failed || !isOpen())
        return false;
    bool lossy = false;
    core::appendCp1252(text, m_buffer, &lossy);
    m_unencodable = m_unencodable || lossy;
    if (m_buffer.size() >= m_bufferSize)
        return flushBuffer();
    return true;
}

bool OutputFile::commit()
{
    if (m_failed || !isOpen()) {
        if (!m_failed)
            fail(QStringLiteral("il file non è aperto"));
        abort();
        return false;
    }
    if (!flushBuffer()) {
        abort();
        return false;
    }
#ifdef Q_OS_UNIX
    // Some file systems (network ones above all) report a full disk only
    // when the data is forced out; QSaveFile would sync too but ignores the
    // outcome.
    const int fd = m_file->handle();
    if (fd >= 0 && ::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
        fail(QString::fromLocal8Bit(std::strerror(errno)));
        abort();
        return false;
    }
#endif
    if (!m_file->commit()) {
        fail(m_file->errorString());
        m_file.reset();
        return false;
    }
    m_file.reset();
    m_committed = true;
    return true;
}

void OutputFile::abort()
{
    m_buffer.clear();
    if (m_file) {
        // Never committed: QSaveFile removes the temporary file.
        m_file->cancelWriting();
        m_file.reset();
    }
}

bool OutputFile::writeAll(const QString &target, const QByteArray &bytes, QString *errorString)
{
    OutputFile file(target);
    const bool ok = file.open() && file.write(bytes) && file.commit();
    if (!ok && errorString)
        *errorString = file.errorString();
    return ok;
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(toNativeLocal(a));
    const QFileInfo fb(toNativeLocal(b));
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath())
               .compare(QDir::cleanPath(fb.absoluteFilePath()),
#ifdef Q_OS_WIN
                        Qt::CaseInsensitive
#else
                        Qt::CaseSensitive
#endif
                        )
           == 0;
}

bool heldByAnotherProgram(const QString &path)
{
    const QFileInfo info(toNativeLocal(path));
    if (!info.exists() || info.isDir())
        return false;
    if (QFileInfo::exists(info.absolutePath() + QStringLiteral("/.~lock.") + info.fileName() + QLatin1Char('#')))
        return true;
#ifdef Q_OS_WIN
    // Opened without sharing: refused while any other program has it open
    // in a way that does not share it with writers.
    const std::wstring native = QDir::toNativeSeparators(info.absoluteFilePath()).toStdWString();
    HANDLE h = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(h);
    return false;
#else
    QFile f(info.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return true;
#ifdef Q_OS_UNIX
    // A write lock over the file (an office program editing it) shows as a
    // conflicting lock for a reader.
    struct flock probe = {};
    probe.l_type = F_RDLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    if (::fcntl(f.handle(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return true;
    // An exclusive flock() (what flock(1) and many programs take to keep a
    // file for themselves) is another kind of lock, unseen by F_GETLK: a
    // shared one that cannot be had shows it, and is let go at once.
    if (::flock(f.handle(), LOCK_SH | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    ::flock(f.handle(), LOCK_UN);
#endif
    return false;
#endif
}

struct WorkFolder::Data
{
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QLockFile> lock;
    QString error;
};

namespace {

constexpr const char *kWorkLock = ".in-uso";

// Folders of ours that nobody holds: a killed run's leftovers.
void removeAbandoned(const QString &folder, const QString &prefix)
{
    const QFileInfoList found =
        QDir(folder).entryInfoList({prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : found) {
        QLockFile lock(fi.absoluteFilePath() + QLatin1Char('/') + QLatin1String(kWorkLock));
        // A folder without its lock yet may be one being made right now.
        if (!QFileInfo::exists(lock.fileName()) && fi.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
            continue;
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            lock.unlock();
            QDir(fi.absoluteFilePath()).removeRecursively();
        }
    }
}

} // namespace

WorkFolder::WorkFolder(const QString &folder, const QString &prefix) : d(std::make_unique<Data>())
{
    removeAbandoned(folder, prefix);
    d->dir = std::make_unique<QTemporaryDir>(folder + QLatin1Char('/') + prefix + QStringLiteral("XXXXXX"));
    if (!d->dir->isValid()) {
        d->error = d->dir->errorString();
        return;
    }
    d->lock = std::make_unique<QLockFile>(d->dir->filePath(QLatin1String(kWorkLock)));
    d->lock->setStaleLockTime(0);
    if (!d->lock->tryLock(0))
        d->error = QStringLiteral("cartella di lavoro non utilizzabile");
}

WorkFolder::~WorkFolder()
{
    if (d->lock)
        d->lock->unlock();
}

bool WorkFolder::isValid() const
{
    return d->dir->isValid() && d->error.isEmpty();
}

QString WorkFolder::errorString() const
{
    return d->error;
}

QString WorkFolder::path() const
{
    return d->dir->path();
}

QString WorkFolder::filePath(const QString &name) const
{
    return d->dir->filePath(name);
}

} // namespace vardof::platform
