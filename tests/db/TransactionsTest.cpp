/*
 * Exercises transactions against the FbFixture test database: commits and rollbacks that keep the
 * transaction running, lock conflicts between two attachments, what an early end does to open
 * cursors and statements, the guard that commits or rolls back a piece of work, and typed options
 * turned into parameter names. Most tests create table T through exec() and open a second
 * Attachment on dbPath() to see what another connection sees, while tra() is the fixture's own
 * transaction. The last two tests cover cancelling a running statement from another thread.
 */
#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "support/FbFixture.h"

#include <atomic>
#include <optional>
#include <thread>
#include <type_traits>

using namespace vardof::db;
using vardof::test::FbFixture;

namespace {

class TransactionTest : public FbFixture
{
protected:
    // Dereferences both optionals, so it relies on the query returning a value convertible to an
    // integer, as COUNT(*) does.
    qint64 count(Transaction &t) { return *toInt64(*queryValue(t, QStringLiteral("SELECT COUNT(*) FROM T"))); }
};

TEST_F(TransactionTest, commitRetainingIsSeenByASecondAttachment)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Attachment other = Attachment::attach(dbPath(), vardof::test::adminParams());
    // Read committed with record versions: the reader sees each commit as it happens and reads the
    // last committed version instead of waiting on the writer's uncommitted row.
    Transaction reader(other, {QStringLiteral("isc_tpb_read_committed"), QStringLiteral("isc_tpb_rec_version")});

    Transaction writer(att());
    executeSql(writer, QStringLiteral("INSERT INTO T VALUES (1)"));
    // The insert is not yet committed, so the other connection counts 0; after commitRetaining it
    // counts 1 while writer stays active.
    EXPECT_EQ(count(reader), 0);
    writer.commitRetaining();
    EXPECT_TRUE(writer.isActive());
    EXPECT_EQ(count(reader), 1);
    executeSql(writer, QStringLiteral("INSERT INTO T VALUES (2)"));
    // Only the second insert is undone: the writer still counts 1, the row kept by the earlier
    // commitRetaining.
    writer.rollbackRetaining();
    EXPECT_TRUE(writer.isActive());
    EXPECT_EQ(count(writer), 1);
    writer.rollback();
    EXPECT_FALSE(writer.isActive());
}

TEST_F(TransactionTest, nowaitConflictCarriesTheServerMessage)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY)"));
    exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    const QStringList nowait{QStringLiteral("isc_tpb_concurrency"), QStringLiteral("isc_tpb_nowait")};
    Attachment other = Attachment::attach(dbPath(), vardof::test::adminParams());
    Transaction first(att(), nowait);
    Transaction second(other, nowait);
    executeSql(first, QStringLiteral("UPDATE T SET A = A WHERE A = 1"));
    try {
        executeSql(second, QStringLiteral("UPDATE T SET A = A WHERE A = 1"));
        FAIL() << "no conflict";
    } catch (const Error &e) {
        // The failure must come out as an Error flagged as a lock conflict that keeps the server's
        // own text, not a generic message.
        EXPECT_TRUE(e.isLockConflict());
        EXPECT_TRUE(e.message().contains(QStringLiteral("update conflicts with concurrent update")))
            << e.message().toStdString();
    }
}

TEST_F(TransactionTest, destroyingAnActiveTransactionRollsBack)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    {
        Transaction t(att());
        executeSql(t, QStringLiteral("INSERT INTO T VALUES (1)"));
    }
    // The inner block ended without a commit; the fixture's transaction counting 0 shows the
    // destructor rolled the insert back.
    EXPECT_EQ(count(tra()), 0);
}

TEST_F(TransactionTest, disconnectWithAnOpenTransactionDropsItsWork)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Attachment other = Attachment::attach(dbPath(), vardof::test::adminParams());
    Transaction t(other);
    executeSql(t, QStringLiteral("INSERT INTO T VALUES (1)"));
    // Disconnecting ends t along with its connection: t is left inactive and its uncommitted row
    // never reaches the database.
    other.disconnect();
    EXPECT_FALSE(t.isActive());
    EXPECT_FALSE(other.isConnected());
    EXPECT_EQ(count(tra()), 0);
}

TEST_F(TransactionTest, aStatementFindsItsConnectionThroughTheTransaction)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Attachment other = Attachment::attach(dbPath(), vardof::test::adminParams());
    Transaction t(other);
    // :A is rewritten to a marker once; each loop pass rebinds it and runs the same statement
    // again, inserting 1, 2 and 3, whose sum is 6.
    Statement insert(t, QStringLiteral("INSERT INTO T VALUES (:A)"));
    for (int i = 1; i <= 3; ++i) {
        insert.setParam(QStringLiteral("A"), qint64(i));
        insert.execute();
    }
    EXPECT_EQ(*toInt64(*queryValue(t, QStringLiteral("SELECT SUM(A) FROM T"))), 6);
    t.commit();
    EXPECT_EQ(count(tra()), 3);
}

// A statement is given its transaction alone: no attachment can be named
// beside it, so none can be one other than the transaction's own.
static_assert(!std::is_constructible_v<Statement, Attachment &, Transaction &>);
static_assert(!std::is_constructible_v<Statement, Attachment &, Transaction &, QString>);
static_assert(!std::is_constructible_v<Statement, Attachment &, Transaction &, QString, ParamStyle>);

TEST_F(TransactionTest, aStatementRunsOnTheConnectionOfItsTransaction)
{
    // A row not yet committed on the fixture's connection is not seen by a
    // statement in a transaction of another connection.
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // The row is inserted in tra() and left uncommitted; a count of 0 from t and 1 from tra()
    // shows each statement ran on its own transaction's connection.
    executeSql(tra(), QStringLiteral("INSERT INTO T VALUES (1)"));
    Attachment other = Attachment::attach(dbPath(), vardof::test::adminParams());
    Transaction t(other);
    EXPECT_EQ(*toInt64(*queryValue(t, QStringLiteral("SELECT COUNT(*) FROM T"))), 0);
    EXPECT_EQ(*toInt64(*queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM T"))), 1);
}

TEST_F(TransactionTest, cursorsAndStatementsOutliveTheirTransactionsEnd)
{
    // Client objects whose server side went with a commit, a rollback or a
    // disconnect are let go without a second release (a double release
    // crashes in the client library).
    exec(QStringLiteral("CREATE TABLE T (A INTEGER, B BLOB SUB_TYPE TEXT)"));
    exec(QStringLiteral("INSERT INTO T VALUES (1, 'uno')"));
    exec(QStringLiteral("INSERT INTO T VALUES (2, 'due')"));
    Attachment other = Attachment::attach(dbPath(), vardof::test::adminParams());
    // One pass per way of ending: 0 commits, 1 rolls back, 2 disconnects; in each, the cursor and
    // statement are closed only after their server side is gone.
    for (int end = 0; end < 3; ++end) {
        Transaction t(other);
        Statement s(t, QStringLiteral("SELECT A, B FROM T ORDER BY A"));
        ResultSet rs = s.open();
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.text(1), QStringLiteral("uno"));
        if (end == 0)
            t.commit();
        else if (end == 1)
            t.rollback();
        else
            other.disconnect();
        rs.close();
        s.close();
        // Reattaching after pass 2 leaves other connected when it goes out of scope, as it was
        // after passes 0 and 1.
        if (end == 2)
            other = Attachment::attach(dbPath(), vardof::test::adminParams());
    }
}

struct TpbCase
{
    int code;
    const char *name;
};

class TransactionParameterNames : public ::testing::TestWithParam<TpbCase>
{ };

TEST_P(TransactionParameterNames, codeAndNameAgree)
{
    EXPECT_EQ(Transaction::parameterName(GetParam().code).toStdString(), GetParam().name);
    // parameterName gives the bare name and parameterCode takes the prefixed one: code 15 gives
    // "read_committed", and "isc_tpb_read_committed" gives 15.
    EXPECT_EQ(Transaction::parameterCode(QStringLiteral("isc_tpb_") + QLatin1String(GetParam().name)), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    All, TransactionParameterNames,
    ::testing::Values(TpbCase{1, "consistency"}, TpbCase{2, "concurrency"}, TpbCase{3, "shared"},
                      TpbCase{4, "protected"}, TpbCase{5, "exclusive"}, TpbCase{6, "wait"}, TpbCase{7, "nowait"},
                      TpbCase{8, "read"}, TpbCase{9, "write"}, TpbCase{10, "lock_read"}, TpbCase{11, "lock_write"},
                      TpbCase{12, "verb_time"}, TpbCase{13, "commit_time"}, TpbCase{14, "ignore_limbo"},
                      TpbCase{15, "read_committed"}, TpbCase{16, "autocommit"}, TpbCase{17, "rec_version"},
                      TpbCase{18, "no_rec_version"}, TpbCase{19, "restart_requests"}, TpbCase{20, "no_auto_undo"}));

TEST_F(TransactionTest, everyUsualParameterSetStarts)
{
    const QList<QStringList> sets{
        {QStringLiteral("isc_tpb_concurrency"), QStringLiteral("isc_tpb_nowait")},
        {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("nowait")},
        {QStringLiteral("isc_tpb_read"), QStringLiteral("isc_tpb_read_committed"),
         QStringLiteral("isc_tpb_rec_version")},
        {QStringLiteral("isc_tpb_consistency"), QStringLiteral("isc_tpb_wait"), QStringLiteral("isc_tpb_write")},
    };
    for (const QStringList &set : sets) {
        Transaction t(att(), set);
        EXPECT_NO_THROW(t.start()) << set.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(t.isActive());
    }
    // An unknown name is refused as an Error when the transaction starts, not when it is built.
    Transaction bad(att(), {QStringLiteral("isc_tpb_nonsense")});
    EXPECT_THROW(bad.start(), Error);
}

// How a piece of work on a long-lived transaction ends, and what of it is
// left: committed (seen by another connection), or given back with the
// transaction still running for the next piece.
enum class FineLavoro { Confermato, Eccezione, UscitaAnticipata, Annullato };

// fine is how the work ends and vistiDaAltri the rows of T other connections see afterwards: row
// 0, committed beforehand, plus row 1 only when the guard is confirmed.
struct GuardCase
{
    FineLavoro fine;
    qint64 vistiDaAltri;
};

class TransactionGuardTest : public TransactionTest, public ::testing::WithParamInterface<GuardCase>
{ };

TEST_P(TransactionGuardTest, confirmCommitsAndAnythingElseRollsBackRetaining)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Attachment other = Attachment::attach(dbPath(), vardof::test::adminParams());
    Transaction reader(other, TransactionOptions::readCommitted());
    // lunga plays a long-lived transaction; row 0 is committed with commitRetaining, so every case
    // starts with one row visible to reader.
    Transaction lunga(att());
    executeSql(lunga, QStringLiteral("INSERT INTO T VALUES (0)"));
    lunga.commitRetaining();
    const auto lavoro = [&] {
        // The guard wraps one piece of work; leaving its scope without confirm() rolls back
        // retaining, so the insert of 1 is lost but lunga keeps running.
        TransactionGuard guard(lunga);
        executeSql(lunga, QStringLiteral("INSERT INTO T VALUES (1)"));
        switch (GetParam().fine) {
        case FineLavoro::Confermato: guard.confirm(); return;
        // NESSUNA is a table the test never creates, so this throws and the guard's destructor
        // runs during unwinding.
        case FineLavoro::Eccezione: executeSql(lunga, QStringLiteral("INSERT INTO NESSUNA VALUES (1)")); break;
        case FineLavoro::UscitaAnticipata: return;
        case FineLavoro::Annullato:
            guard.undo();
            guard.confirm(); // nothing left to commit
            return;
        }
    };
    if (GetParam().fine == FineLavoro::Eccezione)
        EXPECT_THROW(lavoro(), Error);
    else
        EXPECT_NO_THROW(lavoro());
    // In every case lunga is still running and sees exactly what reader sees, so nothing
    // uncommitted is left in it; the final commit then changes nothing for reader.
    EXPECT_TRUE(lunga.isActive());
    EXPECT_EQ(count(reader), GetParam().vistiDaAltri);
    EXPECT_EQ(count(lunga), GetParam().vistiDaAltri);
    lunga.commit();
    EXPECT_EQ(count(reader), GetParam().vistiDaAltri);
}

INSTANTIATE_TEST_SUITE_P(Fine, TransactionGuardTest,
                         ::testing::Values(GuardCase{FineLavoro::Confermato, 2}, GuardCase{FineLavoro::Eccezione, 1},
                                           GuardCase{FineLavoro::UscitaAnticipata, 1},
                                           GuardCase{FineLavoro::Annullato, 1}));

TEST_F(TransactionTest, aGuardStartsATransactionNotRunningYet)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Transaction t(att());
    {
        // t was built but never started; the guard starts it, and confirm commits while leaving it
        // active, as the lines after the block check.
        TransactionGuard guard(t);
        EXPECT_TRUE(t.isActive());
        executeSql(t, QStringLiteral("INSERT INTO T VALUES (1)"));
        guard.confirm();
    }
    EXPECT_TRUE(t.isActive());
    EXPECT_EQ(count(tra()), 1);
}

struct OptionsCase
{
    TransactionOptions options;
    const char *names;
};

class TransactionOptionsTest : public TransactionTest, public ::testing::WithParamInterface<OptionsCase>
{ };

TEST_P(TransactionOptionsTest, typedOptionsAreTheServersParametersAndStart)
{
    // params() lists the parameters in a fixed order: isolation first, then the lock wait, then
    // isc_tpb_read when readOnly is set, then lock_timeout=N when a timeout is given.
    EXPECT_EQ(GetParam().options.params().join(QLatin1Char(',')).toStdString(), GetParam().names);
    Transaction t(att(), GetParam().options);
    EXPECT_NO_THROW(t.start());
    EXPECT_TRUE(t.isActive());
}

// Builds options with one field changed from the defaults, for the cases below and the read-only
// test.
TransactionOptions soloLettura()
{
    TransactionOptions o;
    o.readOnly = true;
    return o;
}

TransactionOptions attesaDi(int seconds)
{
    TransactionOptions o;
    o.lockTimeout = seconds;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Usuali, TransactionOptionsTest,
    ::testing::Values(OptionsCase{TransactionOptions(), "isc_tpb_concurrency,isc_tpb_wait"},
                      OptionsCase{TransactionOptions::noWait(), "isc_tpb_concurrency,isc_tpb_nowait"},
                      OptionsCase{TransactionOptions::readCommitted(),
                                  "isc_tpb_read_committed,isc_tpb_rec_version,isc_tpb_wait"},
                      OptionsCase{TransactionOptions::readCommitted(LockWait::NoWait),
                                  "isc_tpb_read_committed,isc_tpb_rec_version,isc_tpb_nowait"},
                      OptionsCase{soloLettura(), "isc_tpb_concurrency,isc_tpb_wait,isc_tpb_read"},
                      OptionsCase{attesaDi(3), "isc_tpb_concurrency,isc_tpb_wait,lock_timeout=3"}));

TEST_F(TransactionTest, aReadOnlyTransactionRefusesAWrite)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Transaction t(att(), soloLettura());
    EXPECT_THROW(executeSql(t, QStringLiteral("INSERT INTO T VALUES (1)")), Error);
}

TEST(AttachmentTest, openingAMissingFileKeepsTheServerMessage)
{
    vardof::test::TempDir dir;
    Attachment a;
    try {
        a.connect(dir.file(QStringLiteral("nessuno.fdb")), vardof::test::adminParams());
        FAIL() << "connected";
    } catch (const Error &e) {
        // The message must name the file that was not found, carried through from the server's
        // error.
        EXPECT_TRUE(e.message().contains(QStringLiteral("nessuno.fdb"))) << e.message().toStdString();
    }
    EXPECT_FALSE(a.isConnected());
}

struct NameCase
{
    const char *name;
    bool local;
};

class LocalNames : public ::testing::TestWithParam<NameCase>
{ };

TEST_P(LocalNames, embeddedOnlyForPlainPaths)
{
    EXPECT_EQ(Attachment::isLocalName(QString::fromLatin1(GetParam().name)), GetParam().local);
}

// A single letter before the colon is a drive, so C:\DATI\archivio.fdb stays local; a longer
// prefix as in SRV:ARCH, a host/port form such as localhost/3051: or a \\SRV share sends the name
// to a server.
INSTANTIATE_TEST_SUITE_P(Cases, LocalNames,
                         ::testing::Values(NameCase{"/tmp/a.fdb", true}, NameCase{"archivio.fdb", true},
                                           NameCase{"C:\\DATI\\archivio.fdb", true},
                                           NameCase{"SRV:C:\\DATI\\archivio.fdb", false}, NameCase{"SRV:ARCH", false},
                                           NameCase{"localhost/3051:/x.fdb", false},
                                           NameCase{"\\\\SRV\\D:\\ARCHIVI\\a.fdb", false}));

// The first SIGTERM cancels a statement that would run for hours, from the
// thread that takes the signal (db::cancelRunningStatements); the statement
// fails with the server's reason and the connection goes on serving. The
// loop asks until the statement has ended: the call returns at once while
// nothing runs, so it cancels only once the statement is under way.
TEST_F(TransactionTest, aLongStatementIsCancelledFromAnotherThread)
{
    // finito is atomic because the main thread polls it while the worker sets it; errore is read
    // only after join, which orders the read after the worker's write.
    std::atomic<bool> finito{false};
    std::optional<Error> errore;
    std::thread lungo([&] {
        try {
            Transaction t(att());
            // A five-way cross join of a system table runs long enough to be cancelled while under
            // way.
            queryValue(t, QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C, RDB$FIELDS D, "
                                         "RDB$FIELDS E"));
        } catch (const Error &e) {
            errore = e;
        }
        finito = true;
    });
    // Calls keep coming until the statement ends, since one made before the statement starts
    // cancels nothing, as the next test shows.
    while (!finito)
        cancelRunningStatements();
    lungo.join();
    ASSERT_TRUE(errore.has_value());
    EXPECT_TRUE(errore->message().contains(QStringLiteral("cancel"), Qt::CaseInsensitive))
        << errore->message().toStdString();
    // A new transaction on the same attachment runs normally, showing the cancel left the
    // connection usable.
    Transaction t(att());
    EXPECT_EQ(toInt64(*queryValue(t, QStringLiteral("SELECT 1 FROM RDB$DATABASE"))), 1);
}

// Asked while nothing runs, a cancellation touches nothing: the next
// statement of the run is not the one that fails for it.
TEST_F(TransactionTest, aCancellationWhileNothingRunsLeavesTheNextStatementAlone)
{
    // A cancel with nothing running must leave no pending mark that would fail the next statement.
    cancelRunningStatements();
    Transaction t(att());
    EXPECT_EQ(toInt64(*queryValue(t, QStringLiteral("SELECT 1 FROM RDB$DATABASE"))), 1);
}

} // namespace
