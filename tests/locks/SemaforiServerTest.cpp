// Against the private server: two connections as two users, and a second
// process that dies while holding a situation.

#include "locks/Semafori.h"
#include "support/DbHelpers.h"
#include "support/FbFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

using namespace vardof;
using namespace vardof::locks;
using namespace vardof::test;

namespace {

// Each test gets a new database on the private server. Its file is named by process id and test
// name, so parallel runs and reruns of other tests never share a file.
class ServerSemaforiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (serverPrefix().isEmpty())
            GTEST_SKIP() << "no private server (VARDOF_TEST_FB_PORT unset)";
        m_file = QDir(serverDir())
                     .filePath(QStringLiteral("semafori_%1_%2.fdb")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes a file left behind by an earlier run of the same test before creating it.
        QFile::remove(m_file);
        m_name = serverPrefix() + m_file;
        // m_first creates the database and seeds one row; m_second then attaches to it as the
        // second user.
        m_first.create(m_name, params() << QStringLiteral("PAGE_SIZE 4096"));
        execOn(m_first, "CREATE TABLE STOQUER (CODICE INTEGER NOT NULL PRIMARY KEY, TITOLO VARCHAR(40))");
        execOn(m_first, "INSERT INTO STOQUER VALUES (7, 'sette')");
        m_second.connect(m_name, params());
    }
    void TearDown() override
    {
        // The second connection is closed before the creator drops the database.
        m_second.disconnect();
        if (m_first.isConnected())
            m_first.dropDatabase();
    }
    static QStringList params() { return db::loginParams(QStringLiteral("SYSDBA"), serverPassword()); }

    QString m_file, m_name;
    db::Attachment m_first, m_second;
};

TEST_F(ServerSemaforiTest, recordLockerRefusesTheSecondUserUntilRelease)
{
    // Both transactions are no-wait, so the second lock attempt is refused at once instead of
    // blocking.
    auto t1 = TransazioneNoWait(m_first);
    auto t2 = TransazioneNoWait(m_second);
    TDBRecordLocker l1, l2;
    for (auto *p : {&l1, &l2}) {
        p->NomeTabella = "STOQUER";
        p->CampiChiave = QStringList{"CODICE"};
    }
    l1.ImpostaTransazione(m_first, *t1);
    l2.ImpostaTransazione(m_second, *t2);
    l1.ParametroChiave("CODICE", db::Value(qint64(7)));
    l2.ParametroChiave("CODICE", db::Value(qint64(7)));
    ASSERT_EQ(l1.BloccaRecord(), TDBRecordLocker::RecordBloccato);
    EXPECT_EQ(l2.BloccaRecord(), TDBRecordLocker::RecordRifiutato);

    // Both transactions end. l2 then retries on its restarted transaction and gets the row.
    t1->rollback();
    t2->rollback();
    t2->start();
    EXPECT_EQ(l2.BloccaRecord(), TDBRecordLocker::RecordBloccato);
}

TEST_F(ServerSemaforiTest, situationIsExclusiveAndTheLogSaysWhoAndWhen)
{
    TSemaforiSituazioni a(1, m_first), b(2, m_second);
    QString m;
    ASSERT_TRUE(a.VerificaStrutture(m)) << m.toStdString();
    ASSERT_TRUE(a.OccupaSituazione("QUERY_SUCC_0001", "QUERY_SUCC_0001"));
    EXPECT_FALSE(b.OccupaSituazione("QUERY_SUCC_0001", "QUERY_SUCC_0001"));
    a.LiberaSituazione();
    EXPECT_TRUE(b.OccupaSituazione("QUERY_SUCC_0001", "QUERY_SUCC_0001"));

    db::Transaction t(m_first);
    db::Statement s(t,
                    "SELECT OPERATORE, SITUAZIONEOCCUPATA, DATAORA, DATAORALIBERAZIONE FROM SEMAFORI_LOG ORDER BY ID");
    // One log row is expected per attempt, in order. They are a's take (released, release time not
    // before take time), b's refused try (occupata 1), and b's take (still held).
    const auto rows = s.open().fetchAll();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], db::FieldValue(db::Value(qint64(1))));
    EXPECT_EQ(rows[0][1], db::FieldValue(db::Value(qint64(0))));
    ASSERT_TRUE(rows[0][3].has_value());
    EXPECT_GE(std::get<QDateTime>(*rows[0][3]), std::get<QDateTime>(*rows[0][2]));
    EXPECT_EQ(rows[1][0], db::FieldValue(db::Value(qint64(2))));
    EXPECT_EQ(rows[1][1], db::FieldValue(db::Value(qint64(1))));
    EXPECT_FALSE(rows[1][3].has_value());
    EXPECT_EQ(rows[2][0], db::FieldValue(db::Value(qint64(2))));
    EXPECT_FALSE(rows[2][3].has_value());
}

TEST_F(ServerSemaforiTest, aKilledHolderLeavesTheSituationFree)
{
    QProcess holder;
    // The helper process takes SITUAZIONE_X on the same database and prints "PRESA" once it holds
    // it.
    holder.start(QStringLiteral(SEMAFORO_TENUTO), {m_name, serverPassword(), QStringLiteral("SITUAZIONE_X")});
    ASSERT_TRUE(holder.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Output is gathered for up to 20 s until a full line has arrived.
    while (!out.contains('\n') && clock.elapsed() < 20000) {
        holder.waitForReadyRead(500);
        out += holder.readAllStandardOutput();
    }
    ASSERT_EQ(out.trimmed(), QByteArray("PRESA"));

    TSemaforiSituazioni me(1, m_second);
    // While the helper is alive, the situation is refused to this connection.
    EXPECT_FALSE(me.OccupaSituazione("SITUAZIONE_X", "test"));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    // The server notices the dead connection and ends its transaction.
    bool taken = false;
    // The server needs some time to notice the dead connection, so taking is retried every 200 ms
    // for up to 30 s.
    clock.restart();
    while (!taken && clock.elapsed() < 30000) {
        taken = me.OccupaSituazione("SITUAZIONE_X", "test");
        if (!taken)
            QThread::msleep(200);
    }
    EXPECT_TRUE(taken);
}

} // namespace
