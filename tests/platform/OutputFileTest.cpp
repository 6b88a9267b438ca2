/*
 * Checks OutputFile, which keeps the target's old bytes until commit and replaces them only then,
 * leaving the target untouched after an abort, a destroyed uncommitted object or any failure.
 * Tests cover writes cut at any buffer size, text in the Windows code page, errors at open with
 * the system's reason, and failures forced by FileSizeLimit, a per-file size limit skipped where
 * the system has none. entries() checks that nothing else is left in the folder afterwards. The
 * file also covers heldByAnotherProgram, using a lock file beside the target or a child process
 * holding a lock, and WorkFolder's removal of folders left by killed runs.
 */
#include "platform/OutputFile.h"

#include "FileSizeLimit.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

using namespace vardof::platform;
using vardof::test::FileSizeLimit;

namespace {

class OutputFileTest : public testing::Test
{
protected:
    QString target() const { return m_dir.filePath(QStringLiteral("uscita.txt")); }
    void put(const QString &path, const QByteArray &bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // "<assente>" marks a missing file so it is never confused with an empty one.
    QByteArray bytes(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
    }
    // Nothing but what the test put there: no temporary file left behind.
    QStringList entries() const
    {
        // Hidden and System are included so dot-named leftovers are listed too.
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
};

TEST_F(OutputFileTest, committedBytesReplaceTheTargetExactly)
{
    // The old content is longer than the new, so commit must not leave its tail behind.
    put(target(), "contenuto precedente, più lungo del nuovo\r\n");
    OutputFile file(target());
    ASSERT_TRUE(file.open());
    EXPECT_TRUE(file.write(QByteArray("riga 1\r\n")));
    EXPECT_TRUE(file.write(std::string_view("riga 2 senza fine")));
    // Until the commit the target holds what it held.
    EXPECT_EQ(bytes(target()), "contenuto precedente, più lungo del nuovo\r\n");
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_TRUE(file.committed());
    EXPECT_EQ(bytes(target()), "riga 1\r\nriga 2 senza fine");
    // 25 is the 8 bytes of "riga 1\r\n" plus the 17 of "riga 2 senza fine".
    EXPECT_EQ(file.bytesWritten(), 25);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("uscita.txt")});
}

TEST_F(OutputFileTest, newTargetAppearsOnlyAtCommit)
{
    OutputFile file(target());
    ASSERT_TRUE(file.open());
    file.write(QByteArray("x"));
    EXPECT_FALSE(QFileInfo::exists(target()));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(bytes(target()), "x");
}

TEST_F(OutputFileTest, emptyContentGivesAnEmptyFile)
{
    put(target(), "vecchio");
    // Committing no bytes empties the old file instead of leaving it as it was.
    ASSERT_TRUE(OutputFile::writeAll(target(), QByteArray()));
    EXPECT_EQ(bytes(target()), QByteArray());
}

// However the writes are cut against the buffer, the bytes arrive in order.
class OutputFileBuffer : public OutputFileTest, public testing::WithParamInterface<int>
{ };
TEST_P(OutputFileBuffer, keepsTheOrderOfEveryByte)
{
    QByteArray expected;
    OutputFile file(target(), GetParam());
    ASSERT_TRUE(file.open());
    for (int i = 0; i < 300; ++i) {
        // Pieces of 0 to 36 repeated letters plus the index give uneven lengths that straddle
        // every buffer boundary; the whole output is a few kilobytes.
        const QByteArray piece = QByteArray(i % 37, char('a' + i % 26)) + QByteArray::number(i);
        expected += piece;
        ASSERT_TRUE(file.write(piece));
    }
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(bytes(target()), expected);
}
// Buffers of 1 and 7 bytes cut almost every write; 1 << 16 is larger than the whole output.
INSTANTIATE_TEST_SUITE_P(Sizes, OutputFileBuffer, testing::Values(1, 7, 64, 1 << 16));

TEST_F(OutputFileTest, abandonedFileLeavesTheTargetAndNoTemporary)
{
    put(target(), "vecchio");
    {
        OutputFile file(target());
        ASSERT_TRUE(file.open());
        file.write(QByteArray(200000, 'n'));
        // Destroyed without commit.
    }
    EXPECT_EQ(bytes(target()), "vecchio");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("uscita.txt")});

    OutputFile file(target());
    ASSERT_TRUE(file.open());
    file.write(QByteArray(200000, 'n'));
    file.abort();
    // After abort() commit returns false and changes nothing.
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(bytes(target()), "vecchio");
    EXPECT_EQ(entries(), QStringList{QStringLiteral("uscita.txt")});
}

TEST_F(OutputFileTest, textIsWrittenInTheWindowsCodePage)
{
    OutputFile file(target());
    ASSERT_TRUE(file.open());
    file.writeText(QStringLiteral("Caffè €\r\n"));
    // Text is encoded in the Windows code page, and "Caffè €" fits it fully.
    EXPECT_FALSE(file.hadUnencodable());
    file.writeText(QStringLiteral("Ω"));
    // A character the code page lacks sets hadUnencodable and is written as '?'.
    EXPECT_TRUE(file.hadUnencodable());
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(bytes(target()), "Caff\xe8 \x80\r\n?");
}

TEST_F(OutputFileTest, targetsThatCannotBeWrittenFailAtOpenWithTheReason)
{
    OutputFile missingFolder(m_dir.filePath(QStringLiteral("manca/uscita.txt")));
    // A missing folder makes open fail at once, with the system's reason in errorString.
    EXPECT_FALSE(missingFolder.open());
    EXPECT_TRUE(missingFolder.failed());
    EXPECT_FALSE(missingFolder.errorString().isEmpty());
    // Once open has failed, write and commit refuse as well.
    EXPECT_FALSE(missingFolder.write(QByteArray("x")));
    EXPECT_FALSE(missingFolder.commit());
    // errorMessage puts the path and errorString into a fixed Italian sentence.
    EXPECT_EQ(missingFolder.errorMessage(),
              QStringLiteral("Impossibile scrivere il file \"%1\": %2")
                  .arg(m_dir.filePath(QStringLiteral("manca/uscita.txt")), missingFolder.errorString()));

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("cartella")));
    OutputFile folder(m_dir.filePath(QStringLiteral("cartella")));
    // A folder as target also fails at open, and the folder itself is left in place.
    EXPECT_FALSE(folder.open());
    EXPECT_FALSE(folder.errorString().isEmpty());
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("cartella"))).isDir());
}

TEST_F(OutputFileTest, windowsSeparatorsReachTheSameFile)
{
#ifndef Q_OS_WIN
    // Outside Windows a backslash separator reaches the same file as target().
    const QString path = m_dir.path() + QStringLiteral("\\uscita.txt");
    ASSERT_TRUE(OutputFile::writeAll(path, "x"));
    EXPECT_EQ(bytes(target()), "x");
#endif
}

// A write the system refuses half way (the disk is full): the target keeps
// what it held, no temporary file stays, and the reason is the system's.
struct RefusedCase
{
    const char *name;
    bool targetExisted;
    int bufferSize; // small: the failure comes from write(); large: from commit()
    // Bytes per write; each case makes at most 200 writes.
    int writeSize;
};
void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class OutputFileRefused : public OutputFileTest, public testing::WithParamInterface<RefusedCase>
{ };
TEST_P(OutputFileRefused, keepsTheTargetAndGivesTheSystemsReason)
{
    const RefusedCase &c = GetParam();
    if (c.targetExisted)
        put(target(), "vecchio contenuto\r\n");
    const QStringList before = entries();

    bool writeOk = true;
    bool commitOk = true;
    QString reason;
    {
        // The limit is 64 KiB per file while this object lives.
        FileSizeLimit limit(64 * 1024);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit on this system";
        OutputFile file(target(), c.bufferSize);
        ASSERT_TRUE(file.open());
        // The loop stops at the first refused write.
        for (int i = 0; i < 200 && writeOk; ++i)
            writeOk = file.write(QByteArray(c.writeSize, 'x'));
        // commit is called even after a refused write, and must fail too.
        commitOk = file.commit();
        EXPECT_TRUE(file.failed());
        reason = file.errorString();
        EXPECT_EQ(file.errorMessage(),
                  QStringLiteral("Impossibile scrivere il file \"%1\": %2").arg(target(), FileSizeLimit::reason()));
        // Once failed, nothing more goes through.
        EXPECT_FALSE(file.write(QByteArray("y")));
    }
    EXPECT_FALSE(commitOk);
    // Writes pass only when all 200 fit the buffer: 4096 < 200 × 1000, so a write fails; 1 << 20 =
    // 1048576 > 200000, so only commit fails; in oneLargeWrite each 100000-byte write is over the
    // limit, so the first one fails.
    EXPECT_EQ(writeOk, c.bufferSize > 200 * c.writeSize);
    EXPECT_EQ(reason, FileSizeLimit::reason());
    EXPECT_EQ(bytes(target()), c.targetExisted ? QByteArray("vecchio contenuto\r\n") : QByteArray("<assente>"));
    // entries() before already held the target when it existed, so equality means no leftover
    // file.
    EXPECT_EQ(entries(), before);
}
INSTANTIATE_TEST_SUITE_P(Cases, OutputFileRefused,
                         testing::Values(RefusedCase{"existingTargetFailingWrite", true, 4096, 1000},
                                         RefusedCase{"newTargetFailingWrite", false, 4096, 1000},
                                         RefusedCase{"existingTargetFailingCommit", true, 1 << 20, 1000},
                                         RefusedCase{"oneLargeWrite", true, 16, 100000}));

TEST_F(OutputFileTest, fileWithinTheLimitIsWrittenWhole)
{
    FileSizeLimit limit(64 * 1024);
    if (!limit.active())
        GTEST_SKIP() << "no file size limit on this system";
    // Exactly 64 KiB is still within the limit and is written whole.
    EXPECT_TRUE(OutputFile::writeAll(target(), QByteArray(64 * 1024, 'x')));
    EXPECT_EQ(bytes(target()).size(), 64 * 1024);
}

TEST_F(OutputFileTest, writeAllReportsTheReason)
{
    QString reason;
    // The optional third argument receives the reason writeAll failed.
    EXPECT_FALSE(OutputFile::writeAll(m_dir.filePath(QStringLiteral("manca/x.txt")), "x", &reason));
    EXPECT_FALSE(reason.isEmpty());
}

#ifdef Q_OS_UNIX
// Another process with `path` under a lock until the object goes: a write
// lock (an office program editing the file) or an exclusive flock() (what
// flock(1) and many programs take).
class ScritturaAltrui
{
public:
    enum Blocco { Scrittura, FlockEsclusivo };
    // Forks a child that opens the file, takes the lock and reports 'k' or 'x' over one pipe, then
    // waits on a second pipe until the destructor closes the parent's end.
    explicit ScritturaAltrui(const QString &path, Blocco blocco = Scrittura)
    {
        int pronto[2];
        if (::pipe(pronto) != 0 || ::pipe(m_fine) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR);
            struct flock l = {};
            l.l_type = F_WRLCK;
            l.l_whence = SEEK_SET;
            const bool preso =
                blocco == Scrittura ? ::fcntl(fd, F_SETLK, &l) == 0 : ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            const char esito = fd >= 0 && preso ? 'k' : 'x';
            (void)!::write(pronto[1], &esito, 1);
            char c;
            ::close(m_fine[1]);
            (void)!::read(m_fine[0], &c, 1); // until the parent closes its end
            ::_exit(0);
        }
        ::close(pronto[1]);
        ::close(m_fine[0]);
        char esito = 0;
        // If fork failed no one writes the report and both of its write ends are closed, so read
        // returns 0 and bloccato() is false.
        m_bloccato = ::read(pronto[0], &esito, 1) == 1 && esito == 'k';
        ::close(pronto[0]);
    }
    ~ScritturaAltrui()
    {
        // Closing the pipe lets the child exit; waitpid waits for it, so its lock is gone before
        // the next check.
        if (m_pid > 0) {
            ::close(m_fine[1]);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool bloccato() const { return m_bloccato; }

private:
    pid_t m_pid = -1;
    // Pipe that keeps the child alive; -1 until the pipe is made.
    int m_fine[2] = {-1, -1};
    bool m_bloccato = false;
};
#endif

TEST_F(OutputFileTest, aFileAnotherProgramHoldsIsToldApart)
{
    const QString file = target();
    // A missing file, a free file and a folder are all not held.
    EXPECT_FALSE(heldByAnotherProgram(file)) << "a file that does not exist";
    put(file, "dati");
    EXPECT_FALSE(heldByAnotherProgram(file));
    EXPECT_FALSE(heldByAnotherProgram(m_dir.path())) << "a folder";
    {
        // LibreOffice's lock file beside the document it has open.
        put(m_dir.filePath(QStringLiteral(".~lock.uscita.txt#")), "x");
        EXPECT_TRUE(heldByAnotherProgram(file));
        QFile::remove(m_dir.filePath(QStringLiteral(".~lock.uscita.txt#")));
    }
#ifdef Q_OS_UNIX
    // Each kind of lock is taken in turn by a new child process.
    for (const ScritturaAltrui::Blocco blocco : {ScritturaAltrui::Scrittura, ScritturaAltrui::FlockEsclusivo}) {
        {
            ScritturaAltrui altro(file, blocco);
            ASSERT_TRUE(altro.bloccato());
            EXPECT_TRUE(heldByAnotherProgram(file)) << blocco;
        }
        // The object is gone, its child has exited and the lock with it.
        EXPECT_FALSE(heldByAnotherProgram(file)) << "the lock went with the program: " << blocco;
    }
#endif
}

#ifdef Q_OS_UNIX
// The work folders of a killed run go at the next one; a folder a living
// run holds, and folders that are not ours, stay.
TEST_F(OutputFileTest, workFoldersOfAKilledRunGoAtTheNextOne)
{
    // Only folders whose names start with this prefix are ours to clean up.
    const QString prefisso = QStringLiteral(".vardof-prova-");
    // A run killed while it worked: its folder and its lock stay behind.
    const QString abbandonata = m_dir.filePath(prefisso + QStringLiteral("ucciso"));
    ASSERT_TRUE(QDir().mkpath(abbandonata));
    put(abbandonata + QStringLiteral("/export.csv"), "mezzo file");
    const pid_t figlio = ::fork();
    if (figlio == 0) {
        // The child takes a QLockFile and leaves through _exit, so no unlock runs and the lock
        // file stays behind with the PID of a process that no longer exists.
        QLockFile lock(abbandonata + QStringLiteral("/.in-uso"));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int stato = 0;
    ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
    ASSERT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0);
    // The lock file left behind is what marks the folder as belonging to a dead run.
    ASSERT_TRUE(QFileInfo::exists(abbandonata + QStringLiteral("/.in-uso")));
    // A dotted folder without our prefix, which must survive.
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral(".altro-programma-XYZ"))));

    // Building a WorkFolder removes the dead run's folder, since its lock belongs to a process
    // that is gone.
    WorkFolder viva(m_dir.path(), prefisso);
    ASSERT_TRUE(viva.isValid()) << viva.errorString().toStdString();
    EXPECT_FALSE(QFileInfo::exists(abbandonata));
    {
        // A second WorkFolder under the same prefix must leave alone the one whose process is
        // alive.
        WorkFolder seconda(m_dir.path(), prefisso);
        ASSERT_TRUE(seconda.isValid());
        EXPECT_TRUE(QFileInfo::exists(viva.path())) << "a living run's folder was taken";
        EXPECT_TRUE(QFileInfo::exists(seconda.path()));
    }
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral(".altro-programma-XYZ"))));
    const QString percorso = viva.path();
    // Each WorkFolder's own folder starts with the prefix, so a later run can find it if this one
    // is killed.
    EXPECT_TRUE(QFileInfo(percorso).fileName().startsWith(prefisso));
}
#endif

} // namespace
