#include "convert/ConversionPass.h"

#include "convert/ConversionEngine.h"
#include "convert/ConversionTexts.h"
#include "core/Cp1252.h"
#include "core/TypedInput.h"
#include "platform/TextFile.h"

#include <algorithm>

namespace vardof::convert {

namespace {

// Written out when the buffer holds this much; the buffer is made larger by
// far more than a line's worth.
constexpr size_t kFlushAt = 1 << 20;

} // namespace

ConversionPass::ConversionPass(const ConversionOptions &options, ConversionEngine &engine, platform::RunFeedback &sink)
    : m_options(options)
    , m_engine(engine)
    , m_sink(sink)
    , m_delimited(engine.delimited())
    , m_reader(kLongestSourceLine)
    ,
    // Buffered here already, so the file writes each block straight through.
    m_destination(options.destination, 1)
    , m_out(kFlushAt + 64 * 1024)
{
}

bool ConversionPass::open(QString *error)
{
    if (!m_reader.open(m_options.source)) {
        *error = texts::sourceUnreadable(m_options.source, m_reader.errorString());
        return false;
    }
    if (!m_destination.open()) {
        *error = texts::destinationUnwritable(m_options.destination, m_destination.errorString());
        return false;
    }
    // The total for the progress and the source's encoding, in one quick
    // pass before the real one. A UTF-8 source is written in the code page
    // of the files for people like any other; its lines are turned into it
    // first, so that positions count characters as they do in CP1252.
    const platform::TextFileScan scan = platform::scanTextFile(m_options.source);
    if (!scan.ok) {
        *error = texts::sourceUnreadable(m_options.source, scan.error);
        return false;
    }
    m_utf8 = scan.encoding == platform::TextEncoding::Utf8;
    m_reader.setLineEnd(scan.lineEnd);
    m_total = scan.lines;
    if (m_options.skipFirstLine && m_total > 0)
        --m_total;
    return true;
}

void ConversionPass::begin()
{
    qint64 length = 0;
    if (m_options.skipFirstLine && m_reader.next(&m_line, &length) == LineReader::Line)
        m_previous = measureOf(m_line);
    if (m_options.header) {
        for (const QByteArray &name : m_engine.names()) {
            m_out.append(name);
            m_out.append(';');
        }
        m_out.append("\r\n");
    }
}

bool ConversionPass::convertLines(QString *error)
{
    qint64 row = 0;
    qint64 length = 0;
    LineReader::Result read = LineReader::End;
    while (!m_writeFailed && (read = m_reader.next(&m_line, &length)) != LineReader::End) {
        ++row;
        if (read == LineReader::TooLong) {
            m_engine.reportAnomaly(texts::lineTooLong(row, length, kLongestSourceLine));
            ++m_linesRefused;
            m_previous = -1;
            if ((row & 255) == 0)
                m_sink.step(row, m_total);
            continue;
        }
        recode(row, row == 1 && !m_options.skipFirstLine);
        const qint64 measure = measureOf(m_line);
        if (!m_reader.lineEnded() && measure < m_previous) {
            // The transfer was cut: converted, the line would look whole.
            m_engine.reportAnomaly(texts::lineCutShort(row, m_delimited));
            ++m_linesRefused;
            break;
        }
        m_previous = measure;
        if (!m_engine.convertLine(m_line, row, m_out, error))
            return false;
        m_out.append("\r\n");
        ++m_linesWritten;
        if (m_out.size() >= kFlushAt)
            flush();
        // Rows convert in well under a microsecond: even the clock is read
        // only every 256 of them, and a stop asked for is heard then.
        if ((row & 255) == 0 && m_sink.step(row, m_total) && m_sink.interruptRequested()) {
            *error = texts::interrupted();
            return false;
        }
    }
    return true;
}

bool ConversionPass::finish(QString *error)
{
    flush();
    if (m_writeFailed) {
        *error = texts::destinationUnwritable(m_options.destination, m_destination.errorString());
        return false;
    }
    if (m_reader.failed()) {
        *error = texts::sourceUnreadable(m_options.source, m_reader.errorString());
        return false;
    }
    if (!m_destination.commit()) {
        *error = texts::destinationUnwritable(m_options.destination, m_destination.errorString());
        return false;
    }
    return true;
}

// A UTF-8 source's line in the code page of the files; a character it
// cannot hold is written as "?" and reported.
void ConversionPass::recode(qint64 row, bool first)
{
    if (!m_utf8)
        return;
    Bytes bytes = m_line;
    if (first && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        m_line = bytes;
        return;
    }
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    bool lossy = false;
    m_recoded = core::toCp1252(text, &lossy);
    if (lossy)
        m_engine.reportAnomaly(texts::notCp1252(row, core::nonCp1252Reason(core::firstNonCp1252(text))));
    m_line = Bytes(m_recoded.constData(), size_t(m_recoded.size()));
}

// What a line has, for a last line cut short: its ";" in the delimited
// mode, its length in the fixed-length one.
qint64 ConversionPass::measureOf(Bytes bytes) const
{
    return m_delimited ? qint64(std::count(bytes.begin(), bytes.end(), ';')) : qint64(bytes.size());
}

void ConversionPass::flush()
{
    if (!m_out.isEmpty() && !m_destination.write(m_out.data(), qsizetype(m_out.size())))
        m_writeFailed = true;
    m_out.clear();
}

} // namespace vardof::convert
