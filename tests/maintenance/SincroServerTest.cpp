// Fast synchronisation with origin and destination on the private server:
// the server's engine copies the rows itself (both databases are its own
// files), or the program does; a refused row, an interruption and the way
// taken are told the same on every way.

#include "Support.h"
#include "maintenance/ArchivioLavori.h"
#include "maintenance/TSincroDB.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace vardof;
using namespace vardof::maintenance;
using namespace vardof::test;

namespace {

// Runs the same fast synchronisation of a 20000-row table through a private server, once for each
// copy method. SetUp creates origin and destination as fresh files in the server's directory. It
// fills the origin with keys 1 to 20000 and the destination with the odd keys, all with N 0, under
// a CHECK refusing N >= 1000000, and stores synchronisation 1 from T to T. The tests read the
// destination's row count and sum of N after a completed run, a refused row and an interruption,
// and compare the messages, which must name the way taken. Without a configured server every test
// is skipped.
class SincroServer : public FbFixture, public ::testing::WithParamInterface<TSincroDB::Metodo>
{
protected:
    void SetUp() override
    {
        // The skip comes before the base setup; TearDown checks the same condition and returns
        // early.
        if (serverPrefix().isEmpty())
            GTEST_SKIP() << "no private server (VARDOF_TEST_FB_PORT unset)";
        FbFixture::SetUp();
        ArchivioLavori(tra()).assicuraStoAggSincroDbFast();
        tra().commit();
        // The process id in the file names keeps concurrent test runs on one server apart.
        const QString pid = QString::number(QCoreApplication::applicationPid());
        m_originPath = QDir(serverDir()).filePath(QStringLiteral("sincro_origine_%1.fdb").arg(pid));
        m_destPath = QDir(serverDir()).filePath(QStringLiteral("sincro_destinazione_%1.fdb").arg(pid));
        for (auto [att, path] : {std::pair{&m_origin, m_originPath}, std::pair{&m_dest, m_destPath}}) {
            // Leftover files from an earlier run are removed before each database is created
            // through the server prefix.
            QFile::remove(path);
            att->create(serverPrefix() + path, params() << QStringLiteral("PAGE_SIZE 8192"));
        }
        // Longer than one part of the engine's copy; the destination has
        // every other key, one of its checks refuses N >= 1000000.
        execOn(m_origin, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, N INTEGER)");
        execOn(m_dest, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, N INTEGER CHECK (N < 1000000))");
        execOn(m_origin, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20000) DO BEGIN "
                         "INSERT INTO T VALUES (:I, :I); I = I + 1; END END");
        execOn(m_dest, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20000) DO BEGIN "
                       "INSERT INTO T VALUES (:I, 0); I = I + 2; END END");
        exec(
            QStringLiteral("INSERT INTO STOAGGSINCRODBFAST (CODICE, TITOLO, DBORIGINE, TABELLAORIGINE, DBDESTINAZIONE, "
                           "TABELLADESTINAZIONE, TIPOELABORAZIONE, ELABORAZIONEABILITATA) VALUES (1, 't', '%1', 'T', "
                           "'%2', 'T', '%3', 1)")
                .arg(m_originPath, m_destPath, kTipoRecordMancanti));
    }
    void TearDown() override
    {
        if (serverPrefix().isEmpty())
            return;
        // Each database is dropped through its own attachment; errors are swallowed so the base
        // teardown still runs.
        for (db::Attachment *att : {&m_origin, &m_dest}) {
            try {
                if (att->isConnected())
                    att->dropDatabase();
            } catch (const db::Error &) {
            }
        }
        FbFixture::TearDown();
    }
    static QStringList params() { return db::loginParams(QStringLiteral("SYSDBA"), serverPassword()); }
    EsitoSincro run(RecordingReporter &r)
    {
        return eseguiSincronizzazioni(tra(), testOpener(params(), serverPrefix()), r, &r, GetParam());
    }
    // Gives "count|sum"; for example, the untouched destination reads 10000|0.
    QString dump() { return column(m_dest, "SELECT COUNT(*) || '|' || SUM(N) FROM T").value(0); }

    QString m_originPath, m_destPath;
    db::Attachment m_origin, m_dest;
};

TEST_P(SincroServer, copiesTheMissingRowsAndSaysWhichWay)
{
    RecordingReporter r;
    ASSERT_EQ(run(r), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    // 10.000 is the number of even keys, which are exactly the missing ones.
    EXPECT_EQ(r.log,
              QStringList{QStringLiteral("Elaborazione cod. 1 (Titolo \"t\") completata: righe copiate %1: 10.000")
                              .arg(GetParam() == TSincroDB::Metodo::NelMotore ? "dal database destinazione stesso"
                                                                              : "tramite il programma")});
    // The even keys, 2 + 4 + ... + 20000.
    EXPECT_EQ(dump(), QStringLiteral("20000|100010000"));
}

TEST_P(SincroServer, aRowRefusedInALaterPartIsNamedAndNothingStays)
{
    // Key 18000 is even, so it is missing from the destination and would be copied, but N 2000000
    // breaks the destination's CHECK.
    execOn(m_origin, "UPDATE T SET N = 2000000 WHERE K = 18000");
    RecordingReporter r;
    EXPECT_EQ(run(r), EsitoSincro::Fallita);
    ASSERT_FALSE(r.messages.isEmpty());
    EXPECT_TRUE(
        r.messages.last().startsWith("W:Elaborazione cod. 1 (Titolo \"t\") fallita:\nINSERT SQL non riuscito\n"))
        << r.messages.last().toStdString();
    // Either the value or the constraint appears, depending on how the server words its error.
    EXPECT_TRUE(r.messages.last().contains("2000000") || r.messages.last().contains("CHECK"))
        << r.messages.last().toStdString();
    // Only the 10000 odd rows the destination started with remain.
    EXPECT_EQ(dump(), QStringLiteral("10000|0"));
}

TEST_P(SincroServer, anInterruptionUndoesTheCopy)
{
    RecordingReporter r;
    // The engine's way is stopped at its first interruption check and the program's ways at their
    // fifth; each must leave the destination as it started.
    r.interruptAfter = GetParam() == TSincroDB::Metodo::NelMotore ? 1 : 5;
    EXPECT_EQ(run(r), EsitoSincro::Interrotta);
    EXPECT_EQ(dump(), QStringLiteral("10000|0"));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, SincroServer,
                         ::testing::Values(TSincroDB::Metodo::NelMotore, TSincroDB::Metodo::Confronto,
                                           TSincroDB::Metodo::ConteggioPerRiga));

} // namespace
