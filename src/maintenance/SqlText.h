#pragma once

// Values written into SQL text as literals: the single quotes inside the
// value are doubled so that the server stores exactly what was given.

#include "core/TypedInput.h"

#include <QString>

namespace vardof::maintenance {

inline QString sqlQuote(const QString &value)
{
    return core::quotedLiteral(value);
}

} // namespace vardof::maintenance
