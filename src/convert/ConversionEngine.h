#pragma once

// What both conversion engines share: the value checks of numeric and date
// fields, the replacement of ";" in text values, and the anomaly count.
// An engine turns the definition's lines into fields once, then one source
// line at a time into one destination line; the pass over the files is
// ConversionPass's. Internal to FileConverter.

#include "convert/OutputBuffer.h"
#include "convert/SourceBytes.h"
#include "platform/RunFeedback.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <string>

namespace vardof::convert {

struct DefinitionFile;

class ConversionEngine
{
public:
    // Anomalies go to `sink` and are counted in `anomalies`; `replacement`
    // stands for ";" in text values (without ";" or line ends of its own).
    ConversionEngine(platform::RunFeedback &sink, qint64 &anomalies, const QString &replacement);
    virtual ~ConversionEngine() = default;
    ConversionEngine(const ConversionEngine &) = delete;
    ConversionEngine &operator=(const ConversionEngine &) = delete;

    // Turns the definition lines into fields; the first unusable line gives
    // the error text (empty when all are usable).
    virtual QString compile(const DefinitionFile &definition) = 0;
    // Appends one output line without its line end; false (and *error) when
    // a definition cannot be applied to this line.
    virtual bool convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *error) = 0;
    // Whether the source is ";"-delimited (else fixed-length).
    virtual bool delimited() const = 0;

    // The field names, in the definition's order, for the header line.
    const QList<QByteArray> &names() const { return m_names; }

    void reportAnomaly(const QString &text);

protected:
    // Types N and D: blanks out, then the value must read as a number or a
    // date; what is written is the text without blanks, not reformatted.
    void appendChecked(char type, Bytes value, qint64 row, const QString &name, OutputBuffer &out)
    {
        // The blanks are mostly the padding around the value: those are cut
        // off the view, and only blanks left inside cost a copy.
        Bytes compact = value;
        const size_t first = compact.find_first_not_of(' ');
        compact = first == Bytes::npos ? Bytes() : compact.substr(first, compact.find_last_not_of(' ') - first + 1);
        if (compact.find(' ') != Bytes::npos)
            compact = withoutBlanks(compact);
        if (type == 'N')
            appendNumber(compact, row, name, out);
        else
            appendDate(compact, row, name, out);
    }

    void appendReplacingSemicolons(Bytes value, qint64 row, const QString &name, OutputBuffer &out)
    {
        if (value.find(';') == Bytes::npos)
            out.append(value);
        else
            replaceSemicolons(value, row, name, out);
    }

    QList<QByteArray> m_names;

private:
    Bytes withoutBlanks(Bytes value);
    void appendNumber(Bytes value, qint64 row, const QString &name, OutputBuffer &out);
    void appendDate(Bytes value, qint64 row, const QString &name, OutputBuffer &out);
    void replaceSemicolons(Bytes value, qint64 row, const QString &name, OutputBuffer &out);

    platform::RunFeedback &m_sink;
    qint64 &m_anomalies;
    QByteArray m_replacement;
    QString m_replacementText;
    std::string m_scratch; // a value with its inner blanks removed
};

} // namespace vardof::convert
