/*
 * Tests sending rows to the server in blocks of many rows, where the rows of a refused block are
 * sent again one at a time. blockRows and inputBytes are checked first, as plain functions of
 * their numbers. The rest runs on a test database, where WriterFixture creates table T and
 * connects BlockWriter to it through steps(). bind turns a row into a block's inputs, alone writes
 * one row with a single insert, and written records each block the server took. A writer is opened
 * with rows per block, a block text and what the block returns, may get a second block through
 * openSecond, and then takes rows through add until finish or flush.
 */
#include "db/BlockWriter.h"
#include "db/Column.h"
#include "db/ExecuteBlock.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace vardof::db;
using vardof::test::FbFixture;

namespace {

// ---- how many rows a block takes ------------------------------------------------

struct RowsCase
{
    const char *name;
    int wanted;
    BlockRowCost cost;
    int rows;
};

class BlockRowsTest : public ::testing::TestWithParam<RowsCase>
{ };

// blockRows never gives more rows than wanted: with nothing counted the 64 wanted stand, and each
// larger cost cuts them, down to 1.
TEST_P(BlockRowsTest, staysWithinEveryLimit)
{
    EXPECT_EQ(blockRows(GetParam().wanted, GetParam().cost), GetParam().rows);
}

// Each case raises one count above the small values: 1000 in the first gives 48, 4000 in the
// second gives 12, 1000 in the third gives 32, and 5 in the fourth gives 48. With 3 in the fourth
// and 200 wanted, the limit is 80. 30000 in the second leaves a single row, and one wanted stays
// one.
INSTANTIATE_TEST_SUITE_P(Limits, BlockRowsTest,
                         ::testing::Values(RowsCase{"nothingCounted", 64, {}, 64},
                                           RowsCase{"smallRows", 64, {300, 200, 6, 2}, 64},
                                           RowsCase{"longText", 64, {1000, 10, 1, 1}, 48},
                                           RowsCase{"wideMessage", 64, {10, 4000, 1, 1}, 12},
                                           RowsCase{"manyParameters", 64, {10, 10, 1000, 1}, 32},
                                           RowsCase{"manyContexts", 64, {10, 10, 1, 5}, 48},
                                           RowsCase{"threeContextsWantingMore", 200, {10, 10, 1, 3}, 80},
                                           RowsCase{"oneValueTooWide", 64, {10, 30000, 1, 1}, 1},
                                           RowsCase{"wantedOne", 1, {10, 10, 1, 1}, 1}),
                         [](const ::testing::TestParamInfo<RowsCase> &info) { return std::string(info.param.name); });

struct BytesCase
{
    const char *name;
    int typeCode;
    int length;
    int bytes;
};

class InputBytesTest : public ::testing::TestWithParam<BytesCase>
{ };

// Fixed types take their length plus 8 (INTEGER 4 gives 12, BIGINT 8 gives 16). Text takes four
// bytes a character plus 10 (VARCHAR(60) gives 250, CHAR(1) gives 14).
TEST_P(InputBytesTest, textAtFourBytesACharacter)
{
    EXPECT_EQ(inputBytes(GetParam().typeCode, GetParam().length), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Types, InputBytesTest,
                         ::testing::Values(BytesCase{"varchar60", TypeVarchar, 60, 250},
                                           BytesCase{"char1", TypeChar, 1, 14},
                                           BytesCase{"integer", TypeInteger, 4, 12},
                                           BytesCase{"bigint", TypeBigint, 8, 16}, BytesCase{"date", TypeDate, 4, 12}),
                         [](const ::testing::TestParamInfo<BytesCase> &info) { return std::string(info.param.name); });

// ---- rows in, blocks out ----------------------------------------------------------

struct Riga
{
    // One row to insert: the K and V of T.
    int key = 0;
    QString text;
};

// Inserts into T (K primary key, V VARCHAR(10)): a block of plain inserts,
// and the single insert a refused block's rows fall back on. Records what
// went where.
class WriterFixture : public FbFixture
{
protected:
    // Each test gets a fresh T and a single-row insert, prepared on the fixture's transaction, for
    // the rows that go alone.
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))"));
        single = std::make_unique<Statement>(tra(), QStringLiteral("INSERT INTO T (K, V) VALUES (:K, :V)"));
    }
    void TearDown() override
    {
        // The statement was prepared on the fixture's transaction, so it is freed before the base
        // tear-down.
        single.reset();
        FbFixture::TearDown();
    }

    // Builds a block of rows plain inserts, each with its own key input typed like T.K and a text
    // input of textType. A textType narrower than T.V lets a block fail on a value that its rows
    // write without trouble alone.
    static QString insertBlock(int rows, const QString &textType = QStringLiteral("TYPE OF COLUMN T.V"))
    {
        ExecuteBlock b;
        for (int k = 0; k < rows; ++k) {
            const QString key = b.input(QStringLiteral("T"), QStringLiteral("K"));
            const QString text = b.inputOfType(textType);
            b.line(QStringLiteral("INSERT INTO T (K, V) VALUES (%1, %2);").arg(key, text));
        }
        return b.text();
    }

    // The three callbacks BlockWriter calls; each one records into the fixture's fields, so the
    // tests can check which way each row went.
    BlockWriter<Riga>::Steps steps()
    {
        BlockWriter<Riga>::Steps s;
        // Values are added in the order insertBlock declares its inputs, key then text, so each
        // row fills its own pair.
        s.bind = [](const Riga &r, BlockInputs &in) {
            in.add(FieldValue(Value(qint64(r.key))));
            in.add(FieldValue(Value(r.text)));
        };
        // The key is recorded first, so a row that stops or fails still appears in alone.
        s.alone = [this](const Riga &r) {
            alone.push_back(r.key);
            // A stopping row is not written at all.
            if (r.key == stopAt)
                return RowOutcome::Stop;
            single->setParam(QStringLiteral("K"), Value(qint64(r.key)));
            single->setParam(QStringLiteral("V"), Value(r.text));
            try {
                single->execute();
                return RowOutcome::Written;
            } catch (const Error &) {
                failed.push_back(r.key);
                return RowOutcome::Failed;
            }
        };
        // Called once for each block the server took. Results are replaced each time, so
        // lastResults holds only the last block's results, which are empty when the block returns
        // nothing.
        s.written = [this](const std::vector<Riga> &rows, const std::vector<qint64> &results) {
            ++blocks;
            for (const Riga &r : rows)
                inBlocks.push_back(r.key);
            lastResults = results;
        };
        return s;
    }

    // Reads T within the same transaction, so rows that are written but not committed are seen.
    std::set<int> keysInTable()
    {
        std::set<int> keys;
        Statement s(tra(), QStringLiteral("SELECT K FROM T"));
        ResultSet rs = s.open();
        while (rs.next())
            keys.insert(int(*rs.toInt64(0)));
        return keys;
    }

    std::unique_ptr<Statement> single;
    // -1 stops no row, because every key in these tests is positive.
    int stopAt = -1;
    int blocks = 0;
    std::vector<int> alone;
    std::vector<int> failed;
    std::vector<int> inBlocks;
    std::vector<qint64> lastResults;
};

struct WriterCase
{
    const char *name;
    int perBlock;
    std::vector<int> keys;    // the rows, in order
    std::vector<int> present; // keys in T before
    int blocks;               // blocks the server took
    std::vector<int> alone;   // rows that went on their own, in order
    std::vector<int> failed;  // rows refused on their own
};

class BlockWriterTest : public WriterFixture, public ::testing::WithParamInterface<WriterCase>
{ };

TEST_P(BlockWriterTest, aRefusedBlockGoesAgainOneRowAtATime)
{
    const WriterCase &c = GetParam();
    // Keys already in T make any block holding them fail on the primary key.
    for (int k : c.present)
        exec(QStringLiteral("INSERT INTO T (K, V) VALUES (%1, 'prima')").arg(k));
    BlockWriter<Riga> writer(steps());
    // Blocks of perBlock rows that return nothing, so lastResults must stay empty.
    writer.open(tra(), c.perBlock, insertBlock(c.perBlock), BlockResults::None);
    for (int k : c.keys)
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("v%1").arg(k)}));
    // finish sends alone whatever is left short of a full block.
    ASSERT_TRUE(writer.finish());

    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(alone, c.alone);
    EXPECT_EQ(failed, c.failed);
    EXPECT_TRUE(lastResults.empty());
    // Every row is written once, whichever way it went; nothing of a
    // refused block stays but what its rows wrote on their own.
    std::set<int> expected(c.keys.begin(), c.keys.end());
    expected.insert(c.present.begin(), c.present.end());
    EXPECT_EQ(keysInTable(), expected);
    // Each row went exactly one way: in a taken block or alone.
    EXPECT_EQ(int(inBlocks.size()) + int(alone.size()), int(c.keys.size()));
}

// With 3 per block, keys 1 to 7 make blocks 1-3 and 4-6 and leave 7 for finish. With 5 already in
// T, block 4-6 is refused and its rows go alone, 5 failing. Key 1 twice makes the first block
// fail; alone, 1 and 2 are written and the second 1 fails, then 3-5 go as a block. A block size of
// 1 sends no blocks.
INSTANTIATE_TEST_SUITE_P(
    Rows, BlockWriterTest,
    ::testing::Values(WriterCase{"fullBlocksAndTheRestAlone", 3, {1, 2, 3, 4, 5, 6, 7}, {}, 2, {7}, {}},
                      WriterCase{"blockWithAKeyThereGoesAlone", 3, {1, 2, 3, 4, 5, 6}, {5}, 1, {4, 5, 6}, {5}},
                      WriterCase{"keyTwiceInOneBlock", 3, {1, 2, 1, 3, 4, 5}, {}, 1, {1, 2, 1}, {1}},
                      WriterCase{"fewerRowsThanABlock", 4, {1, 2, 3}, {}, 0, {1, 2, 3}, {}},
                      WriterCase{"oneRowABlockIsNoBlock", 1, {1, 2, 3}, {}, 0, {1, 2, 3}, {}},
                      WriterCase{"everyBlockRefused", 2, {1, 2, 3, 4}, {1, 3}, 0, {1, 2, 3, 4}, {1, 3}}),
    [](const ::testing::TestParamInfo<WriterCase> &info) { return std::string(info.param.name); });

TEST_F(WriterFixture, aStoppingRowEndsTheRefusedBlockThere)
{
    // Key 2 is already there, so block 1-3 fails when its third row arrives.
    exec(QStringLiteral("INSERT INTO T (K, V) VALUES (2, 'prima')"));
    stopAt = 2;
    BlockWriter<Riga> writer(steps());
    ASSERT_TRUE(writer.open(tra(), 3, insertBlock(3), BlockResults::None));
    EXPECT_TRUE(writer.add(Riga{1, QStringLiteral("a")}));
    EXPECT_TRUE(writer.add(Riga{2, QStringLiteral("b")}));
    // Row 2 stops, so add reports false and row 3 is never tried alone.
    EXPECT_FALSE(writer.add(Riga{3, QStringLiteral("c")}));
    EXPECT_EQ(alone, (std::vector<int>{1, 2}));
    EXPECT_EQ(keysInTable(), (std::set<int>{1, 2}));
    // Nothing of the refused block is left waiting after the stop.
    EXPECT_EQ(writer.waiting(), 0);
}

TEST_F(WriterFixture, aRowAloneThatStopsIsToldWithoutBlocks)
{
    // No open: each row goes alone as it is added, and a stop is still reported by add.
    stopAt = 2;
    BlockWriter<Riga> writer(steps());
    EXPECT_TRUE(writer.add(Riga{1, QStringLiteral("a")}));
    EXPECT_FALSE(writer.add(Riga{2, QStringLiteral("b")}));
}

TEST_F(WriterFixture, aBlockGivesBackOneResultPerRow)
{
    exec(QStringLiteral("INSERT INTO T (K, V) VALUES (2, 'prima')"));
    // Each row updates its key or, when no row matched, inserts it. The output is the ROW_COUNT,
    // or -1 for an insert, and SUSPEND hands the outputs back.
    ExecuteBlock b;
    for (int k = 0; k < 3; ++k) {
        const QString key = b.input(QStringLiteral("T"), QStringLiteral("K"));
        const QString text = b.input(QStringLiteral("T"), QStringLiteral("V"));
        const QString result = b.output(QStringLiteral("INTEGER"));
        b.line(QStringLiteral("UPDATE T SET V = %1 WHERE K = %2;").arg(text, key));
        b.line(QStringLiteral("%1 = ROW_COUNT;").arg(result));
        b.line(QStringLiteral("IF (%1 = 0) THEN BEGIN INSERT INTO T (K, V) VALUES (%2, %3); %1 = -1; END")
                   .arg(result, key, text));
    }
    b.line(QStringLiteral("SUSPEND;"));
    BlockWriter<Riga> writer(steps());
    ASSERT_TRUE(writer.open(tra(), 3, b.text(), BlockResults::PerRow));
    for (int k : {1, 2, 3})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("dopo")}));
    EXPECT_EQ(blocks, 1);
    // Keys 1 and 3 were inserted and key 2 was updated.
    EXPECT_EQ(lastResults, (std::vector<qint64>{-1, 1, -1}));
    EXPECT_EQ(queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM T WHERE V = 'dopo'")), Value(qint64(3)));
}

TEST_F(WriterFixture, theSecondBlockTakesOverForTheRefusalItHandles)
{
    // Rows 1 and 3 go in the first block. Rows 2 and 4 make it fail on the duplicate key 2, so the
    // second block takes them.
    exec(QStringLiteral("INSERT INTO T (K, V) VALUES (2, 'prima')"));
    // The second block skips a key that is there and says so per row.
    ExecuteBlock b;
    for (int k = 0; k < 2; ++k) {
        const QString key = b.input(QStringLiteral("T"), QStringLiteral("K"));
        const QString text = b.input(QStringLiteral("T"), QStringLiteral("V"));
        const QString result = b.output(QStringLiteral("INTEGER"));
        b.line(QStringLiteral("BEGIN INSERT INTO T (K, V) VALUES (%1, %2); %3 = -1; "
                              "WHEN GDSCODE unique_key_violation, GDSCODE no_dup DO %3 = 0; END")
                   .arg(key, text, result));
    }
    b.line(QStringLiteral("SUSPEND;"));
    BlockWriter<Riga> writer(steps());
    ASSERT_TRUE(writer.open(tra(), 2, insertBlock(2), BlockResults::None));
    // The predicate decides which refusals of the first block are handed to the second.
    ASSERT_TRUE(
        writer.openSecond(tra(), b.text(), BlockResults::PerRow, [](const Error &e) { return e.isDuplicateKey(); }));
    for (int k : {1, 3, 2, 4})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("v")}));
    EXPECT_EQ(blocks, 2);
    EXPECT_TRUE(alone.empty());
    // 0 means 2 was skipped as present and -1 means 4 was inserted; no row went alone.
    EXPECT_EQ(lastResults, (std::vector<qint64>{0, -1}));
    // Once needed it stays: a later block goes there first.
    for (int k : {5, 6})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("v")}));
    // Rows 5 and 6 went straight to the second block, which returns a result per row where the
    // first returns nothing.
    EXPECT_EQ(lastResults, (std::vector<qint64>{-1, -1}));
    EXPECT_EQ(keysInTable(), (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(WriterFixture, theCallerCanSendEveryLaterBlockToTheSecond)
{
    BlockWriter<Riga> writer(steps());
    ASSERT_TRUE(writer.open(tra(), 2, insertBlock(2), BlockResults::None));
    // The second block differs only by what it gives back.
    ExecuteBlock b;
    for (int k = 0; k < 2; ++k) {
        const QString key = b.input(QStringLiteral("T"), QStringLiteral("K"));
        const QString text = b.input(QStringLiteral("T"), QStringLiteral("V"));
        b.line(QStringLiteral("INSERT INTO T (K, V) VALUES (%1, %2);").arg(key, text));
        b.line(QStringLiteral("%1 = 7;").arg(b.output(QStringLiteral("INTEGER"))));
    }
    b.line(QStringLiteral("SUSPEND;"));
    // The predicate never matches, so the second block is used only when asked for.
    ASSERT_TRUE(writer.openSecond(tra(), b.text(), BlockResults::PerRow, [](const Error &) { return false; }));
    for (int k : {1, 2})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("a")}));
    EXPECT_TRUE(lastResults.empty());
    // From here on, every block goes to the second block.
    writer.useSecond();
    for (int k : {3, 4})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("a")}));
    EXPECT_EQ(lastResults, (std::vector<qint64>{7, 7}));
    EXPECT_EQ(blocks, 2);
}

TEST_F(WriterFixture, theSecondBlockIsNotTriedForOtherRefusals)
{
    BlockWriter<Riga> writer(steps());
    ASSERT_TRUE(writer.open(tra(), 2, insertBlock(2), BlockResults::None));
    ASSERT_TRUE(writer.openSecond(tra(), insertBlock(2), BlockResults::None,
                                  [](const Error &e) { return e.isDuplicateKey(); }));
    // A text longer than the column: refused as a truncation, not a key.
    ASSERT_TRUE(writer.add(Riga{1, QStringLiteral("troppo lungo")}));
    ASSERT_TRUE(writer.add(Riga{2, QStringLiteral("b")}));
    EXPECT_EQ(blocks, 0);
    EXPECT_EQ(alone, (std::vector<int>{1, 2}));
    // Only the long row fails alone; row 2 is written.
    EXPECT_EQ(failed, (std::vector<int>{1}));
}

TEST_F(WriterFixture, aBlockRefusedForAReasonOfItsOwnStopsTheBlocks)
{
    // The block's text input is narrower than the column: a value its rows
    // write alone without trouble makes the block fail.
    BlockWriter<Riga> writer(steps());
    // With this set, a block that is refused even though each of its rows then writes alone ends
    // the sending of blocks.
    writer.setStopAfterRefusalOfItsOwn(true);
    ASSERT_TRUE(writer.open(tra(), 2, insertBlock(2, QStringLiteral("VARCHAR(3)")), BlockResults::None));
    for (int k : {1, 2})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("abc")}));
    EXPECT_EQ(blocks, 1);
    // abcdef is too wide for the block's VARCHAR(3) input but fits T.V, so block 3-4 fails and
    // both rows are written alone.
    ASSERT_TRUE(writer.add(Riga{3, QStringLiteral("abcdef")}));
    ASSERT_TRUE(writer.add(Riga{4, QStringLiteral("a")}));
    EXPECT_TRUE(failed.empty());
    EXPECT_FALSE(writer.sendsBlocks());
    // Blocks are no longer sent, so rows 5 and 6 go alone too.
    ASSERT_TRUE(writer.add(Riga{5, QStringLiteral("a")}));
    ASSERT_TRUE(writer.add(Riga{6, QStringLiteral("a")}));
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(alone, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(keysInTable(), (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(WriterFixture, withoutThatChoiceARefusedBlockKeepsTheBlocksGoing)
{
    BlockWriter<Riga> writer(steps());
    // The same refusal without the setting: rows 1 and 2 go alone, then 3 and 4 go as a block.
    ASSERT_TRUE(writer.open(tra(), 2, insertBlock(2, QStringLiteral("VARCHAR(3)")), BlockResults::None));
    for (int k : {1, 2, 3, 4})
        ASSERT_TRUE(writer.add(Riga{k, k == 1 ? QStringLiteral("abcdef") : QStringLiteral("a")}));
    EXPECT_TRUE(writer.sendsBlocks());
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(alone, (std::vector<int>{1, 2}));
}

TEST_F(WriterFixture, aBlockTheServerWillNotTakeLeavesEveryRowAlone)
{
    BlockWriter<Riga> writer(steps());
    // open fails when the server refuses the block text, and the writer then sends every row
    // alone.
    EXPECT_FALSE(writer.open(tra(), 2, QStringLiteral("EXECUTE BLOCK AS BEGIN NONSENSE; END"), BlockResults::None));
    EXPECT_FALSE(writer.sendsBlocks());
    for (int k : {1, 2, 3})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("a")}));
    EXPECT_EQ(alone, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(keysInTable(), (std::set<int>{1, 2, 3}));
}

TEST_F(WriterFixture, flushSendsTheWaitingRowsAloneAndTheBlocksGoOn)
{
    BlockWriter<Riga> writer(steps());
    ASSERT_TRUE(writer.open(tra(), 2, insertBlock(2), BlockResults::None));
    ASSERT_TRUE(writer.add(Riga{1, QStringLiteral("a")}));
    EXPECT_EQ(writer.waiting(), 1);
    // flush sends row 1 alone at once, and blocks are still used for the rows that follow.
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(alone, (std::vector<int>{1}));
    for (int k : {2, 3})
        ASSERT_TRUE(writer.add(Riga{k, QStringLiteral("a")}));
    EXPECT_EQ(blocks, 1);
    EXPECT_EQ(inBlocks, (std::vector<int>{2, 3}));
}

} // namespace
