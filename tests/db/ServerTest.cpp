// Against the private server the test command starts: two connections as
// two users of the same database file.

#include "db/Error.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <QDir>
#include <QFile>

using namespace vardof::db;
using namespace vardof::test;

namespace {

// Each test runs on a fresh file created through the server by m_first, which also creates and
// commits table T before m_second attaches, so both connections start from the same committed
// schema.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (serverPrefix().isEmpty())
            GTEST_SKIP() << "no private server (VARDOF_TEST_FB_PORT unset)";
        // The name carries the run's random seed, which is the same for every test of one run, so
        // each test reuses the same file name and any stale copy is removed first.
        m_file =
            QDir(serverDir())
                .filePath(QStringLiteral("server_test_%1.fdb").arg(::testing::UnitTest::GetInstance()->random_seed()));
        QFile::remove(m_file);
        // Prefixing the server's address turns the path into a server name, so both attachments
        // reach the file through the server.
        m_name = serverPrefix() + m_file;
        m_first.create(m_name, params() << QStringLiteral("PAGE_SIZE 4096"));
        Transaction t(m_first);
        executeSql(t, QStringLiteral("CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY)"));
        t.commit();
        m_second.connect(m_name, params());
    }
    void TearDown() override
    {
        m_second.disconnect();
        // m_first is checked because SetUp may have stopped before creating it; m_second is
        // disconnected first so the drop has no other user attached.
        if (m_first.isConnected())
            m_first.dropDatabase();
    }
    static QStringList params() { return loginParams(QStringLiteral("SYSDBA"), serverPassword()); }

    QString m_file, m_name;
    Attachment m_first, m_second;
};

TEST_F(ServerTest, secondUserSeesCommittedRowsAndGetsTheConflictAtOnce)
{
    const QStringList nowait{QStringLiteral("isc_tpb_concurrency"), QStringLiteral("isc_tpb_nowait")};
    Transaction a(m_first, nowait);
    executeSql(a, QStringLiteral("INSERT INTO T VALUES (1)"));
    // commitRetaining makes row 1 visible to b while a keeps running, ready to take the row's lock
    // next.
    a.commitRetaining();

    Transaction b(m_second, nowait);
    EXPECT_EQ(queryValue(b, QStringLiteral("SELECT COUNT(*) FROM T")), Value(qint64(1)));

    // UPDATE A = A changes no value but still locks row 1 for a, so b's identical update under
    // nowait fails at once instead of waiting.
    executeSql(a, QStringLiteral("UPDATE T SET A = A WHERE A = 1"));
    try {
        executeSql(b, QStringLiteral("UPDATE T SET A = A WHERE A = 1"));
        FAIL() << "no conflict";
    } catch (const Error &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
    a.rollback();
    b.rollback();
    // a and b have both rolled back, releasing the lock, so a new transaction on m_second updates
    // the row without conflict.
    Transaction c(m_second, nowait);
    EXPECT_NO_THROW(executeSql(c, QStringLiteral("UPDATE T SET A = A WHERE A = 1")));
}

TEST_F(ServerTest, wrongPasswordIsRefusedWithTheServerMessage)
{
    Attachment a;
    try {
        a.connect(m_name, loginParams(QStringLiteral("SYSDBA"), QStringLiteral("sbagliata")));
        FAIL() << "connected";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("password"))) << e.message().toStdString();
    }
}

} // namespace
