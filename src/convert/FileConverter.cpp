#include "convert/FileConverter.h"

#include "convert/ConversionDefinition.h"
#include "convert/ConversionPass.h"
#include "convert/ConversionTexts.h"
#include "convert/CsvEngine.h"
#include "convert/FixedEngine.h"

namespace vardof::convert {

FileConverter::FileConverter(const ConversionOptions &options, platform::RunFeedback &sink)
    : m_options(options)
    , m_sink(sink)
{
}

FileConverter::~FileConverter() = default;

bool FileConverter::ConvertiFileLunghezzaFissa(const QString &definitionPath)
{
    FixedEngine engine(m_sink, m_anomalies, m_options.replacement);
    return run(engine, definitionPath);
}

bool FileConverter::ConvertiFileCSV(const QString &definitionPath)
{
    CsvEngine engine(m_sink, m_anomalies, m_options.replacement);
    return run(engine, definitionPath);
}

bool FileConverter::run(ConversionEngine &engine, const QString &definitionPath)
{
    m_error.clear();
    m_anomalies = 0;
    m_linesWritten = 0;
    m_linesRefused = 0;

    const auto definition = readDefinitionFile(definitionPath, &m_error);
    if (!definition)
        return false;
    // A definition line that cannot be applied is told only once the files
    // are known to be usable: a missing source is the first thing to fix.
    const QString definitionError = engine.compile(*definition);

    ConversionPass pass(m_options, engine, m_sink);
    if (!pass.open(&m_error))
        return false;
    pass.begin();

    bool complete = definitionError.isEmpty();
    if (!complete)
        m_error = definitionError;
    m_sink.restartThrottle();
    if (complete)
        complete = pass.convertLines(&m_error);
    m_linesWritten = pass.linesWritten();
    m_linesRefused = pass.linesRefused();
    // A stop asked for at the very end still leaves the destination as it was.
    if (complete && m_sink.interruptRequested()) {
        m_error = texts::interrupted();
        complete = false;
    }
    // A run that stops on an error writes nothing: the destination keeps
    // what it held (a former good conversion), never the lines up to the
    // error, which a later import would take for the whole file.
    if (!complete) {
        pass.abort();
        return false;
    }
    if (!pass.finish(&m_error))
        return false;
    m_sink.progress(100);
    return true;
}

} // namespace vardof::convert
