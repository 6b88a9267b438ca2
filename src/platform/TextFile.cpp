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

bool writeTextLines(const QString &path, const QStringList &lines, bool *lossy, QString *errorString)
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
// a time. LF and CR are counted apart: which of them ends the lines is
// known only at the end.
struct ByteScan
{
    Utf8Check utf8;
    qint64 lf = 0;
    qint64 cr = 0;
    quint64 nul = 0;

    void byte(unsigned char c)
    {
        nul |= c == 0;
        lf += c == '\n';
        cr += c == '\r';
        if (utf8.valid)
            utf8.byte(c);
    }

    void chunk(const unsigned char *p, qint64 n)
    {
        qint64 i = 0;
        // Eight bytes at a time while they hold nothing the UTF-8 check must
        // see: the line ends are counted from masks. Most of a file goes by
        // this way.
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
            lf += qPopulationCount(bytesEqual(w, '\n'));
            cr += qPopulationCount(bytesEqual(w, '\r'));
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
    // LF ends the lines of a file that has one, CR those of a file without.
    scan.lineEnd = bytes.lf > 0 || bytes.cr == 0 ? LineEnd::Lf : LineEnd::Cr;
    scan.lines = scan.lineEnd == LineEnd::Lf ? bytes.lf : bytes.cr;
    if (total > 0 && last != (scan.lineEnd == LineEnd::Lf ? '\n' : '\r'))
        ++scan.lines; // a last line without its line end
    scan.ok = true;
    scan.nulBytes = bytes.nul != 0;
    scan.byteOrderMark = total >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
    const bool utf8File = bytes.utf8.valid && bytes.utf8.need == 0 && bytes.utf8.multiByte;
    scan.encoding = scan.byteOrderMark || utf8File ? TextEncoding::Utf8 : TextEncoding::Cp1252;
    return scan;
}

TextFileKind textFileKind(const QString &path, QString *error)
{
    QFile f(toNativeLocal(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return TextFileKind::Unreadable;
    }
    const QByteArray block = f.read(64 * 1024);
    if (block.isEmpty() && f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return TextFileKind::Unreadable;
    }
    qsizetype controls = 0;
    for (const char ch : block) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return TextFileKind::NotText;
        // TAB, line ends, form feed and the old end-of-file mark are text.
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A)
            ++controls;
    }
    // Random bytes hold about one control byte in nine; text a stray one or
    // two, which its lines report.
    return controls > 2 && controls * 16 > block.size() ? TextFileKind::NotText : TextFileKind::Text;
}

// ---- reader ----------------------------------------------------------------

TextLineReader::TextLineReader(int chunkSize)
    : m_buffer(std::max(chunkSize, 1))
    , m_chunkSize(std::max(chunkSize, 1)) { }

bool TextLineReader::open(const QString &path)
{
    close();
    m_buffer.file().setFileName(toNativeLocal(path));
    if (!m_buffer.file().open(QIODevice::ReadOnly))
        return false;
    if (!decideLineEnd()) {
        m_buffer.file().close();
        return false;
    }
    return true;
}

bool TextLineReader::decideLineEnd()
{
    // As scanTextFile() decides: the first LF settles it (mostly within the
    // first line); only a file without any is read to its end for it.
    QFile &file = m_buffer.file();
    QByteArray chunk(std::min(m_chunkSize, 1 << 16), Qt::Uninitialized);
    bool cr = false;
    m_lineEnd = LineEnd::Lf;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (std::memchr(chunk.constData(), '\n', size_t(n)))
            return file.seek(0);
        cr = cr || std::memchr(chunk.constData(), '\r', size_t(n)) != nullptr;
    }
    if (cr)
        m_lineEnd = LineEnd::Cr;
    return file.seek(0);
}

void TextLineReader::close()
{
    m_buffer.file().close();
    m_buffer.reset();
    m_lineEnd = LineEnd::Lf;
    m_lineEnded = false;
    m_lineNumber = 0;
    m_consumed = 0;
}

std::string_view TextLineReader::nextLine(bool *found)
{
    *found = false;
    if (!m_buffer.file().isOpen())
        return {};
    const bool lf = m_lineEnd == LineEnd::Lf;
    const char c = lf ? '\n' : '\r';
    for (;;) {
        const qsizetype end = m_buffer.find(c);
        if (end >= 0) {
            const qsizetype start = m_buffer.start();
            const char *base = m_buffer.data();
            // The CR of a CR LF belongs to the line end.
            const qsizetype cut = lf && end > start && base[end - 1] == '\r' ? end - 1 : end;
            const std::string_view view(base + start, size_t(cut - start));
            m_consumed += end + 1 - start;
            m_buffer.setStart(end + 1);
            ++m_lineNumber;
            m_lineEnded = true;
            *found = true;
            return view;
        }
        if (m_buffer.refill() <= 0)
            break;
    }
    const qsizetype start = m_buffer.start();
    const qsizetype size = m_buffer.size();
    if (start >= size)
        return {};
    // The last line has no line end; in a LF file a CR at the very end is
    // what is left of one.
    const char *base = m_buffer.data();
    qsizetype cut = size;
    m_lineEnded = lf && base[cut - 1] == '\r';
    if (m_lineEnded)
        --cut;
    const std::string_view view(base + start, size_t(cut - start));
    m_consumed += size - start;
    m_buffer.setStart(size);
    ++m_lineNumber;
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
    const QIODevice::OpenMode flags =
        mode == Append ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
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
