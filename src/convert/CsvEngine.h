#pragma once

// The delimited engine: each destination field is a source field (n),
// optionally cut to a range (n(start,length), PPI keeping the first word
// whole, UPI the last), a concatenation of fields and quoted literals
// (n+'-'+m), a constant, or empty. Internal to FileConverter.

#include "convert/ConversionEngine.h"

#include <string>
#include <vector>

namespace vardof::convert {

struct DefinitionLine;

struct CsvTerm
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
    std::vector<CsvTerm> terms;
    bool noBlankIni = false;
};

class CsvEngine : public ConversionEngine
{
public:
    using ConversionEngine::ConversionEngine;

    QString compile(const DefinitionFile &definition) override;
    bool convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *error) override;
    bool delimited() const override { return true; }

private:
    // The field of one definition line; *error gets the first reason it
    // cannot be used, if it has none yet.
    CsvField compileField(const DefinitionLine &line, QString *error);
    void splitLine(Bytes line);
    bool sourceField(const CsvField &def, int n, qint64 row, Bytes *value, QString *error);
    bool appendFromSource(const CsvField &def, qint64 row, OutputBuffer &out, QString *error);
    bool joinTerms(const CsvField &def, qint64 row, QString *error);

    std::vector<CsvField> m_fields;
    std::vector<Bytes> m_parts; // the fields of the current source line
    std::string m_joined;       // the current concatenation
};

} // namespace vardof::convert
