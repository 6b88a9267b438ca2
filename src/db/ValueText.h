#pragma once

// Values that cross the connection. A NULL is an empty FieldValue; a
// present value holds the type the column has (exact decimals stay exact).

#include "core/Value.h"

#include <optional>

namespace vardof::db {

// The value types live in core, below the connection layer, so that the
// reading of typed text (core/TypedInput.h) makes what a statement binds.
using core::Decimal;
using core::FieldValue;
using core::Value;

// The text a person sees for a value, wherever it is shown (grid, record
// face, export, log line): each kind goes to its one rule in
// platform/CellFormat.h. Decimal comma and no thousands point; an exact
// decimal keeps its scale ("12,50"); a NULL is empty; blob bytes are shown
// one byte per character.
QString toText(const Value &value);
inline QString toText(const FieldValue &value)
{
    return value ? toText(*value) : QString();
}

// Conversions used by callers that read a value as a number whatever its
// column type; text is parsed with either decimal separator.
std::optional<double> toDouble(const Value &value);
std::optional<qint64> toInt64(const Value &value);

} // namespace vardof::db
