/*
 * Reads what a person types for a field into a value of the field's kind, or into an Italian
 * reason for refusing it. It also writes values back as SQL literals. readTyped picks a reader by
 * ValueType::kind. Every number goes through parseNumber, which accepts blanks, a euro sign at
 * either end, a sign, an exponent, and either a decimal comma with optional thousands points or a
 * single decimal point. exactOf or readNumber then turn its digits into an exact decimal or a
 * double. Dates, months and times have small readers built on digitsAt, and text is checked
 * against CP1252 before it is accepted.
 */
#include "core/TypedInput.h"

#include "core/CellFormat.h"
#include "core/Cp1252.h"

#include <charconv>
#include <cmath>
#include <string>

namespace vardof::core {

namespace {

// Eighteen digits always fit a qint64, whose maximum has nineteen.
constexpr int kMaxExactDigits = 18;

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    return true;
}

// Digits read from `t` at `i` (at most `most`), their count; the value in `v`.
int digitsAt(QStringView t, qsizetype &i, int most, int &v)
{
    // Stops at the first non-digit or after `most` digits, leaving `i` there. Callers pass one
    // more than the longest run they accept, so a run that is too long shows up in the count.
    int n = 0;
    v = 0;
    while (i < t.size() && isDigit(t[i]) && n < most) {
        v = v * 10 + (t[i].unicode() - '0');
        ++i;
        ++n;
    }
    return n;
}

// "1.234.567" -> "1234567" when the points separate groups of three (the
// first of one to three digits); no point: the digits themselves.
bool ungroup(QStringView part, std::string &out)
{
    // "12.345" and "1.234.567" pass; "1.5", "1234.567" and "1..234" fail. With no point, only
    // digits are checked, so an empty part passes and appends nothing. Digits go to `out` as they
    // come, so a failure can leave some behind.
    qsizetype group = 0;
    bool first = true;
    for (qsizetype i = 0; i < part.size(); ++i) {
        const QChar c = part[i];
        if (c == u'.') {
            if (first ? (group < 1 || group > 3) : group != 3)
                return false;
            first = false;
            group = 0;
        } else if (isDigit(c)) {
            out += char(c.unicode());
            ++group;
        } else {
            return false;
        }
    }
    return first || group == 3;
}

// A number as typed: its digits (integer part then fraction), how many of
// them are after the separator, and the exponent.
struct NumberText
{
    bool negative = false;
    // Integer and fraction digits run together, with no separator or sign: "1.234,50" keeps
    // "123450" with scale 2.
    std::string digits;
    int scale = 0;
    // The value after E, up to four digits; it has meaning only when hasExponent is set.
    int exponent = 0;
    bool hasExponent = false;
};

QStringView stripBlanksAndEuro(QStringView s)
{
    // A euro sign is dropped at one end only, with the blanks next to it: "€ 12,50" and "12,50 €"
    // both read as 12,50.
    s = s.trimmed();
    if (s.startsWith(u'\u20AC'))
        s = s.mid(1).trimmed();
    else if (s.endsWith(u'\u20AC'))
        s = s.chopped(1).trimmed();
    return s;
}

bool parseNumber(QStringView s, NumberText &n)
{
    s = stripBlanksAndEuro(s);
    if (s.isEmpty())
        return false;
    // Only one leading sign is taken; a second sign is refused later as a non-digit.
    if (s.front() == u'+' || s.front() == u'-') {
        n.negative = s.front() == u'-';
        s = s.mid(1);
    }
    const qsizetype e = [&] {
        for (qsizetype i = 0; i < s.size(); ++i)
            if (s[i] == u'e' || s[i] == u'E')
                return i;
        return qsizetype(-1);
    }();
    // The exponent needs one to four digits after an optional sign. "1,5E3" and "2e-05" are read;
    // "1E" and "1E12345" are not.
    if (e >= 0) {
        QStringView exp = s.mid(e + 1);
        s = s.left(e);
        bool negativeExp = false;
        if (!exp.isEmpty() && (exp.front() == u'+' || exp.front() == u'-')) {
            negativeExp = exp.front() == u'-';
            exp = exp.mid(1);
        }
        if (exp.isEmpty() || exp.size() > 4 || !allDigits(exp))
            return false;
        int v = 0;
        for (QChar c : exp)
            v = v * 10 + (c.unicode() - '0');
        n.exponent = negativeExp ? -v : v;
        n.hasExponent = true;
    }
    QStringView intPart = s;
    QStringView frac;
    const qsizetype comma = s.indexOf(u',');
    // A comma fixes the decimal separator, so any points before it must be correct thousands
    // groups.
    if (comma >= 0) {
        intPart = s.left(comma);
        frac = s.mid(comma + 1);
    } else if (s.contains(u'.')) {
        std::string grouped;
        if (!ungroup(s, grouped)) {
            // Not thousands: one point alone is the decimal point.
            if (s.count(u'.') != 1)
                return false;
            // Exactly one point is left here, as in "1234.5", and it splits the integer part from
            // the fraction.
            const qsizetype point = s.indexOf(u'.');
            intPart = s.left(point);
            frac = s.mid(point + 1);
            if (intPart.contains(u'.'))
                return false;
        }
    }
    if (!allDigits(frac))
        return false;
    // When the points were thousands, intPart is still the whole text, and this call ungroups it
    // into n.digits.
    if (!ungroup(intPart, n.digits))
        return false;
    for (QChar c : frac)
        n.digits += char(c.unicode());
    n.scale = int(frac.size());
    // A lone sign, "," or "€" leaves no digit and is refused; ",5" is five tenths.
    return !n.digits.empty();
}

// The significant digits of a number text: leading zeros go; what is left
// is at most 18 digits for an exact value.
std::optional<Decimal> exactOf(NumberText n)
{
    // A positive exponent moves the point right. "1,5E3" has digits "15", scale 1 and exponent 3,
    // so the scale is -2; two zeros are appended, giving units 1500 at scale 0.
    int scale = n.scale - n.exponent;
    std::string digits = n.digits;
    if (scale < 0) {
        digits.append(size_t(-scale), '0');
        scale = 0;
    }
    // Leading zeros are skipped but the scale is kept: "0,05" gives units 5 at scale 2. At most 18
    // significant digits and 18 decimals are accepted.
    size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0')
        ++lead;
    if (digits.size() - lead > size_t(kMaxExactDigits))
        return std::nullopt;
    if (scale > kMaxExactDigits)
        return std::nullopt;
    qint64 units = 0;
    for (size_t i = lead; i < digits.size(); ++i)
        units = units * 10 + (digits[i] - '0');
    return Decimal{n.negative ? -units : units, scale};
}

qint64 pow10(int n)
{
    // Callers keep n between 0 and 18, where 10^n fits a qint64.
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

QString grouped(qint64 v)
{
    return groupedText(QString::number(v));
}

TypedReading refused(QStringView text, QString reason)
{
    TypedReading r;
    r.typed = text.toString();
    r.reason = std::move(reason);
    return r;
}

TypedReading accepted(QStringView text, Value v)
{
    TypedReading r;
    r.ok = true;
    r.typed = text.toString();
    r.value = std::move(v);
    return r;
}

const QString &notANumber()
{
    static const QString s = QStringLiteral("non è un numero (la virgola separa i decimali)");
    return s;
}

TypedReading readExact(QStringView text, const ValueType &type, const TypedOptions &options)
{
    NumberText n;
    if (!parseNumber(text, n))
        return refused(text, notANumber());
    std::optional<Decimal> d = exactOf(n);
    if (!d)
        return refused(text, QStringLiteral("ha più cifre di quante il campo ne possa tenere"));
    // Zeros past the column's decimals change nothing and are dropped.
    while (d->scale > type.scale && d->units % 10 == 0) {
        // Example: "12,500" for scale 2 reads units 12500 at scale 3 and becomes 1250 at scale 2.
        // "12,505" keeps its third decimal.
        d->units /= 10;
        --d->scale;
    }
    // Extra decimals are refused only when options.decimalsWithinScale asks for it; otherwise the
    // value keeps its own scale.
    if (d->scale > type.scale && options.decimalsWithinScale)
        return refused(text, type.scale == 0 ? QStringLiteral("ha dei decimali, ma il campo non ne tiene")
                                             : QStringLiteral("ha più di %1 decimali").arg(type.scale));
    // The column's storage is the limit the server enforces: NUMERIC(4,2)
    // is kept in 16 bits (at most 327,67), up to nine digits in 32, the rest
    // in 64.
    const qint64 storage = type.precision <= 4   ? 32767
                           : type.precision <= 9 ? 2147483647LL
                                                 : std::numeric_limits<qint64>::max();
    // The value is checked at the column's scale without multiplying. NUMERIC(4,2) given "400" has
    // raise 2, and 400 > 32767 / 100 = 327, so it is refused, with the limit shown as "327,67".
    const int raise = std::max(0, type.scale - d->scale);
    const quint64 magnitude = quint64(d->units < 0 ? -d->units : d->units);
    if (raise > kMaxExactDigits || magnitude > quint64(storage) / quint64(pow10(raise)))
        return refused(text, QStringLiteral("è troppo grande per il campo (al massimo %1)")
                                 .arg(groupedText(scaledText(storage, type.scale))));
    return accepted(text, *d);
}

TypedReading readInteger(QStringView text, const ValueType &type)
{
    NumberText n;
    // Exponent form is refused for integers, even "1E3".
    if (!parseNumber(text, n) || n.hasExponent)
        return refused(text, QStringLiteral("non è un numero intero"));
    const std::optional<Decimal> d = exactOf(n);
    // A refusal from exactOf, for too many digits or decimals, is reported with the field's range.
    if (!d) {
        return refused(text, QStringLiteral("è fuori dell'intervallo del campo (da %1 a %2)")
                                 .arg(grouped(type.minimum), grouped(type.maximum)));
    }
    // Zero decimals are accepted: "12,0" is units 120 at scale 1, which divides by 10, giving 12.
    // "12,5" is refused as not an integer.
    const qint64 scale = pow10(d->scale);
    if (d->units % scale != 0)
        return refused(text, QStringLiteral("non è un numero intero"));
    const qint64 v = d->units / scale;
    if (v < type.minimum || v > type.maximum)
        return refused(text, QStringLiteral("è fuori dell'intervallo del campo (da %1 a %2)")
                                 .arg(grouped(type.minimum), grouped(type.maximum)));
    return accepted(text, v);
}

TypedReading readFloat(QStringView text)
{
    const std::optional<double> v = readNumber(text);
    // A text that parses but gives no finite double, such as "1E400", is out of range. A text that
    // does not parse is not a number.
    if (!v) {
        NumberText n;
        if (parseNumber(text, n))
            return refused(text, QStringLiteral("è fuori dell'intervallo dei numeri"));
        return refused(text, notANumber());
    }
    return accepted(text, *v);
}

TypedReading readBoolean(QStringView text)
{
    // Case is ignored and surrounding blanks are trimmed: "Sì" and "S" read as true, and "N" as
    // false.
    const QString t = text.trimmed().toString().toLower();
    static const QStringList yes = {QStringLiteral("vero"), QStringLiteral("sì"),   QStringLiteral("si"),
                                    QStringLiteral("s"),    QStringLiteral("true"), QStringLiteral("1")};
    static const QStringList no = {QStringLiteral("falso"), QStringLiteral("no"), QStringLiteral("n"),
                                   QStringLiteral("false"), QStringLiteral("0")};
    if (yes.contains(t))
        return accepted(text, true);
    if (no.contains(t))
        return accepted(text, false);
    return refused(text, QStringLiteral("non è un valore Vero o Falso"));
}

TypedReading readText(QStringView text, const ValueType &type)
{
    const QString s = text.toString();
    // The CP1252 check comes before the length check, so an unstorable character is reported
    // whatever the length. A length of zero or less sets no limit.
    const QString bad = firstNonCp1252(s);
    if (!bad.isEmpty())
        return refused(text, nonCp1252Reason(bad));
    if (type.length > 0 && s.size() > type.length)
        return refused(text, QStringLiteral("è più lungo di %1 caratteri (ne ha %2)").arg(type.length).arg(s.size()));
    return accepted(text, s);
}

} // namespace

QString TypedReading::message(const QString &field) const
{
    // The typed text is quoted as given, blanks included, before the reason, e.g. Valore non
    // valido per il campo PREZZO: "abc" non è un numero (la virgola separa i decimali).
    return QStringLiteral("Valore non valido per il campo %1: %2").arg(field, message());
}

QString TypedReading::message() const
{
    return QLatin1Char('"') + typed + QStringLiteral("\" ") + reason;
}

std::optional<QDate> readDate(QStringView t)
{
    t = t.trimmed();
    qsizetype i = 0;
    int a = 0, b = 0, c = 0;
    const int na = digitsAt(t, i, 5, a);
    if (i >= t.size())
        return std::nullopt;
    const QChar sep = t[i];
    if (sep != u'/' && sep != u'.' && sep != u'-')
        return std::nullopt;
    ++i;
    const int nb = digitsAt(t, i, 3, b);
    if (nb < 1 || nb > 2 || i >= t.size() || t[i] != sep)
        return std::nullopt;
    ++i;
    const int nc = digitsAt(t, i, 5, c);
    if (i != t.size())
        return std::nullopt;
    int day = 0, month = b, year = 0;
    // Two forms are accepted. The first is day first, with a one- or two-digit day and a two- or
    // four-digit year ("12/06/2021", "1.6.21"). The second is year first with dashes
    // ("2021-06-12"). The same separator must appear twice, and the month has one or two digits.
    if (na == 4 && sep == u'-' && nc >= 1 && nc <= 2) {
        // The server's own form, year first: nothing else starts with four digits.
        year = a;
        day = c;
    } else if (na >= 1 && na <= 2 && (nc == 2 || nc == 4)) {
        day = a;
        // Two-digit years 00 to 49 fall in the 2000s and 50 to 99 in the 1900s: "1/2/49" is 2049
        // and "1/2/50" is 1950.
        year = nc == 2 ? c + (c < 50 ? 2000 : 1900) : c;
    } else {
        return std::nullopt;
    }
    if (year < 1)
        return std::nullopt;
    // Impossible days such as 31/04/2021 make an invalid QDate and give no date.
    const QDate d(year, month, day);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

std::optional<DatePeriod> readPeriod(QStringView t)
{
    t = t.trimmed();
    qsizetype i = 0;
    int a = 0, b = 0;
    const int na = digitsAt(t, i, 5, a);
    // Four digits alone are a whole year: "2021" gives the period from 1 January 2021 to 1 January
    // 2022.
    if (i == t.size()) {
        if (na != 4 || a < 1)
            return std::nullopt;
        return DatePeriod{QDate(a, 1, 1), QDate(a + 1, 1, 1)};
    }
    const QChar sep = t[i];
    if (na < 1 || na > 2 || (sep != u'/' && sep != u'.' && sep != u'-'))
        return std::nullopt;
    ++i;
    const int nb = digitsAt(t, i, 5, b);
    if (i != t.size() || (nb != 2 && nb != 4) || a < 1 || a > 12)
        return std::nullopt;
    // "12/06" is a day and a month as often as a month of 2006: a two-digit
    // year is one only where it cannot be a month ("6/21").
    if (nb == 2 && b <= 12)
        return std::nullopt;
    const int year = nb == 2 ? b + (b < 50 ? 2000 : 1900) : b;
    if (year < 1)
        return std::nullopt;
    // Otherwise the month comes first, then the year: "6/2021" and "6/21" both give the period
    // from 1 June 2021 to 1 July 2021.
    const QDate first(year, a, 1);
    return DatePeriod{first, first.addMonths(1)};
}

std::optional<QTime> readTime(QStringView t)
{
    t = t.trimmed();
    qsizetype i = 0;
    int h = 0, m = 0, s = 0;
    if (const int n = digitsAt(t, i, 3, h); n < 1 || n > 2)
        return std::nullopt;
    if (i >= t.size() || (t[i] != u':' && t[i] != u'.'))
        return std::nullopt;
    // The separator after the hours, a colon or a point, must repeat before the seconds: "9:05"
    // and "09.05.30" are read, "9:05.30" is not. Minutes and seconds take exactly two digits, and
    // an invalid QTime such as 9:60 is refused.
    const QChar sep = t[i++];
    if (const int n = digitsAt(t, i, 3, m); n != 2)
        return std::nullopt;
    if (i < t.size()) {
        if (t[i] != sep)
            return std::nullopt;
        ++i;
        if (const int n = digitsAt(t, i, 3, s); n != 2)
            return std::nullopt;
    }
    if (i != t.size())
        return std::nullopt;
    const QTime time(h, m, s);
    return time.isValid() ? std::optional<QTime>(time) : std::nullopt;
}

std::optional<QDateTime> readTimestamp(QStringView t, bool dateAlone)
{
    t = t.trimmed();
    qsizetype blank = 0;
    // The date is everything before the first blank; the rest, blanks included, is read as a time.
    while (blank < t.size() && !t[blank].isSpace())
        ++blank;
    const std::optional<QDate> d = readDate(t.left(blank));
    if (!d)
        return std::nullopt;
    // A date with no time becomes midnight only when dateAlone allows it.
    if (blank == t.size())
        return dateAlone ? std::optional<QDateTime>(QDateTime(*d, QTime(0, 0))) : std::nullopt;
    const std::optional<QTime> time = readTime(t.mid(blank));
    if (!time)
        return std::nullopt;
    return QDateTime(*d, *time);
}

std::optional<Decimal> readDecimal(QStringView text)
{
    NumberText n;
    // No exponent and no column limits apply, only the 18 digits and 18 decimals of exactOf.
    if (!parseNumber(text, n) || n.hasExponent)
        return std::nullopt;
    return exactOf(n);
}

std::optional<double> readNumber(QStringView text)
{
    NumberText n;
    if (!parseNumber(text, n))
        return std::nullopt;
    // The digits are rebuilt as C-locale text for std::from_chars: "-1.234,5E2" becomes
    // "-1234.5e2", and ",5" becomes "0.5".
    std::string s;
    if (n.negative)
        s += '-';
    const size_t whole = n.digits.size() - size_t(n.scale);
    s.append(n.digits, 0, whole);
    if (whole == 0)
        s += '0';
    if (n.scale > 0) {
        s += '.';
        s.append(n.digits, whole, std::string::npos);
    }
    if (n.hasExponent)
        s += 'e' + std::to_string(n.exponent);
    double v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    // A conversion error, a partial read or an infinite result gives no number.
    if (res.ec != std::errc() || res.ptr != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString firstNonCp1252(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is returned whole, since no character above 0xFFFF has a CP1252 byte; a
        // lone surrogate is returned by itself.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return text.mid(i, 2);
        if (!isCp1252(QString(c)))
            return QString(c);
    }
    return QString();
}

QString nonCp1252Reason(const QString &character)
{
    // The code point is printed in upper-case hex with at least four digits: "Ω" gives U+03A9.
    const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                          : character.isEmpty() ? 0
                                                : character[0].unicode();
    return QStringLiteral(
               "contiene il carattere «%1» (U+%2), che la codifica dell'archivio (CP1252) non può memorizzare")
        .arg(character, QString::number(uint(code), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

TypedReading readTyped(QStringView text, const ValueType &type, const TypedOptions &options)
{
    if (type.kind == ValueType::Text) {
        // An empty text field is accepted with no value and no typed text. A text of blanks is not
        // empty and is read as text.
        if (text.isEmpty()) {
            TypedReading r;
            r.ok = true;
            return r;
        }
        return readText(text, type);
    }
    // For every other kind, blank-only text is accepted as no value, and what was typed is kept.
    if (text.trimmed().isEmpty()) {
        TypedReading r;
        r.ok = true;
        r.typed = text.toString();
        return r;
    }
    switch (type.kind) {
    case ValueType::Integer: return readInteger(text, type);
    case ValueType::Exact: return readExact(text, type, options);
    case ValueType::Float: return readFloat(text);
    case ValueType::Date:
        if (auto d = readDate(text))
            return accepted(text, *d);
        return refused(text, QStringLiteral("non è una data valida (gg/mm/aaaa)"));
    case ValueType::Time:
        if (auto t = readTime(text))
            return accepted(text, *t);
        return refused(text, QStringLiteral("non è un'ora valida (hh:mm oppure hh:mm:ss)"));
    case ValueType::Timestamp:
        if (auto t = readTimestamp(text, options.dateAloneInTimestamp))
            return accepted(text, *t);
        return refused(text, options.dateAloneInTimestamp
                                 ? QStringLiteral("non è una data valida (gg/mm/aaaa, con l'ora facoltativa hh:mm:ss)")
                                 : QStringLiteral("non è una data e ora valida (gg/mm/aaaa hh:mm:ss)"));
    case ValueType::Boolean: return readBoolean(text);
    // Binary fields take the typed text unchanged, as a string value.
    case ValueType::Binary: return accepted(text, text.toString());
    case ValueType::Text: break;
    }
    // A kind outside the cases listed above is read as text.
    return readText(text, type);
}

QString sqlLiteral(const FieldValue &value)
{
    if (!value)
        return QStringLiteral("NULL");
    struct Visitor
    {
        QString operator()(bool b) const { return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
        QString operator()(qint64 i) const { return QString::number(i); }
        // std::to_chars writes the shortest text that reads back to the same double, with a point
        // and a lower-case exponent.
        QString operator()(double d) const
        {
            char buf[32];
            const auto res = std::to_chars(buf, buf + sizeof buf, d);
            QString s = QString::fromLatin1(buf, res.ptr - buf);
            // The server reads 1e+300 as text in some places; 1E300 always.
            s.replace(QLatin1String("e+"), QLatin1String("E")).replace(QLatin1Char('e'), QLatin1Char('E'));
            return s;
        }
        // Decimals use a point here, unlike the comma of the texts shown to a person.
        QString operator()(const Decimal &d) const { return d.toString(QLatin1Char('.')); }
        QString operator()(const QString &s) const { return quotedLiteral(s); }
        QString operator()(const QDate &d) const
        {
            // Dates are written month first, as MM/dd/yyyy, between quotes.
            return QLatin1Char('\'') + d.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
        }
        QString operator()(const QTime &t) const
        {
            // Milliseconds are written only when they are not zero.
            return QLatin1Char('\'')
                   + t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"))
                   + QLatin1Char('\'');
        }
        QString operator()(const QDateTime &t) const
        {
            const QString time =
                t.time().toString(t.time().msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
            return QLatin1Char('\'') + t.date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') + time
                   + QLatin1Char('\'');
        }
        // Bytes are quoted as Latin-1 text, one character per byte.
        QString operator()(const QByteArray &b) const { return (*this)(QString::fromLatin1(b)); }
    };
    return std::visit(Visitor{}, *value);
}

double Decimal::toDouble() const
{
    // A negative scale multiplies instead: (12, -2) gives 1200.
    return double(units) / std::pow(10.0, scale);
}

QString Decimal::toString(QChar decimalSeparator) const
{
    return scaledText(units, scale, decimalSeparator);
}

QString doubledQuotes(QString text)
{
    // Each single quote becomes two, as SQL writes one inside a quoted literal: l'anno gives
    // l''anno.
    return text.replace(QLatin1Char('\''), QLatin1String("''"));
}

QString quotedLiteral(const QString &text)
{
    return QLatin1Char('\'') + doubledQuotes(text) + QLatin1Char('\'');
}

} // namespace vardof::core
