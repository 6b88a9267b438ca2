#include "convert/FileConverter.h"

#include "convert/ConversionDefinition.h"
#include "convert/ConversionTexts.h"
#include "convert/ValueChecks.h"
#include "core/Cp1252.h"
#include "core/TypedInput.h"
#include "platform/OutputFile.h"
#include "platform/TextFile.h"

#include <QDate>
#include <QFile>

#include <algorithm>
#include <memory>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vardof::convert {

namespace {

using Bytes = std::string_view;

QString decode(Bytes bytes)
{
    return core::fromCp1252(bytes);
}

QString decode(const QByteArray &bytes)
{
    return core::fromCp1252(bytes);
}

// For messages: a control character read from a file (a NUL above all,
// which would end the text on a terminal) is written as \xNN.
bool isControl(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && u != '\t') || u == 0x7F;
}

QString visible(Bytes bytes)
{
    const bool plain = std::none_of(bytes.begin(), bytes.end(), isControl);
    if (plain)
        return decode(bytes);
    QString text;
    text.reserve(qsizetype(bytes.size()) + 8);
    for (char c : bytes) {
        if (isControl(c))
            text += QStringLiteral("\\x")
                    + QString::number(static_cast<unsigned char>(c), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            text += decode(Bytes(&c, 1));
    }
    return text;
}

QString visible(const QByteArray &bytes)
{
    return visible(Bytes(bytes.constData(), size_t(bytes.size())));
}

// The converted lines, written into one buffer of our own: a line is a
// couple of dozen small pieces, and each is a bounds check and a copy here
// (appended to a QByteArray one by one they took a third of the run's
// instructions).
// The buffer is made once, larger than the flush threshold by far more than
// a line's worth; a piece that still does not fit (a line near the longest
// allowed) grows it.
class OutputBuffer
{
public:
    explicit OutputBuffer(size_t capacity) { grow(capacity); }

    void append(const char *data, size_t size)
    {
        // An empty piece may come without storage at all.
        if (size == 0)
            return;
        if (m_size + size > m_capacity)
            grow(m_size + size);
        std::memcpy(m_data.get() + m_size, data, size);
        m_size += size;
    }
    void append(Bytes bytes) { append(bytes.data(), bytes.size()); }
    void append(const char *text) { append(Bytes(text)); }
    void append(const QByteArray &bytes) { append(bytes.constData(), size_t(bytes.size())); }
    void append(char c)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = c;
    }

    const char *data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear() { m_size = 0; }

private:
    void grow(size_t needed)
    {
        const size_t capacity = std::max(needed, m_capacity * 2);
        std::unique_ptr<char[]> data(new char[capacity]);
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

void append(OutputBuffer &out, Bytes bytes)
{
    out.append(bytes);
}

Bytes trimRight(Bytes value)
{
    size_t end = value.size();
    // Padding comes in runs of blanks: eight at a time first.
    std::uint64_t word = 0;
    while (end >= 8 && (std::memcpy(&word, value.data() + end - 8, 8), word == 0x2020202020202020ULL))
        end -= 8;
    while (end > 0 && static_cast<unsigned char>(value[end - 1]) <= ' ')
        --end;
    return value.substr(0, end);
}

Bytes trimLeft(Bytes value)
{
    size_t start = 0;
    while (start < value.size() && static_cast<unsigned char>(value[start]) <= ' ')
        ++start;
    return value.substr(start);
}

QByteArray withoutQuotes(QByteArray text)
{
    return text.replace('\'', QByteArray());
}

// Copy(value, start, length) with 1-based start, shorter at the end.
Bytes cut(Bytes value, qint64 start, qint64 length)
{
    if (start < 1)
        start = 1;
    if (length <= 0 || size_t(start) > value.size())
        return {};
    return value.substr(size_t(start - 1), size_t(length));
}

// An alphanumeric (or untyped) value must not carry ";" into a ";"-delimited
// line, nor a line end.
QByteArray sanitizedReplacement(const QString &replacement)
{
    QString text = replacement;
    text.remove(QLatin1Char(';'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return core::toCp1252(text);
}

} // namespace

// What both engines share: the destination buffer, the value checks of
// numeric and date fields, and the anomaly list.
struct FileConverter::Engine
{
    explicit Engine(FileConverter &owner)
        : sink(owner.m_sink), anomalies(owner.m_anomalies),
          replacement(sanitizedReplacement(owner.m_options.replacement)),
          replacementText(decode(replacement))
    {}
    virtual ~Engine() = default;

    // Turns the definition lines into fields; the first unusable line gives
    // the error text (empty when all are usable).
    virtual QString compile(const DefinitionFile &definition) = 0;
    // Appends one output line without its line end; false (and *error) when
    // a definition cannot be applied to this line.
    virtual bool convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *error) = 0;
    virtual bool delimited() const = 0;

    void reportAnomaly(const QString &text)
    {
        ++anomalies;
        sink.line(text);
    }

    // Types N and D: blanks out, then the value must read as a number or a
    // date; what is written is the text without blanks, not reformatted.
    void appendChecked(char type, Bytes value, qint64 row, const QString &name, OutputBuffer &out)
    {
        // The blanks are mostly the padding around the value: those are cut
        // off the view, and only blanks left inside cost a copy.
        Bytes compact = value;
        const size_t first = compact.find_first_not_of(' ');
        compact = first == Bytes::npos ? Bytes() : compact.substr(first, compact.find_last_not_of(' ') - first + 1);
        if (compact.find(' ') != Bytes::npos) {
            scratch.assign(compact);
            scratch.erase(std::remove(scratch.begin(), scratch.end(), ' '), scratch.end());
            compact = scratch;
        }
        if (type == 'N') {
            if (isNumber(compact)) {
                append(out, compact);
            } else {
                reportAnomaly(texts::notNumeric(row, name, visible(compact)));
                out.append('0');
            }
        } else if (isDate(compact)) {
            append(out, compact);
        } else {
            reportAnomaly(texts::notDate(row, name, visible(compact)));
        }
    }

    void appendReplacingSemicolons(Bytes value, qint64 row, const QString &name, OutputBuffer &out)
    {
        if (value.find(';') == Bytes::npos) {
            append(out, value);
            return;
        }
        reportAnomaly(texts::holdsSemicolon(row, name, visible(value), replacementText));
        for (char c : value) {
            if (c == ';')
                out.append(replacement);
            else
                out.append(c);
        }
    }

    QList<QByteArray> names;
    platform::RunFeedback &sink;
    qint64 &anomalies;
    QByteArray replacement;
    QString replacementText;
    std::string scratch;
};

namespace {

std::optional<int> parseInt(const QByteArray &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// ---- fixed-length ------------------------------------------------------------

struct FixedField
{
    enum Kind { Empty, Constant, Cut };
    Kind kind = Empty;
    char type = 0; // 'A', 'N', 'D', or 0 for anything else
    QString name;
    QByteArray constant;
    int start = 1;
    int length = 0;
};

char typeLetter(const QByteArray &text)
{
    if (text == "A" || text == "N" || text == "D")
        return text.at(0);
    return 0;
}

struct FixedEngine : FileConverter::Engine
{
    using Engine::Engine;
    bool delimited() const override { return false; }

    QString compile(const DefinitionFile &definition) override
    {
        QString error;
        for (const DefinitionLine &line : definition.lines) {
            FixedField field;
            field.name = visible(line.value(1));
            names << line.value(1);
            field.type = typeLetter(line.value(4));
            const QByteArray position = line.value(2);
            const QByteArray length = line.value(3);
            if (length == "0") {
                field.kind = FixedField::Empty;
            } else if (position.toUpper().contains("COSTANTE")) {
                field.kind = FixedField::Constant;
                field.constant = withoutQuotes(length);
            } else {
                field.kind = FixedField::Cut;
                const auto start = parseInt(position);
                const auto count = parseInt(length);
                QString reason;
                if (!start)
                    reason = texts::notANumber(texts::startPosition(), visible(position));
                else if (*start < 1)
                    reason = texts::notValid(texts::startPosition(), visible(position));
                else if (!count)
                    reason = texts::notANumber(texts::fieldLength(), visible(length));
                else if (*count < 0)
                    reason = texts::notValid(texts::fieldLength(), visible(length));
                if (!reason.isEmpty() && error.isEmpty())
                    error = texts::definitionError(line.lineNumber, visible(line.text), reason);
                field.start = start.value_or(1);
                field.length = std::max(0, count.value_or(0));
            }
            fields.push_back(field);
        }
        return error;
    }

    bool convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *) override
    {
        for (const FixedField &field : fields) {
            switch (field.kind) {
            case FixedField::Empty:
                if (field.type == 'N')
                    out.append('0');
                break;
            case FixedField::Constant:
                out.append(field.constant);
                break;
            case FixedField::Cut: {
                const Bytes value = cut(line, field.start, field.length);
                if (field.type == 'N' || field.type == 'D')
                    appendChecked(field.type, value, row, field.name, out);
                else if (field.type == 'A')
                    appendReplacingSemicolons(trimRight(value), row, field.name, out);
                else
                    appendReplacingSemicolons(value, row, field.name, out);
                break;
            }
            }
            out.append(';');
        }
        return true;
    }

    std::vector<FixedField> fields;
};

// ---- delimited ---------------------------------------------------------------

struct Term
{
    int field = 0;      // 1-based source field, 0 for a literal
    QByteArray literal; // quotes removed
};

struct CsvField
{
    enum Kind { Empty, Constant, FromSource };
    Kind kind = Empty;
    char type = 0;
    QString name;
    int lineNumber = 0;
    QString lineText;
    QByteArray constant;
    int field = 0; // 0: no source field (a concatenation without a range)
    bool hasRange = false;
    int start = 1;
    int length = 1;
    bool ppi = false;
    bool upi = false;
    bool concatenation = false;
    std::vector<Term> terms;
    bool noBlankIni = false;
};

bool isWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The number between two markers of a range; unreadable numbers count as 1.
int rangeNumber(const QByteArray &nrIn, char open, char close)
{
    const qsizetype from = nrIn.indexOf(open);
    const qsizetype to = from < 0 ? -1 : nrIn.indexOf(close, from + 1);
    if (to < 0)
        return 1;
    return parseInt(nrIn.mid(from + 1, to - from - 1)).value_or(1);
}

bool isWholeNumber(const QByteArray &text)
{
    const QByteArray t = text.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// n(start,length) with PPI (keep the first word whole) and UPI (keep the last
// word whole). Positions are 1-based as in the definition.
Bytes applyRange(Bytes value, const CsvField &field)
{
    qint64 start = std::max(field.start, 1);
    qint64 length = std::max(field.length, 0);
    const qint64 size = qint64(value.size());
    if (size < start)
        return {};
    auto at = [&](qint64 pos) { return value[size_t(pos - 1)]; };
    if (field.ppi && start > 1 && isWordChar(at(start - 1))) {
        while (start > 1 && isWordChar(at(start)))
            --start;
    }
    if (field.upi) {
        qint64 end = start + length - 1;
        if (end < size && end >= 1 && isWordChar(at(end + 1))) {
            while (end > start && isWordChar(at(end))) {
                --end;
                --length;
            }
        }
    }
    return cut(value, start, length);
}

struct CsvEngine : FileConverter::Engine
{
    using Engine::Engine;
    bool delimited() const override { return true; }

    QString compile(const DefinitionFile &definition) override
    {
        QString error;
        auto fail = [&](const DefinitionLine &line, const QString &reason) {
            if (error.isEmpty())
                error = texts::definitionError(line.lineNumber, visible(line.text), reason);
        };
        for (const DefinitionLine &line : definition.lines) {
            CsvField field;
            field.name = visible(line.value(1));
            names << line.value(1);
            field.type = typeLetter(line.value(3));
            field.lineNumber = line.lineNumber;
            field.lineText = visible(line.text);
            field.noBlankIni = line.noBlankIni;
            const QByteArray nrIn = line.value(2);
            const bool plus = nrIn.contains('+');
            if (nrIn == "0") {
                field.kind = CsvField::Empty;
            } else if (nrIn.contains('\'') && !plus) {
                field.kind = CsvField::Constant;
                field.constant = withoutQuotes(nrIn);
            } else {
                field.kind = CsvField::FromSource;
                field.concatenation = plus;
                const qsizetype paren = nrIn.indexOf('(');
                if (paren >= 0 || !plus) {
                    const QByteArray number = paren >= 0 ? nrIn.left(paren) : nrIn;
                    const auto n = parseInt(number);
                    if (!n)
                        fail(line, texts::notANumber(texts::fieldNumber(), visible(number)));
                    else if (*n < 1)
                        fail(line, texts::notValid(texts::fieldNumber(), visible(number)));
                    field.field = std::max(0, n.value_or(0));
                }
                if (paren >= 0) {
                    field.hasRange = true;
                    field.start = rangeNumber(nrIn, '(', ',');
                    field.length = rangeNumber(nrIn.mid(paren), ',', ')');
                    field.ppi = nrIn.contains("PPI");
                    field.upi = nrIn.contains("UPI");
                }
                if (plus) {
                    for (const QByteArray &term : nrIn.split('+')) {
                        if (term.isEmpty())
                            break;
                        Term t;
                        if (isWholeNumber(term)) {
                            t.field = term.trimmed().toInt();
                            if (t.field < 1)
                                fail(line, texts::notValid(texts::fieldNumber(), visible(term)));
                        } else {
                            t.literal = withoutQuotes(term);
                        }
                        field.terms.push_back(t);
                    }
                }
            }
            fields.push_back(field);
        }
        return error;
    }

    // Field n of the current line; a line shorter than the definitions reads
    // as padded with empty fields, anything further is a definition error.
    bool sourceField(const CsvField &def, int n, qint64 row, Bytes *value, QString *error)
    {
        const int available = std::max(int(parts.size()), int(fields.size()));
        if (n < 1 || n > available) {
            *error = texts::definitionError(def.lineNumber, def.lineText,
                                            texts::fieldBeyondLine(n, row, int(parts.size())));
            return false;
        }
        *value = n <= int(parts.size()) ? parts[size_t(n - 1)] : Bytes();
        return true;
    }

    bool convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *error) override
    {
        parts.clear();
        size_t from = 0;
        for (size_t semi = line.find(';'); semi != Bytes::npos; semi = line.find(';', from)) {
            parts.push_back(line.substr(from, semi - from));
            from = semi + 1;
        }
        if (from < line.size())
            parts.push_back(line.substr(from));

        for (const CsvField &def : fields) {
            switch (def.kind) {
            case CsvField::Empty:
                if (def.type == 'N')
                    out.append('0');
                break;
            case CsvField::Constant:
                out.append(def.constant);
                break;
            case CsvField::FromSource: {
                Bytes value;
                if (def.field > 0 && !sourceField(def, def.field, row, &value, error))
                    return false;
                if (def.type == 'N' || def.type == 'D') {
                    appendChecked(def.type, value, row, def.name, out);
                } else if (def.type == 'A' && (!value.empty() || def.concatenation)) {
                    if (def.hasRange)
                        value = applyRange(value, def);
                    if (def.concatenation) {
                        joined.clear();
                        for (const Term &term : def.terms) {
                            if (term.field == 0) {
                                joined.append(term.literal.constData(), size_t(term.literal.size()));
                                continue;
                            }
                            Bytes part;
                            if (!sourceField(def, term.field, row, &part, error))
                                return false;
                            joined.append(part);
                        }
                        value = joined;
                    }
                    if (def.noBlankIni)
                        value = trimLeft(value);
                    append(out, trimRight(value));
                } else {
                    append(out, value);
                }
                break;
            }
            }
            out.append(';');
        }
        return true;
    }

    std::vector<CsvField> fields;
    std::vector<Bytes> parts;
    std::string joined;
};

// Reads the source a chunk at a time and hands out its lines without their
// line end: CR LF, LF or CR alone, also mixed; the last line may lack it.
// A line longer than the limit is not kept: its bytes are dropped as they
// come and only its length is handed out, so the buffer never holds much
// more than one limit and one chunk.
class LineReader
{
public:
    enum Result { End, Line, TooLong };

    explicit LineReader(qint64 longest) : m_longest(longest) {}

    bool open(const QString &path)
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
        return m_file.open(QIODevice::ReadOnly);
    }
    QString errorString() const { return m_file.errorString(); }
    bool failed() const { return m_failed; }
    // Whether the line just handed out had a line end (only a file's last
    // line can lack one).
    bool lineEnded() const { return m_lineEnded; }

    // *line is valid until the next call; *length is the line's length in
    // both cases.
    Result next(Bytes *line, qint64 *length)
    {
        for (;;) {
            if (m_skipLf) {
                // The line before ended with a CR: a LF right after it is
                // the rest of the same line end.
                if (m_start < m_buffer.size()) {
                    if (m_buffer.at(m_start) == '\n')
                        ++m_start;
                    m_skipLf = false;
                } else if (!m_eof) {
                    refill();
                    continue;
                } else {
                    m_skipLf = false;
                }
            }
            const qsizetype lf = nextOf('\n', m_lf, m_lfScanned);
            const qsizetype cr = nextOf('\r', m_cr, m_crScanned);
            const qsizetype hit = cr >= 0 && (lf < 0 || cr < lf) ? cr : lf;
            const char *base = m_buffer.constData();
            const qsizetype size = m_buffer.size();
            if (hit >= 0 || (m_eof && (m_start < size || m_dropped > 0))) {
                const qsizetype end = hit >= 0 ? hit : size;
                const qint64 bytes = m_dropped + (end - m_start);
                const bool kept = m_dropped == 0;
                if (kept)
                    *line = Bytes(base + m_start, size_t(bytes));
                *length = bytes;
                m_lineEnded = hit >= 0;
                m_skipLf = hit >= 0 && base[hit] == '\r';
                m_start = hit >= 0 ? end + 1 : size;
                m_dropped = 0;
                if (!kept || bytes > m_longest) {
                    *line = Bytes();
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

private:
    // The first `c` at or after m_start, or -1 when the buffer holds none;
    // each byte is looked at once per kind, however the lines end.
    qsizetype nextOf(char c, qsizetype &found, qsizetype &scanned)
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

    void refill()
    {
        const auto shift = [&](qsizetype &found, qsizetype &scanned) {
            found = found >= m_start ? found - m_start : -1;
            scanned = std::max<qsizetype>(0, scanned - m_start);
        };
        shift(m_lf, m_lfScanned);
        shift(m_cr, m_crScanned);
        m_buffer.remove(0, m_start);
        m_start = 0;
        const qsizetype chunk = 1 << 20;
        const qsizetype old = m_buffer.size();
        m_buffer.resize(old + chunk);
        const qint64 got = m_file.read(m_buffer.data() + old, chunk);
        if (got < 0)
            m_failed = true;
        m_buffer.resize(old + std::max<qint64>(got, 0));
        if (got <= 0)
            m_eof = true;
    }

    QFile m_file;
    QByteArray m_buffer;
    qint64 m_longest;
    qsizetype m_start = 0;
    qsizetype m_lf = -1, m_lfScanned = 0;
    qsizetype m_cr = -1, m_crScanned = 0;
    bool m_eof = false;
    bool m_failed = false;
    bool m_skipLf = false;
    bool m_lineEnded = false;
    qint64 m_dropped = 0; // bytes of the current line already let go
};

} // namespace

FileConverter::FileConverter(const ConversionOptions &options, platform::RunFeedback &sink)
    : m_options(options), m_sink(sink)
{}

FileConverter::~FileConverter() = default;

bool FileConverter::ConvertiFileLunghezzaFissa(const QString &definitionPath)
{
    FixedEngine engine(*this);
    return run(engine, definitionPath);
}

bool FileConverter::ConvertiFileCSV(const QString &definitionPath)
{
    CsvEngine engine(*this);
    return run(engine, definitionPath);
}

bool FileConverter::run(Engine &engine, const QString &definitionPath)
{
    m_error.clear();
    m_anomalies = 0;
    m_linesWritten = 0;

    const auto definition = readDefinitionFile(definitionPath, &m_error);
    if (!definition)
        return false;
    const QString definitionError = engine.compile(*definition);

    LineReader reader(kLongestSourceLine);
    if (!reader.open(m_options.source)) {
        m_error = texts::sourceUnreadable(m_options.source, reader.errorString());
        return false;
    }
    // The converted lines replace an existing destination only once they
    // are all written: a run that fails on the way leaves it as it was.
    // Buffered here already, so the file writes each block straight through.
    platform::OutputFile destination(m_options.destination, 1);
    if (!destination.open()) {
        m_error = texts::destinationUnwritable(m_options.destination, destination.errorString());
        return false;
    }

    // The total for the progress and the source's encoding, in one quick
    // pass before the real one. A UTF-8 source is written in the code page
    // of the files for people like any other; its lines are turned into it
    // first, so that positions count characters as they do in CP1252.
    const platform::TextFileScan scan = platform::scanTextFile(m_options.source);
    if (!scan.ok) {
        m_error = texts::sourceUnreadable(m_options.source, scan.error);
        return false;
    }
    const bool utf8 = scan.encoding == platform::TextEncoding::Utf8;
    qint64 total = scan.lines;
    if (m_options.skipFirstLine && total > 0)
        --total;
    Bytes line;
    qint64 length = 0;
    QByteArray recoded;
    const auto recode = [&](qint64 row, bool first) {
        if (!utf8)
            return;
        Bytes bytes = line;
        if (first && bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            line = bytes;
            return;
        }
        const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        bool lossy = false;
        recoded = core::toCp1252(text, &lossy);
        if (lossy)
            engine.reportAnomaly(texts::notCp1252(row, core::nonCp1252Reason(core::firstNonCp1252(text))));
        line = Bytes(recoded.constData(), size_t(recoded.size()));
    };
    // What the line before had, for a last line cut short: its ";" in the
    // delimited mode, its length in the fixed-length one.
    const bool delimited = engine.delimited();
    qint64 previous = -1;
    const auto measureOf = [&](Bytes bytes) {
        return delimited ? qint64(std::count(bytes.begin(), bytes.end(), ';')) : qint64(bytes.size());
    };
    if (m_options.skipFirstLine && reader.next(&line, &length) == LineReader::Line)
        previous = measureOf(line);

    const size_t flushAt = 1 << 20;
    OutputBuffer out(flushAt + 64 * 1024);
    bool writeFailed = false;
    auto flush = [&] {
        if (!out.isEmpty() && !destination.write(out.data(), qsizetype(out.size())))
            writeFailed = true;
        out.clear();
    };

    if (m_options.header) {
        for (const QByteArray &name : engine.names) {
            out.append(name);
            out.append(';');
        }
        out.append("\r\n");
    }

    bool complete = definitionError.isEmpty();
    if (!complete)
        m_error = definitionError;

    m_sink.restartThrottle();
    qint64 row = 0;
    LineReader::Result read = LineReader::End;
    while (complete && !writeFailed && (read = reader.next(&line, &length)) != LineReader::End) {
        ++row;
        if (read == LineReader::TooLong) {
            engine.reportAnomaly(texts::lineTooLong(row, length, kLongestSourceLine));
            previous = -1;
            if ((row & 255) == 0)
                m_sink.step(row, total);
            continue;
        }
        recode(row, row == 1 && !m_options.skipFirstLine);
        const qint64 measure = measureOf(line);
        if (!reader.lineEnded() && measure < previous) {
            // The transfer was cut: converted, the line would look whole.
            engine.reportAnomaly(texts::lineCutShort(row, delimited));
            break;
        }
        previous = measure;
        if (!engine.convertLine(line, row, out, &m_error)) {
            complete = false;
            break;
        }
        out.append("\r\n");
        ++m_linesWritten;
        if (out.size() >= flushAt)
            flush();
        // Rows convert in well under a microsecond: even the clock is read
        // only every 256 of them, and a stop asked for is heard then.
        if ((row & 255) == 0 && m_sink.step(row, total) && m_sink.interruptRequested()) {
            m_error = texts::interrupted();
            complete = false;
            break;
        }
    }
    // A stop asked for at the very end still leaves the destination as it was.
    if (complete && m_sink.interruptRequested()) {
        m_error = texts::interrupted();
        complete = false;
    }
    // A run that stops on an error writes nothing: the destination keeps
    // what it held (a former good conversion), never the lines up to the
    // error, which a later import would take for the whole file.
    if (!complete) {
        destination.abort();
        return false;
    }
    flush();
    if (writeFailed) {
        m_error = texts::destinationUnwritable(m_options.destination, destination.errorString());
        return false;
    }
    if (complete && reader.failed()) {
        m_error = texts::sourceUnreadable(m_options.source, reader.errorString());
        return false;
    }
    if (!destination.commit()) {
        m_error = texts::destinationUnwritable(m_options.destination, destination.errorString());
        return false;
    }
    m_sink.progress(100);
    return true;
}

} // namespace vardof::convert
