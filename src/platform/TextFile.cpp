#include "platform/TextFile.h"

#include "core/Cp1252.h"
#include "platform/HostPaths.h"
#include "platform/OutputFile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace vardof::platform {

std::optional<QStringList> readTextLines(const QString &path, QString *errorString)
{
    // The file's encoding is decided as for every other text file: a script
    // saved as UTF-8 (with or without its byte-order mark) reads as written.
    const TextFileScan scan = scanTextFile(path);
    if (!scan.ok) {
        if (errorString)
            *errorString = scan.error;
        return std::nullopt;
    }
    TextLineReader reader;
    reader.setEncoding(scan.encoding);
    if (!reader.open(path)) {
        if (errorString)
            *errorString = reader.errorString();
        return std::nullopt;
    }
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines << line;
    if (reader.failed()) {
        if (errorString)
            *errorString = reader.errorString();
        return std::nullopt;
    }
    return lines;
}

bool writeTextLines(const QString &path, const QStringList &lines, bool *lossy,
                    QString *errorString)
{
    // Through a temporary file: a script or a definition being saved
    // replaces the previous one only once it is whole.
    OutputFile out(path);
    bool ok = out.open();
    for (qsizetype i = 0; ok && i < lines.size(); ++i)
        ok = out.writeText(lines[i]) && out.write("\r\n", 2);
    ok = ok && out.commit();
    if (lossy)
        *lossy = out.hadUnencodable();
    if (!ok && errorString)
        *errorString = out.errorString();
    return ok;
}

// ---- scan ------------------------------------------------------------------

namespace {

constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighs = 0x8080808080808080ULL;

constexpr quint64 kLows = 0x7F7F7F7F7F7F7F7FULL;

// 0x80 in every byte of `w` that equals `c`, 0 in the others.
inline quint64 bytesEqual(quint64 w, unsigned char c)
{
    const quint64 v = w ^ (kOnes * c);
    return ~(((v & kLows) + kLows) | v | kLows);
}

// UTF-8 checked a byte at a time across chunk boundaries: overlong forms,
// surrogates and code points past U+10FFFF are not UTF-8.
struct Utf8Check
{
    bool valid = true;
    bool multiByte = false;
    int need = 0;
    quint32 cp = 0;
    quint32 least = 0;

    void byte(unsigned char c)
    {
        if (need > 0) {
            if ((c & 0xC0) != 0x80) {
                valid = false;
                return;
            }
            cp = (cp << 6) | (c & 0x3F);
            if (--need == 0) {
                if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                    valid = false;
                multiByte = true;
            }
            return;
        }
        if (c < 0x80)
            return;
        if ((c & 0xE0) == 0xC0) {
            need = 1;
            least = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            need = 2;
            least = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            need = 3;
            least = 0x10000;
            cp = c & 0x07;
        } else {
            valid = false;
        }
    }
};

// Line ends, NUL bytes and the UTF-8 check of a file's bytes, fed a chunk at
// a time.
struct ByteScan
{
    Utf8Check utf8;
    qint64 lines = 0;
    bool previousCr = false;
    quint64 nul = 0;

    void byte(unsigned char c)
    {
        nul |= c == 0;
        if (c == '\n') {
            if (!previousCr)
                ++lines; // the LF of a CR LF was counted with its CR
            previousCr = false;
        } else if (c == '\r') {
            ++lines;
            previousCr = true;
        } else {
            previousCr = false;
        }
        if (utf8.valid)
            utf8.byte(c);
    }

    void chunk(const unsigned char *p, qint64 n)
    {
        qint64 i = 0;
        // Eight bytes at a time while they hold nothing the UTF-8 check must
        // see: the line ends are counted from masks (a LF right after a CR
        // is the same line end). Most of a file goes by this way.
        while (i + 8 <= n) {
            const quint64 w = qFromLittleEndian<quint64>(p + i);
            const bool plain = !utf8.valid || (utf8.need == 0 && (w & kHighs) == 0);
            if (!plain) {
                for (int k = 0; k < 8; ++k)
                    byte(p[i + k]);
                i += 8;
                continue;
            }
            nul |= bytesEqual(w, 0);
            const quint64 lf = bytesEqual(w, '\n');
            const quint64 cr = bytesEqual(w, '\r');
            if (lf | cr) {
                lines += qPopulationCount(cr) + qPopulationCount(lf) - qPopulationCount((cr << 8) & lf);
                if (previousCr && (lf & 0x80))
                    --lines;
                previousCr = (cr >> 56) != 0;
            } else {
                previousCr = false;
            }
            i += 8;
        }
        for (; i < n; ++i)
            byte(p[i]);
    }
};

} // namespace

TextFileScan scanTextFile(const QString &path, int chunkSize)
{
    TextFileScan scan;
    QFile f(toNativeLocal(path));
    if (!f.open(QIODevice::ReadOnly)) {
        scan.error = f.errorString();
        return scan;
    }
    QByteArray buffer(std::max(chunkSize, 1), Qt::Uninitialized);
    ByteScan bytes;
    unsigned char last = 0;
    unsigned char head[3] = {0, 0, 0};
    qint64 total = 0;
    for (;;) {
        const qint64 n = f.read(buffer.data(), buffer.size());
        if (n < 0) {
            scan.error = f.errorString();
            return scan;
        }
        if (n == 0)
            break;
        const auto *p = reinterpret_cast<const unsigned char *>(buffer.constData());
        for (qint64 k = 0; k < n && total + k < 3; ++k)
            head[total + k] = p[k];
        total += n;
        bytes.chunk(p, n);
        last = p[n - 1];
    }
    if (total > 0 && last != '\n' && last != '\r')
        ++bytes.lines; // a last line without its line end
    scan.ok = true;
    scan.lines = bytes.lines;
    scan.nulBytes = bytes.nul != 0;
    scan.byteOrderMark = total >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
    const bool utf8File = bytes.utf8.valid && bytes.utf8.need == 0 && bytes.utf8.multiByte;
    scan.encoding = scan.byteOrderMark || utf8File ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    return scan;
}

// ---- reader ----------------------------------------------------------------

TextLineReader::TextLineReader(int chunkSize) : m_chunkSize(std::max(chunkSize, 1)) {}

bool TextLineReader::open(const QString &path)
{
    close();
    m_file.setFileName(toNativeLocal(path));
    return m_file.open(QIODevice::ReadOnly);
}

void TextLineReader::close()
{
    m_file.close();
    m_buffer.clear();
    m_start = 0;
    m_lf = m_cr = -1;
    m_lfScanned = m_crScanned = 0;
    m_eof = false;
    m_failed = false;
    m_lineEnded = false;
    m_lineNumber = 0;
    m_consumed = 0;
}

bool TextLineReader::fill()
{
    if (m_eof)
        return false;
    // Keep the unread tail, then read a whole chunk after it.
    if (m_start > 0) {
        const auto shift = [&](qsizetype &found, qsizetype &scanned) {
            found = found >= m_start ? found - m_start : -1;
            scanned = std::max<qsizetype>(0, scanned - m_start);
        };
        shift(m_lf, m_lfScanned);
        shift(m_cr, m_crScanned);
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    const qsizetype old = m_buffer.size();
    m_buffer.resize(old + m_chunkSize);
    const qint64 n = m_file.read(m_buffer.data() + old, m_chunkSize);
    if (n < 0) {
        m_failed = true;
        m_eof = true;
        m_buffer.resize(old);
        return false;
    }
    m_buffer.resize(old + qsizetype(n));
    if (n == 0)
        m_eof = true;
    return n > 0;
}

qsizetype TextLineReader::nextOf(char c, qsizetype &found, qsizetype &scannedTo)
{
    if (found >= m_start)
        return found;
    const qsizetype from = std::max(m_start, scannedTo);
    const qsizetype n = m_buffer.size();
    if (from < n) {
        const char *base = m_buffer.constData();
        if (const void *hit = std::memchr(base + from, c, size_t(n - from))) {
            found = static_cast<const char *>(hit) - base;
            scannedTo = found + 1;
            return found;
        }
    }
    found = -1;
    scannedTo = n;
    return -1;
}

std::string_view TextLineReader::nextLine(bool *found)
{
    *found = false;
    if (!m_file.isOpen())
        return {};
    for (;;) {
        const qsizetype lf = nextOf('\n', m_lf, m_lfScanned);
        const qsizetype cr = nextOf('\r', m_cr, m_crScanned);
        qsizetype end = -1;
        qsizetype after = -1;
        if (cr >= 0 && (lf < 0 || cr < lf)) {
            if (cr + 1 >= m_buffer.size() && !m_eof) {
                // Whether a LF follows is in the next chunk.
                fill();
                continue;
            }
            end = cr;
            after = cr + 1 < m_buffer.size() && m_buffer.at(cr + 1) == '\n' ? cr + 2 : cr + 1;
        } else if (lf >= 0) {
            end = lf;
            after = lf + 1;
        }
        if (end >= 0) {
            const std::string_view view(m_buffer.constData() + m_start, size_t(end - m_start));
            m_consumed += after - m_start;
            m_start = after;
            ++m_lineNumber;
            m_lineEnded = true;
            *found = true;
            return view;
        }
        if (!fill())
            break;
    }
    if (m_start >= m_buffer.size())
        return {};
    // The last line has no line end.
    const std::string_view view(m_buffer.constData() + m_start, size_t(m_buffer.size() - m_start));
    m_consumed += m_buffer.size() - m_start;
    m_start = m_buffer.size();
    ++m_lineNumber;
    m_lineEnded = false;
    *found = true;
    return view;
}

bool TextLineReader::readRawLine(QByteArray &line)
{
    bool found = false;
    const std::string_view view = nextLine(&found);
    if (found)
        line = QByteArray(view.data(), qsizetype(view.size()));
    return found;
}

bool TextLineReader::readLine(QString &line)
{
    bool found = false;
    std::string_view view = nextLine(&found);
    if (!found)
        return false;
    if (m_encoding == TextEncoding::Utf8) {
        if (m_lineNumber == 1 && view.size() >= 3 && view.substr(0, 3) == "\xEF\xBB\xBF")
            view.remove_prefix(3);
        line = QString::fromUtf8(view.data(), qsizetype(view.size()));
    } else {
        line = core::fromCp1252(view);
    }
    return true;
}

// ---- writer ----------------------------------------------------------------

TextLineWriter::TextLineWriter(int bufferSize) : m_bufferSize(std::max(bufferSize, 16))
{
    m_buffer.reserve(m_bufferSize + 1024);
}

TextLineWriter::~TextLineWriter()
{
    close();
}

bool TextLineWriter::open(const QString &path, Mode mode)
{
    close();
    m_failed = false;
    m_lines = 0;
    m_unencodableLines = 0;
    m_lineLossy = false;
    m_partialLine.clear();
    m_file.setFileName(toNativeLocal(path));
    const QIODevice::OpenMode flags = mode == Append
                                          ? QIODevice::WriteOnly | QIODevice::Append
                                          : QIODevice::WriteOnly | QIODevice::Truncate;
    return m_file.open(flags);
}

bool TextLineWriter::append(const QString &text, bool endLine)
{
    if (m_failed || !m_file.isOpen())
        return false;
    bool lossy = false;
    core::appendCp1252(text, m_buffer, &lossy);
    m_lineLossy = m_lineLossy || lossy;
    if (m_handler)
        m_partialLine += text;
    if (endLine) {
        m_buffer += "\r\n";
        ++m_lines;
        if (m_lineLossy) {
            ++m_unencodableLines;
            if (m_handler)
                m_handler(m_lines, m_partialLine);
        }
        m_lineLossy = false;
        m_partialLine.clear();
    }
    if (m_buffer.size() >= m_bufferSize)
        return flush();
    return true;
}

bool TextLineWriter::writeLine(const QString &line)
{
    return append(line, true);
}

bool TextLineWriter::write(const QString &text)
{
    return append(text, false);
}

bool TextLineWriter::flush()
{
    if (m_failed)
        return false;
    if (!m_buffer.isEmpty()) {
        if (m_file.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.clear();
    }
    if (!m_failed && !m_file.flush())
        m_failed = true;
    return !m_failed;
}

bool TextLineWriter::close()
{
    if (!m_file.isOpen())
        return !m_failed;
    const bool ok = flush();
    m_file.close();
    return ok && m_file.error() == QFileDevice::NoError;
}

} // namespace vardof::platform
