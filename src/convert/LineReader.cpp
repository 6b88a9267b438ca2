#include "convert/LineReader.h"

namespace vardof::convert {

bool LineReader::open(const QString &path)
{
    m_buffer.file().close();
    m_buffer.file().setFileName(path);
    m_buffer.reset();
    m_skipLf = false;
    m_lineEnded = false;
    m_dropped = 0;
    m_lineEnd.reset();
    return m_buffer.file().open(QIODevice::ReadOnly);
}

LineReader::Result LineReader::next(std::string_view *line, qint64 *length)
{
    for (;;) {
        if (m_skipLf && !skipLineFeed()) {
            m_buffer.refill();
            continue;
        }
        const bool lfFile = m_lineEnd == platform::LineEnd::Lf;
        const bool crFile = m_lineEnd == platform::LineEnd::Cr;
        const qsizetype lf = crFile ? -1 : m_buffer.find('\n');
        const qsizetype cr = lfFile ? -1 : m_buffer.find('\r');
        const qsizetype hit = cr >= 0 && (lf < 0 || cr < lf) ? cr : lf;
        const char *base = m_buffer.data();
        const qsizetype size = m_buffer.size();
        const qsizetype start = m_buffer.start();
        const bool eof = m_buffer.atEnd();
        if (hit >= 0 || (eof && (start < size || m_dropped > 0))) {
            qsizetype end = hit >= 0 ? hit : size;
            // In a LF file the CR before the LF belongs to the line end, as a
            // CR left at the very end does.
            if (lfFile && end > start && base[end - 1] == '\r')
                --end;
            const qint64 bytes = m_dropped + (end - start);
            const bool kept = m_dropped == 0;
            if (kept)
                *line = std::string_view(base + start, size_t(bytes));
            *length = bytes;
            m_lineEnded = hit >= 0 || (lfFile && end < size);
            m_skipLf = !m_lineEnd && hit >= 0 && base[hit] == '\r';
            m_buffer.setStart(hit >= 0 ? hit + 1 : size);
            m_dropped = 0;
            if (!kept || bytes > m_longest) {
                *line = std::string_view();
                return TooLong;
            }
            return Line;
        }
        if (eof)
            return End;
        // Past the limit no line end can make the line short enough:
        // drop what is held of it.
        const qsizetype pending = size - start;
        if (m_dropped > 0 || pending > m_longest) {
            m_dropped += pending;
            m_buffer.setStart(size);
        }
        m_buffer.refill();
    }
}

// The line before ended with a CR: a LF right after it is the rest of the
// same line end. False when the buffer must be refilled to know.
bool LineReader::skipLineFeed()
{
    const qsizetype start = m_buffer.start();
    if (start < m_buffer.size()) {
        if (m_buffer.data()[start] == '\n')
            m_buffer.setStart(start + 1);
        m_skipLf = false;
        return true;
    }
    if (!m_buffer.atEnd())
        return false;
    m_skipLf = false;
    return true;
}

} // namespace vardof::convert
