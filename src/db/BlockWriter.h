#pragma once

// Rows written in blocks: the statements of many rows sent to the server as
// one EXECUTE BLOCK, one round trip instead of one or more per row.
//
// The server runs a block under one savepoint: when one of its statements
// fails, the whole block is undone and nothing of it stays in the
// transaction. Its rows are then run again one at a time, with the caller's
// own single statements, so that the failing row is the one reported and
// every counter is that of a run that never sent blocks. Rows that cannot
// fill a block (the last ones, those waiting when the caller stops) go one
// at a time too.
//
// The caller owns the text of the block (db::ExecuteBlock writes it) and
// what a row means; BlockWriter owns the limits a block must stay within,
// the prepared statement, the rows waiting for their block and the
// fall-back. Every failure of a block is a refusal the writer handles; a
// failure of a row alone is the caller's to report (its `alone` step says
// whether the run goes on). Nothing here talks to the user.

#include "db/Error.h"
#include "db/ValueText.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vardof::db {

class Statement;
class Transaction;

// Firebird's limits on one statement, each kept well below the server's own
// figure: what a row costs is estimated before its values are known (text
// counted in characters, an input at its declared size).
struct BlockLimits
{
    static constexpr int kMaxTextBytes = 48000;    // the statement's text (64 KB)
    static constexpr int kMaxMessageBytes = 48000; // the input message (64 KB)
    static constexpr int kMaxParameters = 32000;   // input markers (32767: a value and its null flag each)
    static constexpr int kMaxContexts = 240;       // tables named in one statement (255)
};

// What one row adds to a block.
struct BlockRowCost
{
    int textBytes = 0;    // the text of its statements (and declarations)
    int messageBytes = 0; // its inputs in the input message
    int parameters = 0;   // its input markers
    int contexts = 0;     // the tables its statements name: a lookup, an update, an insert count one each
};

// Rows a block may carry: at most `wanted`, and within every limit. Below 2
// no block is worth sending and the rows go one at a time.
int blockRows(int wanted, const BlockRowCost &row);

// The bytes one input of this type takes in the input message: text at four
// bytes a character (the connection's character set may need them) with its
// length, anything else at its size; each with its null flag and alignment.
int inputBytes(int typeCode, int length);

// Whether a block gives back one whole number per row (its RETURNS, one
// output per row, and a SUSPEND at its end) or nothing.
enum class BlockResults { None, PerRow };

// How a row went on its own.
enum class RowOutcome {
    Written, // its statements went through (or it had nothing to write)
    Failed,  // refused and reported; the run goes on
    Stop     // the run ends here (connection lost, too many failures)
};

// The inputs of a block, bound in the order the block declares them.
class BlockInputs
{
public:
    explicit BlockInputs(Statement &statement) : m_statement(statement) { }
    void add(const FieldValue &value);
    void add(FieldValue &&value);

private:
    Statement &m_statement;
    int m_next = 0;
};

// One prepared block of a fixed number of rows.
class BlockStatement
{
public:
    BlockStatement(Transaction &transaction, const QString &text, BlockResults results);
    ~BlockStatement();
    BlockStatement(const BlockStatement &) = delete;
    BlockStatement &operator=(const BlockStatement &) = delete;

    // False when the server will not take the text (a type TYPE OF COLUMN
    // does not describe, a block too large): the rows go one at a time.
    bool prepare();
    BlockInputs inputs();
    // Runs what was bound. True when the server took the block, with one
    // result per row in `results` when the block gives them back; false
    // when it refused it (undone whole), with its reason in `refusal`.
    bool run(int rows, std::vector<qint64> &results, std::optional<Error> &refusal);

private:
    std::unique_ptr<Statement> m_statement;
    BlockResults m_results;
};

template <class Row>
class BlockWriter
{
public:
    struct Steps
    {
        // The row's inputs, in the order the block declares them.
        std::function<void(const Row &, BlockInputs &)> bind;
        // The row with its own single statements; it reports its own failure.
        std::function<RowOutcome(const Row &)> alone;
        // A block the server took: its rows and, when the block gives them
        // back, one result per row (empty otherwise).
        std::function<void(const std::vector<Row> &, const std::vector<qint64> &)> written;
    };

    explicit BlockWriter(Steps steps) : m_steps(std::move(steps)) { }

    // Prepares the block of `rows` rows (blockRows() gives how many fit).
    // False, and every row goes alone, when there are fewer than 2 or the
    // server will not take the text.
    bool open(Transaction &transaction, int rows, const QString &text, BlockResults results)
    {
        close();
        if (rows < 2)
            return false;
        auto block = std::make_unique<BlockStatement>(transaction, text, results);
        if (!block->prepare())
            return false;
        m_block = std::move(block);
        m_rows.resize(size_t(rows));
        return true;
    }

    // A second block for the same rows, with the same inputs in the same
    // order: when the first is refused for a reason `when` accepts, the rows
    // are sent again in the second, and so is every later block. False when
    // the server will not take it (the first block is kept alone).
    bool openSecond(Transaction &transaction, const QString &text, BlockResults results,
                    std::function<bool(const Error &)> when)
    {
        m_second.reset();
        m_secondInUse = false;
        if (!m_block)
            return false;
        auto block = std::make_unique<BlockStatement>(transaction, text, results);
        if (!block->prepare())
            return false;
        m_second = std::move(block);
        m_secondWhen = std::move(when);
        return true;
    }

    // Every later block goes to the second block at once: the caller
    // learnt from a row alone that the first would be refused. No effect
    // without a second block.
    void useSecond() { m_secondInUse = m_second != nullptr; }

    // When a refused block's rows all go through on their own, the block
    // was refused for a reason of its own, and the rest of the run is
    // written one row at a time.
    void setStopAfterRefusalOfItsOwn(bool stop) { m_stopAfterOwnRefusal = stop; }

    bool sendsBlocks() const { return m_block != nullptr; }
    int rowsPerBlock() const { return m_block ? int(m_rows.size()) : 0; }
    int waiting() const { return int(m_waiting); }

    // Takes a row. While blocks are sent it waits for its block (the slot's
    // earlier contents are swapped into `row` for reuse), and a full block
    // is sent; otherwise it runs alone at once. False when a row alone
    // stopped the run.
    bool add(Row &&row)
    {
        if (!m_block)
            return m_steps.alone(row) != RowOutcome::Stop;
        using std::swap;
        swap(m_rows[m_waiting], row);
        if (++m_waiting < m_rows.size())
            return true;
        return flush();
    }

    // Sends what waits: a full block as a block, fewer rows one at a time.
    // False when a row alone stopped the run.
    bool flush()
    {
        const size_t count = std::exchange(m_waiting, 0);
        if (count == 0)
            return true;
        if (count == m_rows.size() && sendBlock())
            return true;
        bool anyFailed = false;
        for (size_t k = 0; k < count; ++k) {
            const RowOutcome outcome = m_steps.alone(m_rows[k]);
            if (outcome == RowOutcome::Stop)
                return false;
            anyFailed = anyFailed || outcome == RowOutcome::Failed;
        }
        if (count == m_rows.size() && !anyFailed && m_stopAfterOwnRefusal)
            close();
        return true;
    }

    // Sends what waits (fewer rows than a block go one at a time) and
    // writes every later row alone. False when a row alone stopped the run.
    bool finish()
    {
        const bool goesOn = flush();
        close();
        return goesOn;
    }

private:
    void close()
    {
        m_block.reset();
        m_second.reset();
        m_secondInUse = false;
        m_waiting = 0;
        m_rows.clear();
    }

    bool run(BlockStatement &block)
    {
        try {
            BlockInputs inputs = block.inputs();
            for (const Row &row : m_rows)
                m_steps.bind(row, inputs);
        } catch (const Error &e) {
            // A value the block's input does not take: the rows go alone,
            // where the single statement says what is wrong with it.
            m_refusal = e;
            return false;
        }
        if (!block.run(int(m_rows.size()), m_results, m_refusal))
            return false;
        m_steps.written(m_rows, m_results);
        return true;
    }

    bool sendBlock()
    {
        if (m_secondInUse)
            return run(*m_second);
        if (run(*m_block))
            return true;
        if (!m_second || !m_refusal || !m_secondWhen || !m_secondWhen(*m_refusal))
            return false;
        m_secondInUse = true;
        return run(*m_second);
    }

    Steps m_steps;
    std::unique_ptr<BlockStatement> m_block;
    std::unique_ptr<BlockStatement> m_second;
    std::function<bool(const Error &)> m_secondWhen;
    bool m_secondInUse = false;
    bool m_stopAfterOwnRefusal = false;
    std::vector<Row> m_rows;
    size_t m_waiting = 0;
    std::vector<qint64> m_results;
    std::optional<Error> m_refusal;
};

} // namespace vardof::db
