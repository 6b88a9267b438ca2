/*
 * Implements the buffer's reset, the slot choice for a searched byte and the refill that drops
 * handed-out bytes before reading the next chunk after the rest.
 */
#include "platform/ReadBuffer.h"

namespace vardof::platform {

void ReadBuffer::reset()
{
    m_buffer.clear();
    m_start = 0;
    m_searches[0] = Search();
    m_searches[1] = Search();
    m_eof = false;
    m_failed = false;
}

ReadBuffer::Search &ReadBuffer::search(char c)
{
    // The first byte asked for keeps the first place; a second one the other.
    if (m_searches[0].c == 0) {
        m_searches[0].c = c;
        return m_searches[0];
    }
    if (m_searches[1].c != c)
        m_searches[1] = Search{c};
    return m_searches[1];
}

qint64 ReadBuffer::refill()
{
    if (m_eof)
        return 0;
    if (m_start > 0) {
        for (Search &s : m_searches) {
            // Positions shift left by m_start. A hit before m_start was already handed out, so it
            // is forgotten: found 10 with start 4 becomes 6, found 3 becomes -1.
            s.found = s.found >= m_start ? s.found - m_start : -1;
            s.scanned = std::max<qsizetype>(0, s.scanned - m_start);
        }
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + m_chunk);
    const qint64 got = m_file.read(m_buffer.data() + old, m_chunk);
    // Shrinks back to what was read; a failed read of -1 adds nothing.
    m_buffer.resize(old + qsizetype(std::max<qint64>(got, 0)));
    if (got < 0)
        m_failed = true;
    if (got <= 0)
        m_eof = true;
    return got;
}

} // namespace vardof::platform
