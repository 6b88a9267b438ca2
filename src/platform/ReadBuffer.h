#pragma once

// A file read a chunk at a time into one buffer that keeps the bytes not
// handed out yet, and the search for a byte in what it holds: the part the
// line readers share (platform::TextLineReader, the conversion's reader).
// Each byte is looked at once per byte searched for however long the lines
// are: the last position searched is remembered, for two bytes at most
// (LF and CR). The caller owns the position of its next line (setStart).

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace vardof::platform {

class ReadBuffer
{
public:
    explicit ReadBuffer(qsizetype chunk) : m_chunk(std::max<qsizetype>(chunk, 1)) { }

    QFile &file() { return m_file; }
    const QFile &file() const { return m_file; }
    // Empties the buffer and forgets the searches, for a file read anew.
    void reset();

    const char *data() const { return m_buffer.constData(); }
    qsizetype size() const { return m_buffer.size(); }
    // The first byte not handed out yet.
    qsizetype start() const { return m_start; }
    void setStart(qsizetype start) { m_start = start; }
    // The file gave its last byte (or failed: failed()).
    bool atEnd() const { return m_eof; }
    bool failed() const { return m_failed; }

    // The first `c` at or after start(), or -1 when the buffer holds none.
    qsizetype find(char c)
    {
        Search &s = m_searches[0].c == c ? m_searches[0] : search(c);
        if (s.found >= m_start)
            return s.found;
        const qsizetype from = std::max(m_start, s.scanned);
        const qsizetype n = m_buffer.size();
        if (from < n) {
            const char *base = m_buffer.constData();
            if (const void *hit = std::memchr(base + from, c, size_t(n - from))) {
                s.found = static_cast<const char *>(hit) - base;
                s.scanned = s.found + 1;
                return s.found;
            }
        }
        s.found = -1;
        s.scanned = n;
        return -1;
    }

    // Drops what was handed out, then reads one chunk after the rest: the
    // bytes read; 0 at the end of the file and -1 on a read error, both
    // leaving atEnd() true.
    qint64 refill();

private:
    struct Search
    {
        char c = 0;
        qsizetype found = -1;  // where c was last found
        qsizetype scanned = 0; // the bytes before this hold no c past `found`
    };
    Search &search(char c);

    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_chunk;
    qsizetype m_start = 0;
    Search m_searches[2];
    bool m_eof = false;
    bool m_failed = false;
};

} // namespace vardof::platform
