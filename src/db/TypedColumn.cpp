/*
 * Maps a catalogue type code, sub-type, scale and length to the core value type that the reading
 * of typed text works with.
 */
#include "db/TypedColumn.h"

namespace vardof::db {

core::ValueType valueType(int typeCode, int subType, int scale, int length)
{
    using core::ValueType;
    switch (typeCode) {
    // Only a positive scale turns a scaled integer into an exact decimal, with 4, 9 or 18 digits
    // by storage size; otherwise it stays a plain integer.
    case TypeSmallint: return scale > 0 ? ValueType::exact(4, scale) : ValueType::smallint();
    case TypeInteger: return scale > 0 ? ValueType::exact(9, scale) : ValueType::integer();
    case TypeBigint: return scale > 0 ? ValueType::exact(18, scale) : ValueType::bigint();
    case TypeFloat:
    case TypeDouble: return ValueType::floating();
    case TypeDate: return ValueType::date();
    case TypeTime: return ValueType::time();
    case TypeTimestamp: return ValueType::timestamp();
    case TypeBoolean: return ValueType::boolean();
    case TypeChar:
    case TypeVarchar: return ValueType::text(length);
    // Sub-type 1 reads as unbounded text, any other blob as binary. Unknown codes fall back to
    // unbounded text.
    case TypeBlob: return subType == 1 ? ValueType::text() : ValueType{ValueType::Binary};
    default: return ValueType::text();
    }
}

} // namespace vardof::db
