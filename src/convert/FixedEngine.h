#pragma once

// The fixed-length engine: each destination field is a cut of the source
// line (start and length in characters), a constant, or empty. Internal to
// FileConverter.

#include "convert/ConversionEngine.h"

#include <vector>

namespace vardof::convert {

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

class FixedEngine : public ConversionEngine
{
public:
    using ConversionEngine::ConversionEngine;

    QString compile(const DefinitionFile &definition) override;
    bool convertLine(Bytes line, qint64 row, OutputBuffer &out, QString *error) override;
    bool delimited() const override { return false; }

private:
    std::vector<FixedField> m_fields;
};

} // namespace vardof::convert
