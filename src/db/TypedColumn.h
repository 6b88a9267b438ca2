#pragma once

// What a column of a result, a parameter or a catalogue row holds, as the
// reading of typed text (core/TypedInput.h) needs it, and that reading for
// one column. The type codes are the catalogue's; the storage of an exact
// decimal (16, 32 or 64 bits) is the limit the server enforces.

#include "db/Catalog.h"
#include "db/Column.h"

#include "core/TypedInput.h"

namespace vardof::db {

core::ValueType valueType(int typeCode, int subType, int scale, int length);
inline core::ValueType valueType(const Column &c)
{
    // A result column's length is in bytes of the connection's code page,
    // which is one byte a character.
    return valueType(c.typeCode, c.subType, c.scale, c.isText() ? c.length : 0);
}
inline core::ValueType valueType(const TableColumn &c)
{
    return valueType(c.typeCode, c.subType, c.scale,
                     c.typeCode == TypeChar || c.typeCode == TypeVarchar ? c.length : 0);
}

inline core::TypedReading readTyped(QStringView text, const Column &c, const core::TypedOptions &o = {})
{
    return core::readTyped(text, valueType(c), o);
}
inline core::TypedReading readTyped(QStringView text, const TableColumn &c, const core::TypedOptions &o = {})
{
    return core::readTyped(text, valueType(c), o);
}

} // namespace vardof::db
