#pragma once

// The order a person reads a list in, for every sort that runs here rather
// than on the server: texts as an Italian dictionary has them, capitals and
// small letters together and accented letters with their plain ones
// ("abc minuscolo", "Àrticoli vari", "Zone d'Italia"), the same order the
// grid asks of the server with its case- and accent-blind collation; numbers
// by value, dates and times by time; NULL first. QtCore only; callable from
// any thread.

#include "core/Value.h"

#include <QString>

namespace vardof::core {

// Negative, zero or positive as `a` comes before, with or after `b`.
// Texts that differ only by case or accents compare equal (a stable sort
// keeps their order), as on the server.
int confrontaTesti(const QString &a, const QString &b);

// Two values of one column. Values of different kinds (a computed column)
// compare by their text.
int confrontaValori(const FieldValue &a, const FieldValue &b);

} // namespace vardof::core
