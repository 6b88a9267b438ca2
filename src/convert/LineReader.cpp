#include "convert/LineReader.h"

#include <algorithm>
#include <cstring>

namespace vardof::convert {

bool LineReader::open(const QString &path)
{
    m_file.close();
    m_file.setFileName(path);
    m_buffer.clear();
    m_start = 0;
    m_lf = m_cr = -1;
    m_lfScanned = m_crScanned = 0;
    m_eof = false;
    m_failed = false;
    m_skipLf = false;
    m_lineEnded = false;
    m_dropped = 0;
    m_lineEnd.reset();
    return m_file.open(QIODevice::ReadOnly);
}

LineReader::Result LineReader::next(std::string_view *line, qint64 *length)
{
    for (;;) {
        if (m_skipLf && !skipLineFeed()) {
            refill();
            continue;
        }
        const bool lfFile = m_lineEnd == platform::LineEnd::Lf;
        const bool crFile = m_lineEnd == platform::LineEnd::Cr;
        const qsizetype lf = crFile ? -1 : nextOf('\n', m_lf, m_lfScanned);
        const qsizetype cr = lfFile ? -1 : nextOf('\r', m_cr, m_crScanned);
        const qsizetype hit = cr >= 0 && (lf < 0 || cr < lf) ? cr : lf;
        const char *base = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        if (hit >= 0 || (m_eof && (m_start < size || m_dropped > 0))) {
            qsizetype end = hit >= 0 ? hit : size;
            // In a LF file the CR before the LF belongs to the line end, as a
            // CR left at the very end does.
            if (lfFile && end > m_start && base[end - 1] == '\r')
                --end;
            const qint64 bytes = m_dropped + (end - m_start);
            const bool kept = m_dropped == 0;
            if (kept)
                *line = std::string_view(base + m_start, size_t(bytes));
            *length = bytes;
            m_lineEnded = hit >= 0 || (lfFile && end < size);
            m_skipLf = !m_lineEnd && hit >= 0 && base[hit] == '\r';
            m_start = hit >= 0 ? hit + 1 : size;
            m_dropped = 0;
            if (!kept || bytes > m_longest) {
                *line = std::string_view();
                return TooLong;
            }
            return Line;
        }
        if (m_eof)
            return End;
        // Past the limit no line end can make the line short enough:
        // drop what is held of it.
        const qsizetype pending = size - m_start;
        if (m_dropped > 0 || pending > m_longest) {
            m_dropped += pending;
            m_start = size;
        }
        refill();
    }
}

// The line before ended with a CR: a LF right after it is the rest of the
// same line end. False when the buffer must be refilled to know.
bool LineReader::skipLineFeed()
{
    if (m_start < m_buffer.size()) {
        if (m_buffer.at(m_start) == '\n')
            ++m_start;
        m_skipLf = false;
        return true;
    }
    if (!m_eof)
        return false;
    m_skipLf = false;
    return true;
}

// The first `c` at or after m_start, or -1 when the buffer holds none;
// each byte is looked at once per kind, however the lines end.
qsizetype LineReader::nextOf(char c, qsizetype &found, qsizetype &scanned)
{
    if (found >= m_start)
        return found;
    const qsizetype from = std::max(m_start, scanned);
    const qsizetype n = m_buffer.size();
    if (from < n) {
        const char *base = m_buffer.constData();
        if (const void *hit = std::memchr(base + from, c, size_t(n - from))) {
            found = static_cast<const char *>(hit) - base;
            scanned = found + 1;
            return found;
        }
    }
    found = -1;
    scanned = n;
    return -1;
}

void LineReader::refill()
{
    const auto shift = [&](qsizetype &found, qsizetype &scanned) {
        found = found >= m_start ? found - m_start : -1;
        scanned = std::max<qsizetype>(0, scanned - m_start);
    };
    shift(m_lf, m_lfScanned);
    shift(m_cr, m_crScanned);
    m_buffer.remove(0, m_start);
    m_start = 0;
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + kChunk);
    const qint64 got = m_file.read(m_buffer.data() + old, kChunk);
    if (got < 0)
        m_failed = true;
    m_buffer.resize(old + std::max<qint64>(got, 0));
    if (got <= 0)
        m_eof = true;
}

} // namespace vardof::convert
