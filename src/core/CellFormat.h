#pragma once

// The one way a value becomes text for a person: grid cells, the single-record
// face, exports, log and command-line lines. Every value kind has exactly one
// rule here; the connection layer's toText() picks the rule by kind, and the
// Delphi-named helpers of Formats.h are the same functions under their old
// names. Pure functions over QtCore only, fixed library settings (decimal
// comma, dd/MM/yyyy), never the machine's regional options.
//
// No thousands point by default: cell text is also read back (INI values,
// files other programs read); what a person reads on a screen asks for
// Grouping::Thousands, which the reading of typed text (TypedInput.h)
// takes back as it is.

#include "core/Value.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace vardof::core {

// Floating point (FLOAT, DOUBLE PRECISION, computed columns):
// - 15 significant digits, the most a double holds reliably, trailing zeros
//   dropped: 0.1 + 0.2 -> "0,3", 1/3 -> "0,333333333333333";
// - plain digits with a decimal comma while 0,00001 <= |value| < 10^15:
//   1e-5 -> "0,00001", 123456789012345 -> "123456789012345";
// - outside that range a mantissa and "E" with the exponent unpadded, so a
//   value never turns into a screenful of zeros and no magnitude is lost:
//   1e-6 -> "1E-6", 1e-30 -> "1E-30", 1,5e20 -> "1,5E20", 1e300 -> "1E300",
//   the largest double -> "1,7976931348623157E308" (seventeen digits only
//   there, where fifteen would round past what a double can hold);
// - zero of either sign -> "0"; NaN -> "NAN"; infinities -> "INF", "-INF".
// The text reads back through strToFloat().
QString numberText(double value);

// Integers of every width: plain digits with a minus sign, no grouping.
QString integerText(qint64 value);

// Exact decimals (NUMERIC/DECIMAL): units / 10^scale with exactly `scale`
// digits after the comma, as the column declares them: (1250, 2) -> "12,50",
// (-5, 2) -> "-0,05", (0, 3) -> "0,000". A scale of zero is an integer; a
// negative scale multiplies by ten per step ((12, -2) -> "1200"). The whole
// INT64 range is exact, INT64_MIN included.
QString scaledText(qint64 units, int scale, QChar decimalSeparator = QLatin1Char(','));

// "dd/MM/yyyy"; empty for an invalid date.
QString dateText(const QDate &date);
// "hh:mm:ss". Fractions of a second are not shown and never round up:
// 23:59:59,999 shows "23:59:59", not the next day. Empty for an invalid time.
QString timeText(const QTime &time);
// "dd/MM/yyyy hh:mm:ss", midnight included ("12/06/2021 00:00:00"): a
// TIMESTAMP always shows its time. Empty for an invalid timestamp.
QString timestampText(const QDateTime &timestamp);

// "True" / "False", as the library has always shown a boolean column.
QString booleanText(bool value);

// Thousands points in the whole part of a number text made by the rules
// above: "1234567,50" -> "1.234.567,50", "-1234" -> "-1.234". A text in
// exponent form or that is not a number is returned as it is.
QString groupedText(const QString &plain);

// An amount with thousands points and exactly `decimals` digits after the
// comma, rounded half away from zero: exact decimals and integers to the
// last digit ((999999999999999999, 5) at 2 -> "10.000.000.000.000,00",
// (12345678901212345, 5) at 5 -> "123.456.789.012,12345"), a floating
// value from its 15 digits (1.005 -> "1,01"). A floating value from 10^15
// up keeps its exponent form ("1,5E300"), never a screenful of digits.
// Texts, dates and the rest: cellText.
QString amountText(const Value &value, int decimals);
// The same for a number already written plain ("-123456789012345678901,125",
// digits and a decimal comma, any length: an exact total past INT64);
// empty when `plain` is not such a text.
QString roundedAmount(const QString &plain, int decimals);

enum class Grouping { None, Thousands };

// The text of a value by its kind, with the rules above: numbers as they
// are read back (no grouping), or with the thousands point for a person
// reading a screen or a print. Only amounts are grouped, exact decimals
// with decimals and floating values ("1.234,50"); integers and decimals of
// scale 0 are codes, years, counts and quantities and stay as they are
// ("3600", "2024"). Blob bytes are shown one byte per character.
QString cellText(const Value &value, Grouping grouping = Grouping::None);
inline QString cellText(const FieldValue &value, Grouping grouping = Grouping::None)
{
    return value ? cellText(*value, grouping) : QString();
}

} // namespace vardof::core
