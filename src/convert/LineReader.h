#pragma once

// Reads the source a chunk at a time and hands out its lines without their
// line end: CR LF, LF or CR alone, also mixed, unless the line end of the
// file was decided (platform::scanTextFile): then a LF file keeps a lone CR
// as data and a CR file ends its lines with CR; the last line may lack it.
// A line longer than the limit is not kept: its bytes are dropped as they
// come and only its length is handed out, so the buffer never holds much
// more than one limit and one chunk. Internal to the conversion engines;
// a read error ends the lines and is told by failed().

#include <QString>

#include "platform/ReadBuffer.h"
#include "platform/TextFile.h"

#include <optional>

#include <string_view>

namespace vardof::convert {

class LineReader
{
public:
    enum Result { End, Line, TooLong };
    // Bytes read from the file at a time.
    static constexpr qsizetype kChunk = 1 << 20;

    explicit LineReader(qint64 longest) : m_buffer(kChunk), m_longest(longest) { }

    bool open(const QString &path);
    // The file's line end, as the pass over it decided.
    void setLineEnd(platform::LineEnd lineEnd) { m_lineEnd = lineEnd; }
    QString errorString() const { return m_buffer.file().errorString(); }
    bool failed() const { return m_buffer.failed(); }
    // Whether the line just handed out had a line end (only a file's last
    // line can lack one).
    bool lineEnded() const { return m_lineEnded; }

    // *line is valid until the next call; *length is the line's length in
    // both cases.
    Result next(std::string_view *line, qint64 *length);

private:
    bool skipLineFeed();

    platform::ReadBuffer m_buffer;
    qint64 m_longest;
    std::optional<platform::LineEnd> m_lineEnd;
    bool m_skipLf = false;
    bool m_lineEnded = false;
    qint64 m_dropped = 0; // bytes of the current line already let go
};

} // namespace vardof::convert
