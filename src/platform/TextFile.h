#pragma once

// Text files as the office programs exchange them: CP1252 bytes, CR LF line
// ends. On read the line end is decided once per file, as the encoding is:
// a file with a LF anywhere ends its lines with LF, a CR right before it
// belonging to the line end (CR LF or LF alone), and a lone CR is data -
// a value typed with a stray CR stays one value of one record; a file with
// CR and no LF at all (old Mac exports) ends its lines with CR. Sized for
// import files of hundreds of megabytes and exports of millions of lines.

#include "platform/ReadBuffer.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string_view>

namespace vardof::platform {

enum class TextEncoding { Cp1252, Utf8 };
// LF (CR LF counted as one line end with it) or CR alone; see above.
enum class LineEnd { Lf, Cr };

// What one pass over a text file finds out before it is read: its lines,
// split as TextLineReader splits them, and its encoding. The encoding is
// decided once for the whole file: UTF-8 when the file starts with the
// UTF-8 byte-order mark, or when all of it is valid UTF-8 with at least one
// multi-byte sequence; CP1252 otherwise (a file of plain ASCII reads the
// same either way). Deciding per line would read "Ã¨" of a CP1252 file as
// "è" whenever a line happened to be valid UTF-8.
struct TextFileScan
{
    bool ok = false; // false: unreadable, `error` says why
    QString error;
    qint64 lines = 0;
    LineEnd lineEnd = LineEnd::Lf;
    TextEncoding encoding = TextEncoding::Cp1252;
    bool byteOrderMark = false;
    bool nulBytes = false; // no text file holds them (a picture, an archive, UTF-16)
};
// One pass with a buffer of `chunkSize` bytes; the lines are counted and
// the UTF-8 checked as the bytes go by, so a file is not read twice for it.
TextFileScan scanTextFile(const QString &path, int chunkSize = 1 << 20);

// Whether a file someone picked to be read as delimited text is text at
// all, from its first block, before anything is done with it: the one
// check of every reader of data files. Text never holds NUL bytes (a
// picture, an archive, a UTF-16 file does, at once); and a block with
// control bytes at every turn is no text in any code page either. A few
// stray control bytes leave the file text: the readers refuse those lines
// one by one. `error` gets the system's reason when the file cannot be read.
enum class TextFileKind { Text, NotText, Unreadable };
TextFileKind textFileKind(const QString &path, QString *error = nullptr);

// The whole file as lines, without their terminators, decoded in the
// encoding scanTextFile() decides (a UTF-8 byte-order mark is dropped). A
// last line without a terminator is kept; a terminator at the very end does
// not add an empty line. nullopt when the file cannot be read.
std::optional<QStringList> readTextLines(const QString &path, QString *errorString = nullptr);

// Writes `lines` each followed by CR LF, through a temporary file renamed
// into place: on failure the previous file stays as it was. False when the
// file cannot be written. `lossy` (optional) tells whether some character
// had no CP1252 byte and was written as '?'.
bool writeTextLines(const QString &path, const QStringList &lines, bool *lossy = nullptr,
                    QString *errorString = nullptr);

class TextLineReader
{
public:
    explicit TextLineReader(int chunkSize = 1 << 20);

    // Opens the file and decides its line end (a look for the first LF,
    // which most files have on their first line).
    bool open(const QString &path);
    QString errorString() const { return m_buffer.file().errorString(); }
    void close();
    LineEnd lineEnd() const { return m_lineEnd; }

    // How readLine() decodes: CP1252 unless told otherwise (usually from
    // scanTextFile()). In UTF-8 the byte-order mark at the start of the
    // first line is dropped; bytes that are not UTF-8 become U+FFFD, which
    // no archive column takes, so they are refused and never stored as "?".
    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }
    TextEncoding encoding() const { return m_encoding; }

    // False at the end of the file (or on a read error: see failed()).
    bool readLine(QString &line);
    // The undecoded bytes, for callers that look at a field before paying
    // for the conversion.
    bool readRawLine(QByteArray &line);

    bool failed() const { return m_buffer.failed(); }
    qint64 lineNumber() const { return m_lineNumber; } // of the last line read, from 1
    qint64 position() const { return m_consumed; }     // bytes consumed, for progress
    qint64 size() const { return m_buffer.file().size(); }
    // Whether the last line read ended with a line end; only the last line
    // of a file can lack one (a file cut short, or written without it). A
    // CR at the very end of a LF file is taken for a line end cut short.
    bool lineEnded() const { return m_lineEnded; }

private:
    bool decideLineEnd();
    // The next line's bytes, valid until the following call.
    std::string_view nextLine(bool *found);

    ReadBuffer m_buffer;
    int m_chunkSize;
    LineEnd m_lineEnd = LineEnd::Lf;
    TextEncoding m_encoding = TextEncoding::Cp1252;
    bool m_lineEnded = false;
    qint64 m_lineNumber = 0;
    qint64 m_consumed = 0;
};

class TextLineWriter
{
public:
    enum Mode { Truncate, Append };
    // Called for every line that had characters with no CP1252 byte, with the
    // line number (from 1) and the text as given.
    using UnencodableHandler = std::function<void(qint64 lineNumber, const QString &line)>;

    explicit TextLineWriter(int bufferSize = 1 << 20);
    ~TextLineWriter();

    bool open(const QString &path, Mode mode = Truncate);
    QString errorString() const { return m_file.errorString(); }
    void setUnencodableHandler(UnencodableHandler handler) { m_handler = std::move(handler); }

    // Text followed by CR LF. False once a write has failed.
    bool writeLine(const QString &line);
    // Text without a line end (the next writeLine continues the same line).
    bool write(const QString &text);
    bool flush();
    // Flushes and closes; false when anything was lost on the way.
    bool close();

    qint64 linesWritten() const { return m_lines; }
    // Lines in which some character was written as '?'.
    qint64 unencodableLines() const { return m_unencodableLines; }

private:
    bool append(const QString &text, bool endLine);

    QFile m_file;
    QByteArray m_buffer;
    int m_bufferSize;
    bool m_failed = false;
    bool m_lineLossy = false;
    QString m_partialLine; // kept only while a handler wants whole lines
    qint64 m_lines = 0;
    qint64 m_unencodableLines = 0;
    UnencodableHandler m_handler;
};

} // namespace vardof::platform
