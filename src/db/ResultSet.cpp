/*
 * Walks an open cursor one row at a time, fetching into a buffer laid out by RowLayout, which
 * decodes columns on demand. The shared attachment and transaction impls stay alive as long as
 * this object does. That lets blob columns still be read and lets close() tell whether the
 * server-side cursor still exists. next() closes the cursor at the end, so a finished ResultSet
 * reports isOpen() as false.
 */
#include "db/ResultSet.h"
#include "db/Error.h"
#include "db/Internal.h"
#include "db/Row.h"

namespace vardof::db {

using namespace detail;

ResultSet::ResultSet() = default;

// The buffer holds one whole message, and every fetchNext overwrites it with the next row.
ResultSet::ResultSet(Firebird::IResultSet *cursor, std::shared_ptr<RowLayout> layout,
                     std::shared_ptr<AttachmentImpl> att, std::shared_ptr<TransactionImpl> tra)
    : m_cursor(cursor)
    , m_layout(std::move(layout))
    , m_att(std::move(att))
    , m_tra(std::move(tra))
    , m_buffer(m_layout->length)
{
}

ResultSet::~ResultSet()
{
    close();
}

ResultSet::ResultSet(ResultSet &&other) noexcept
    : m_cursor(std::move(other.m_cursor))
    , m_layout(std::move(other.m_layout))
    , m_att(std::move(other.m_att))
    , m_tra(std::move(other.m_tra))
    , m_buffer(std::move(other.m_buffer))
    , m_hasRow(std::exchange(other.m_hasRow, false))
    , m_status(std::move(other.m_status))
{
}

ResultSet &ResultSet::operator=(ResultSet &&other) noexcept
{
    if (this != &other) {
        // The cursor held so far is closed before this object takes over the other one.
        close();
        m_cursor = std::move(other.m_cursor);
        m_layout = std::move(other.m_layout);
        m_att = std::move(other.m_att);
        m_tra = std::move(other.m_tra);
        m_buffer = std::move(other.m_buffer);
        m_hasRow = std::exchange(other.m_hasRow, false);
        m_status = std::move(other.m_status);
    }
    return *this;
}

void ResultSet::close() noexcept
{
    // A cursor whose transaction already ended is gone on the server:
    // only the client object is left to release.
    if (m_tra && m_tra->transaction) {
        Status st;
        // finish() lets go of the client object whether or not the close succeeds; any error is
        // dropped, since close() is noexcept.
        m_cursor.finish([](Firebird::IResultSet *c, Firebird::CheckStatusWrapper *s) { c->close(s); }, st);
    } else {
        m_cursor.reset();
    }
    m_hasRow = false;
}

bool ResultSet::next()
{
    if (!m_cursor)
        return false;
    // The Status is made on the first fetch and reused afterwards, cleared before each call.
    if (!m_status)
        m_status = std::make_unique<Status>();
    Status &st = *m_status;
    st.clear();
    // Counted as a call under way for the whole fetch, so a cancel from another thread can see it.
    const CallUnderWay call(m_att.get());
    const int rc = m_cursor->fetchNext(&st, m_buffer.data());
    if (st.failed()) {
        m_hasRow = false;
        st.raise();
    }
    // Any result other than RESULT_OK, such as no more data, ends the rows and closes the cursor;
    // later calls return false.
    m_hasRow = rc == Firebird::IStatus::RESULT_OK;
    if (!m_hasRow)
        close();
    return m_hasRow;
}

int ResultSet::columnCount() const
{
    return m_layout ? int(m_layout->columns.size()) : 0;
}

const std::vector<Column> &ResultSet::columns() const
{
    static const std::vector<Column> none;
    return m_layout ? m_layout->columns : none;
}

int ResultSet::indexOf(const QString &name) const
{
    return m_layout ? m_layout->indexOf(name) : -1;
}

int ResultSet::checkedIndex(const QString &name) const
{
    const int i = indexOf(name);
    // An unknown name throws instead of giving -1.
    if (i < 0)
        throw Error(QStringLiteral("Campo %1 non trovato").arg(name));
    return i;
}

bool ResultSet::isNull(int column) const
{
    return m_layout->isNull(m_buffer.data(), column);
}

FieldValue ResultSet::value(int column) const
{
    // Reads the row fetched last; a blob column is read at this point, through the attachment and
    // transaction kept here.
    return m_layout->value(m_buffer.data(), column, m_att.get(), m_tra.get());
}

QString ResultSet::text(int column) const
{
    return m_layout->text(m_buffer.data(), column, m_att.get(), m_tra.get());
}

FieldValue ResultSet::value(const QString &name) const
{
    return value(checkedIndex(name));
}

QString ResultSet::text(const QString &name) const
{
    return text(checkedIndex(name));
}

std::optional<qint64> ResultSet::toInt64(int column) const
{
    const FieldValue v = value(column);
    return v ? db::toInt64(*v) : std::nullopt;
}

std::optional<double> ResultSet::toDouble(int column) const
{
    const FieldValue v = value(column);
    return v ? db::toDouble(*v) : std::nullopt;
}

// Starts from the current position, so rows already passed by next() are left out; the cursor ends
// closed.
std::vector<std::vector<FieldValue>> ResultSet::fetchAll()
{
    std::vector<std::vector<FieldValue>> rows;
    while (next()) {
        std::vector<FieldValue> row;
        row.reserve(size_t(columnCount()));
        for (int i = 0; i < columnCount(); ++i)
            row.push_back(value(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace vardof::db
