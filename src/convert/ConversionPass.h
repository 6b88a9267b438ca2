#pragma once

// One pass of an engine over the source: the source read line by line,
// each line recoded when the source is UTF-8, converted and gathered into
// the destination's temporary file, which is put in place only at the end
// of a complete pass. Failures come back as the system's Italian text.
// Internal to FileConverter, which decides when a pass is complete.

#include "convert/FileConverter.h"
#include "convert/LineReader.h"
#include "convert/OutputBuffer.h"
#include "convert/SourceBytes.h"
#include "platform/OutputFile.h"

#include <QByteArray>

namespace vardof::convert {

class ConversionEngine;

class ConversionPass
{
public:
    ConversionPass(const ConversionOptions &options, ConversionEngine &engine, platform::RunFeedback &sink);
    ConversionPass(const ConversionPass &) = delete;
    ConversionPass &operator=(const ConversionPass &) = delete;

    // Opens the source and the destination's temporary file, and counts the
    // source's lines; false (and *error) when a file cannot be used.
    bool open(QString *error);
    // Skips the headings line and writes the field names, as the options say.
    void begin();
    // Converts the lines to the end of the source or to a line cut short;
    // false (and *error) when a definition cannot be applied to a line or a
    // stop was asked for.
    bool convertLines(QString *error);
    // Puts the destination in place; false (and *error) when it could not be
    // written or the source could not be read to the end.
    bool finish(QString *error);
    // Drops what was written: the destination keeps what it held.
    void abort() { m_destination.abort(); }

    // Data lines written (the header line not counted).
    qint64 linesWritten() const { return m_linesWritten; }
    // Source lines left out (too long, or the last one cut short): failed lines.
    qint64 linesRefused() const { return m_linesRefused; }

private:
    void recode(qint64 row, bool first);
    qint64 measureOf(Bytes bytes) const;
    void flush();

    const ConversionOptions &m_options;
    ConversionEngine &m_engine;
    platform::RunFeedback &m_sink;
    const bool m_delimited;
    LineReader m_reader;
    platform::OutputFile m_destination;
    OutputBuffer m_out;
    bool m_utf8 = false;
    qint64 m_total = 0;     // source lines to convert, for the progress
    Bytes m_line;           // the current line, recoded when needed
    QByteArray m_recoded;   // what m_line points into after a recoding
    qint64 m_previous = -1; // measureOf the line before, -1 for none
    bool m_writeFailed = false;
    qint64 m_linesWritten = 0;
    qint64 m_linesRefused = 0;
};

} // namespace vardof::convert
