/*
 * Sizes blocks from per-row cost estimates and wraps one prepared Statement for a block.
 * BlockInputs binds values to consecutive input positions, and BlockStatement prepares the block
 * text and runs it. A block must be prepared before inputs() or run() is called. A server refusal
 * comes back as false, with the Error kept rather than thrown.
 */
#include "db/BlockWriter.h"

#include "db/Column.h"
#include "db/ResultSet.h"
#include "db/Statement.h"

#include <algorithm>
#include <cassert>

namespace vardof::db {

int blockRows(int wanted, const BlockRowCost &row)
{
    // A per-row cost of zero or less puts no bound from that limit. Example: textBytes 300 allows
    // 48000/300 = 160 rows, contexts 3 allows 240/3 = 80, so wanted 200 gives 80.
    const auto within = [](int limit, int perRow) { return perRow > 0 ? limit / perRow : limit; };
    return std::min({wanted, within(BlockLimits::kMaxTextBytes, row.textBytes),
                     within(BlockLimits::kMaxMessageBytes, row.messageBytes),
                     within(BlockLimits::kMaxParameters, row.parameters),
                     within(BlockLimits::kMaxContexts, row.contexts)});
}

int inputBytes(int typeCode, int length)
{
    const bool text = typeCode == TypeChar || typeCode == TypeVarchar;
    // Example: VARCHAR(30) counts 30*4+2+8 = 130 bytes, and an input of length 4 counts 4+8 = 12.
    return (text ? length * 4 + 2 : length) + 8;
}

void BlockInputs::add(const FieldValue &value)
{
    m_statement.setParam(m_next++, value);
}

void BlockInputs::add(FieldValue &&value)
{
    m_statement.setParam(m_next++, std::move(value));
}

BlockStatement::BlockStatement(Transaction &transaction, const QString &text, BlockResults results)
    : m_statement(std::make_unique<Statement>(transaction, text, ParamStyle::AsWritten))
    , m_results(results)
{
}

BlockStatement::~BlockStatement() = default;

bool BlockStatement::prepare()
{
    try {
        m_statement->prepare();
        return true;
    } catch (const Error &) {
        return false;
    }
}

BlockInputs BlockStatement::inputs()
{
    // Inputs bound to a text the server never took would go nowhere.
    assert(m_statement->isPrepared());
    return BlockInputs(*m_statement);
}

bool BlockStatement::run(int rows, std::vector<qint64> &results, std::optional<Error> &refusal)
{
    assert(m_statement->isPrepared());
    results.clear();
    refusal.reset();
    try {
        if (m_results == BlockResults::None) {
            m_statement->execute();
            return true;
        }
        // A block with outputs is a cursor whose one row comes with the
        // block's end: without it the block has not run.
        ResultSet rs = m_statement->open();
        if (!rs.next())
            return false;
        results.reserve(size_t(rows));
        for (int k = 0; k < rows; ++k)
            results.push_back(rs.toInt64(k).value_or(0));
        return true;
    } catch (const Error &e) {
        results.clear();
        refusal = e;
        return false;
    }
}

} // namespace vardof::db
