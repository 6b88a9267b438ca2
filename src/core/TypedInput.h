#pragma once

// The one reading of what an Italian user types into a value of a column's
// type: the table editor's cells and "ripeti", the field tools, the stored
// statements' parameters, the query window's helpers and conditions, the
// table import. Pure functions over QtCore, the library's fixed settings,
// never the machine's regional options.
//
// What is read:
// - dates "gg/mm/aaaa", "g/m/aa" ('/', '.' or '-', the same twice; a
//   two-digit year below 50 is 20yy, otherwise 19yy), and the server's own
//   "aaaa-mm-gg", which cannot be taken for anything else;
// - times "hh:nn" and "hh:nn:ss"; a timestamp is a date, blanks and a time,
//   or a date alone (midnight) unless the caller refuses that;
// - numbers with a decimal comma and thousands points in groups of three
//   ("1.234,50", "1234,5", "-0,00001"); without a comma, points in groups
//   of three are thousands ("1.500" is one thousand five hundred, as an
//   Italian reads it) and one point that cannot be a thousands point is the
//   decimal point ("1500.50", "0.25"); an exponent "E" where the column is
//   a floating one; blanks around, a "€" before or after;
// - booleans as "Vero"/"Falso", "Sì"/"No", "S"/"N", "True"/"False", "1"/"0";
// - text as typed, refused when it holds a character that CP1252 (the
//   code page of every archive) cannot store or is longer than the column.
//
// A refusal carries its Italian reason and the text as typed; nothing is
// rounded, cut or replaced on the way.

#include "core/Value.h"

#include <QString>
#include <QStringView>

#include <limits>

namespace vardof::core {

// What a column holds, as far as typing a value into it goes.
struct ValueType
{
    enum Kind { Text, Integer, Exact, Float, Date, Time, Timestamp, Boolean, Binary };
    Kind kind = Text;
    int scale = 0;                                       // Exact: digits after the comma the column keeps
    int precision = 18;                                  // Exact: digits in all (at most 18)
    qint64 minimum = std::numeric_limits<qint64>::min(); // Integer
    qint64 maximum = std::numeric_limits<qint64>::max();
    int length = 0; // Text: characters at most, 0 for no limit

    static ValueType text(int length = 0) { return {Text, 0, 18, 0, 0, length}; }
    static ValueType smallint() { return {Integer, 0, 18, -32768, 32767, 0}; }
    static ValueType integer() { return {Integer, 0, 18, -2147483648LL, 2147483647LL, 0}; }
    static ValueType bigint()
    {
        return {Integer, 0, 18, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 0};
    }
    static ValueType exact(int precision, int scale) { return {Exact, scale, precision, 0, 0, 0}; }
    static ValueType floating() { return {Float}; }
    static ValueType date() { return {Date}; }
    static ValueType time() { return {Time}; }
    static ValueType timestamp() { return {Timestamp}; }
    static ValueType boolean() { return {Boolean}; }

    bool isNumber() const { return kind == Integer || kind == Exact || kind == Float; }
    bool isDateLike() const { return kind == Date || kind == Time || kind == Timestamp; }
};

struct TypedOptions
{
    // A date alone in a timestamp column is that day at midnight.
    bool dateAloneInTimestamp = true;
    // More decimals than the column keeps are refused (a value to store);
    // false for a value that is only compared (a condition, a range).
    bool decimalsWithinScale = true;
};

// The result of reading one typed text.
struct TypedReading
{
    bool ok = false;
    FieldValue value; // empty with ok: the text was blank, a NULL
    QString reason;   // Italian, when refused: "non è una data valida (gg/mm/aaaa)"
    QString typed;    // the text as typed

    explicit operator bool() const { return ok; }
    // "Valore non valido per il campo FIDO: "1,2,3" non è un numero".
    QString message(const QString &field) const;
    // The same without a field: ""1,2,3" non è un numero".
    QString message() const;
};

// Reads `text` as a value of `type`. A blank text (nothing but spaces) is a
// NULL for every kind but text, where an empty text is a NULL and spaces
// are kept.
TypedReading readTyped(QStringView text, const ValueType &type, const TypedOptions &options = {});

// The pieces, for callers that know the kind already. nullopt when refused.
std::optional<QDate> readDate(QStringView text);
std::optional<QTime> readTime(QStringView text);
// A month or a year typed alone, as a search for the whole of it: "06/2021",
// "6/21" (two-digit years as for dates, only where they cannot be a month)
// and "2021" give the first day and the first day after; anything else (a
// whole date, a day and a month "12/06") nothing.
struct DatePeriod
{
    QDate first;
    QDate after;
};
std::optional<DatePeriod> readPeriod(QStringView text);
std::optional<QDateTime> readTimestamp(QStringView text, bool dateAlone = true);

// A number as typed, exact: units / 10^scale with up to 18 digits, or
// nullopt. Accepts the same shapes as readTyped's numbers except the
// exponent; trailing zeros after the comma are kept in the scale.
std::optional<Decimal> readDecimal(QStringView text);
// Any number, exponent included, as a double.
std::optional<double> readNumber(QStringView text);

// The first character of `text` that CP1252 cannot store, or a null QChar
// pair as an empty string. Shown in messages: «漢» (U+6F22).
QString firstNonCp1252(const QString &text);
// "il carattere «漢» (U+6F22) non è rappresentabile nella codifica dell'archivio (CP1252)"
QString nonCp1252Reason(const QString &character);

// ---- writing a value into SQL text ------------------------------------------

// The literal the server reads back as the same value, whatever its
// regional settings: a date 'mm/dd/yyyy', a time 'hh:mm:ss', a timestamp
// 'mm/dd/yyyy hh:mm:ss', numbers with a point and no grouping (an exact
// decimal keeps its scale: 29300.00), text between single quotes with its
// quotes doubled, a boolean TRUE/FALSE; NULL for an empty value.
QString sqlLiteral(const FieldValue &value);

// A text put into SQL between single quotes: its own quotes doubled, once.
// doubledQuotes() is for a caller that writes the quotes around it (a LIKE
// pattern '%...%'); quotedLiteral() gives the whole literal.
QString doubledQuotes(QString text);
QString quotedLiteral(const QString &text);

} // namespace vardof::core
