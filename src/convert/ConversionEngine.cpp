/*
 * Writes checked field values into the conversion output. The constructor cleans and encodes the
 * replacement text once. Each append helper checks a value and writes it, or a fallback, into the
 * output buffer. Every anomaly raises the caller's counter and sends its message to the caller's
 * sink; both are held by reference.
 */
#include "convert/ConversionEngine.h"

#include "convert/ConversionTexts.h"
#include "convert/ValueChecks.h"
#include "core/Cp1252.h"

#include <algorithm>

namespace vardof::convert {

namespace {

// An alphanumeric (or untyped) value must not carry ";" into a ";"-delimited
// line, nor a line end.
QByteArray sanitizedReplacement(const QString &replacement)
{
    QString text = replacement;
    // E.g. "a;b\r\n" becomes "ab", so the replacement can never split a field or a line.
    text.remove(QLatin1Char(';'));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return core::toCp1252(text);
}

} // namespace

ConversionEngine::ConversionEngine(platform::RunFeedback &sink, qint64 &anomalies, const QString &replacement)
    : m_sink(sink)
    , m_anomalies(anomalies)
    , m_replacement(sanitizedReplacement(replacement))
    , m_replacementText(decode(m_replacement))
{
}

void ConversionEngine::reportAnomaly(const QString &text)
{
    // The caller's counter rises once per message sent to the sink.
    ++m_anomalies;
    m_sink.line(text);
}

Bytes ConversionEngine::withoutBlanks(Bytes value)
{
    // The blanks are removed from a copy held in m_scratch, so the caller's value is untouched.
    m_scratch.assign(value);
    m_scratch.erase(std::remove(m_scratch.begin(), m_scratch.end(), ' '), m_scratch.end());
    return m_scratch;
}

void ConversionEngine::appendNumber(Bytes value, qint64 row, const QString &name, OutputBuffer &out)
{
    if (isNumber(value)) {
        out.append(value);
    } else {
        reportAnomaly(texts::notNumeric(row, name, visible(value)));
        // A value that is not a number is written as 0, after its anomaly is reported.
        out.append('0');
    }
}

void ConversionEngine::appendDate(Bytes value, qint64 row, const QString &name, OutputBuffer &out)
{
    // An invalid date writes nothing, leaving that field empty in the output.
    if (isDate(value))
        out.append(value);
    else
        reportAnomaly(texts::notDate(row, name, visible(value)));
}

void ConversionEngine::replaceSemicolons(Bytes value, qint64 row, const QString &name, OutputBuffer &out)
{
    // One anomaly per value however many ";" it holds; each ";" becomes the whole cleaned
    // replacement, which may be empty and then simply drops it.
    reportAnomaly(texts::holdsSemicolon(row, name, visible(value), m_replacementText));
    for (char c : value) {
        if (c == ';')
            out.append(m_replacement);
        else
            out.append(c);
    }
}

} // namespace vardof::convert
