/*
 * Checks the path helpers: splitting a path into folder and file, adding a trailing separator of
 * the kind the path already uses, opening stored backslash paths outside Windows, and resolving
 * the host and windows folders. Splitting works on either separator and on a drive colon, with the
 * folder part keeping its separator. The fixture saves and clears the two environment variables
 * before each test, then clears the overrides and puts the variables back after it. That lets each
 * test check the order override, then environment, then default, with no test seeing another's
 * state.
 */
#include "platform/HostPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vardof::platform;

namespace {

// One input path and the folder and file parts expected from it, as UTF-8 literals.
struct SplitCase
{
    const char *path;
    const char *dir;
    const char *file;
};

// gtest prints a parameter through this overload, so a failing case is named by its path instead
// of a raw dump of the struct.
void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << '"' << c.path << '"';
}

class SplitDirFileTest : public testing::TestWithParam<SplitCase>
{ };

TEST_P(SplitDirFileTest, splitsAtTheLastSeparator)
{
    const SplitCase &c = GetParam();
    const DirFile parts = splitDirFile(QString::fromUtf8(c.path));
    EXPECT_EQ(parts.dir, QString::fromUtf8(c.dir));
    EXPECT_EQ(parts.file, QString::fromUtf8(c.file));
    // The two single-part helpers must agree with splitDirFile: their results joined give back the
    // input, e.g. "a/b\\c.txt" is "a/b\\" plus "c.txt".
    EXPECT_EQ(extractFilePath(QString::fromUtf8(c.path)) + extractFileName(QString::fromUtf8(c.path)),
              QString::fromUtf8(c.path));
}

// Mixed separators split at whichever comes last; a path ending in a separator has an empty file
// part; the empty path gives two empty parts; in "server:/dati/db.fdb" the colon is not the split
// point because a slash follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitDirFileTest,
    testing::Values(SplitCase{"C:\\dati\\archivio.fdb", "C:\\dati\\", "archivio.fdb"},
                    SplitCase{"/home/u/archivio.fdb", "/home/u/", "archivio.fdb"},
                    SplitCase{"C:archivio.fdb", "C:", "archivio.fdb"}, SplitCase{"archivio.fdb", "", "archivio.fdb"},
                    SplitCase{"C:\\dati\\", "C:\\dati\\", ""}, SplitCase{"a/b\\c.txt", "a/b\\", "c.txt"},
                    SplitCase{"a\\b/c.txt", "a\\b/", "c.txt"},
                    SplitCase{"server:/dati/db.fdb", "server:/dati/", "db.fdb"}, SplitCase{"", "", ""}));

struct SeparatorCase
{
    const char *path;
    const char *expected;
};

void PrintTo(const SeparatorCase &c, std::ostream *os)
{
    *os << '"' << c.path << '"';
}

class EnsureTrailingSeparatorTest : public testing::TestWithParam<SeparatorCase>
{ };

// The separator added is one the path already contains, and a path that already ends with one is
// left alone.
TEST_P(EnsureTrailingSeparatorTest, addsTheKindThePathUses)
{
    EXPECT_EQ(ensureTrailingSeparator(QString::fromUtf8(GetParam().path)), QString::fromUtf8(GetParam().expected));
}

// With both kinds present, as in "C:\\dati/sub", a '/' is added; the empty string stays empty
// rather than becoming a lone separator.
INSTANTIATE_TEST_SUITE_P(Cases, EnsureTrailingSeparatorTest,
                         testing::Values(SeparatorCase{"C:\\dati", "C:\\dati\\"},
                                         SeparatorCase{"C:\\dati\\", "C:\\dati\\"},
                                         SeparatorCase{"/home/u", "/home/u/"}, SeparatorCase{"/home/u/", "/home/u/"},
                                         SeparatorCase{"C:\\dati/sub", "C:\\dati/sub/"}, SeparatorCase{"", ""}));

TEST(EnsureTrailingSeparator, bareNameGetsTheNativeSeparator)
{
    // A name with no separator gets QDir::separator(), so the expected result differs between
    // Windows and other systems.
    EXPECT_EQ(ensureTrailingSeparator(QStringLiteral("dati")), QStringLiteral("dati") + QDir::separator());
}

#ifndef Q_OS_WIN
TEST(ToNativeLocal, backslashesOpenLocalFiles)
{
    // Outside Windows every backslash becomes '/', whatever mix of separators the stored path has.
    EXPECT_EQ(toNativeLocal(QStringLiteral("dati\\sub/a.txt")), QStringLiteral("dati/sub/a.txt"));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    QFile f(dir.path() + QStringLiteral("/sub/a.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file was created with '/' separators; the same path stored with backslashes must still
    // be found after conversion.
    QString stored = dir.path() + QStringLiteral("\\sub\\a.txt");
    EXPECT_TRUE(QFileInfo::exists(toNativeLocal(stored)));
}
#endif

// Restores the overrides and environment the tests below change.
class HostPathsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // qgetenv gives a null array when the variable is unset, which restore() relies on later.
        m_hostEnv = qgetenv("VARDOF_HOST_DIR");
        m_windowsEnv = qgetenv("VARDOF_WINDOWS_DIR");
        qunsetenv("VARDOF_HOST_DIR");
        qunsetenv("VARDOF_WINDOWS_DIR");
    }
    void TearDown() override
    {
        // Overrides are cleared before the environment is restored.
        setHostDir({});
        setWindowsDir({});
        restore("VARDOF_HOST_DIR", m_hostEnv);
        restore("VARDOF_WINDOWS_DIR", m_windowsEnv);
    }
    static void restore(const char *name, const QByteArray &value)
    {
        // isNull tells an unset variable from one set to an empty value, so each is put back as it
        // was found.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QByteArray m_hostEnv;
    QByteArray m_windowsEnv;
    // A fresh folder per test, removed with the fixture; the overrides and variables point inside
    // it.
    QTemporaryDir m_temp;
};

TEST_F(HostPathsTest, hostDirIsTheExecutableFolderByDefault)
{
    const QString dir = hostDir();
    // Without override or variable, hostDir is the running executable's folder; the test binary is
    // looked for under both its plain and .exe names.
    EXPECT_TRUE(dir.endsWith(QDir::separator()));
    // This test binary is the host here.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("test_platform"))
                || QFileInfo::exists(dir + QStringLiteral("test_platform.exe")))
        << dir.toStdString();
}

TEST_F(HostPathsTest, environmentThenOverrideTakePrecedence)
{
    qputenv("VARDOF_HOST_DIR", QFile::encodeName(m_temp.path() + QStringLiteral("/lanciatore")));
    // The value from the variable comes back with native separators and a trailing one added; the
    // folder need not exist.
    EXPECT_EQ(hostDir(), QDir::toNativeSeparators(m_temp.path() + QStringLiteral("/lanciatore/")));
    setHostDir(m_temp.path() + QStringLiteral("/scelta"));
    EXPECT_EQ(hostDir(), QDir::toNativeSeparators(m_temp.path() + QStringLiteral("/scelta/")));
    setHostDir({});
    // Clearing the override with an empty string falls back to the variable, not to the default.
    EXPECT_EQ(hostDir(), QDir::toNativeSeparators(m_temp.path() + QStringLiteral("/lanciatore/")));
}

TEST_F(HostPathsTest, windowsDirOverrideIsCreated)
{
    // Two levels that do not exist yet: windowsDir must create "a" as well as "windows".
    const QString wanted = m_temp.path() + QStringLiteral("/a/windows");
    setWindowsDir(wanted);
    const QString dir = windowsDir();
    EXPECT_EQ(dir, QDir::toNativeSeparators(wanted + u'/'));
    EXPECT_TRUE(QFileInfo(dir).isDir());
}

#ifndef Q_OS_WIN
TEST_F(HostPathsTest, windowsDirComesFromTheEnvironmentOutsideWindows)
{
    const QString wanted = m_temp.path() + QStringLiteral("/dall_ambiente");
    qputenv("VARDOF_WINDOWS_DIR", QFile::encodeName(wanted));
    // Outside Windows native separators are '/', so the result is the variable's value plus '/',
    // and the folder is made.
    EXPECT_EQ(windowsDir(), wanted + u'/');
    EXPECT_TRUE(QFileInfo(wanted).isDir());
}

TEST_F(HostPathsTest, windowsDirFallsBackUnderTheHomeFolder)
{
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_temp.path()));
    const QString dir = windowsDir();
    // HOME is put back right after the call, before any expectation can fail and end the test.
    qputenv("HOME", home);
    // With no override and no variable the folder is HOME/.local/share/vardof/windows/, created on
    // demand.
    EXPECT_EQ(dir, m_temp.path() + QStringLiteral("/.local/share/vardof/windows/"));
    EXPECT_TRUE(QFileInfo(dir).isDir());
}
#endif

} // namespace
