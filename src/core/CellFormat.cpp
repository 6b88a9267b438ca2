#include "core/CellFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vardof::core {

namespace {

constexpr int kSignificantDigits = 15;
constexpr int kFixedFromExponent = -5;  // 0,00001
constexpr int kFixedBelowExponent = 15; // 10^15

} // namespace

QString numberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0.0) // also -0.0: a sign on nothing reads as an amount
        return QStringLiteral("0");

    // Rounded to 15 significant digits first, so that 1.005 is the 1.005 the
    // user typed and 0.1 + 0.2 is 0.3; the exponent is that of the rounded
    // value (9.999999999999999e14 becomes 1E15).
    // Only the top sliver of the range would round past the largest double and
    // no longer read back; it keeps all seventeen digits instead.
    const int significant = std::fabs(value) > 1.79769313486231e308 ? 17 : kSignificantDigits;
    char buffer[64];
    const auto res =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, significant - 1);
    const char *e = buffer;
    while (e < res.ptr && *e != 'e')
        ++e;
    QByteArray digits;
    for (const char *p = buffer; p < e; ++p)
        if (*p != '.')
            digits += *p;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    int exponent = 0;
    const char *expText = e + 1 < res.ptr && e[1] == '+' ? e + 2 : e + 1;
    std::from_chars(expText, res.ptr, exponent);
    const int n = int(digits.size());

    QString out;
    if (value < 0)
        out += QLatin1Char('-');
    if (exponent < kFixedFromExponent || exponent >= kFixedBelowExponent) {
        out += QLatin1Char(digits[0]);
        if (n > 1) {
            out += QLatin1Char(',');
            out += QLatin1String(digits.constData() + 1, n - 1);
        }
        out += QLatin1Char('E');
        out += QString::number(exponent);
        return out;
    }
    if (exponent < 0) {
        out += QLatin1String("0,");
        out += QString(-exponent - 1, QLatin1Char('0'));
        out += QLatin1String(digits);
        return out;
    }
    const int intLen = exponent + 1;
    for (int i = 0; i < intLen; ++i)
        out += QLatin1Char(i < n ? digits[i] : '0');
    if (n > intLen) {
        out += QLatin1Char(',');
        out += QLatin1String(digits.constData() + intLen, n - intLen);
    }
    return out;
}

QString integerText(qint64 value)
{
    return QString::number(value);
}

QString scaledText(qint64 units, int scale, QChar decimalSeparator)
{
    const bool negative = units < 0;
    // Work on the magnitude as unsigned so INT64_MIN does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString digits = QString::number(magnitude);
    if (scale < 0 && magnitude != 0) {
        digits += QString(-scale, QLatin1Char('0'));
    } else if (scale > 0) {
        if (digits.size() <= scale)
            digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
        digits.insert(digits.size() - scale, decimalSeparator);
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

namespace {

// `n` as `cifre` digits with leading zeros, written at `p`.
char16_t *cifre(char16_t *p, int n, int cifre)
{
    for (int i = cifre - 1; i >= 0; --i) {
        p[i] = char16_t(u'0' + n % 10);
        n /= 10;
    }
    return p + cifre;
}

} // namespace

QString dateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    int anno = 0, mese = 0, giorno = 0;
    date.getDate(&anno, &mese, &giorno);
    if (anno < 1 || anno > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    // Written digit by digit: every date of an export or an import goes
    // through here, and a format string is read anew at every call.
    QString t(10, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(t.data());
    p = cifre(p, giorno, 2);
    *p++ = u'/';
    p = cifre(p, mese, 2);
    *p++ = u'/';
    cifre(p, anno, 4);
    return t;
}

QString timeText(const QTime &time)
{
    // Seconds whole: the milliseconds are not shown.
    if (!time.isValid())
        return QString();
    QString t(8, Qt::Uninitialized);
    char16_t *p = reinterpret_cast<char16_t *>(t.data());
    p = cifre(p, time.hour(), 2);
    *p++ = u':';
    p = cifre(p, time.minute(), 2);
    *p++ = u':';
    cifre(p, time.second(), 2);
    return t;
}

QString timestampText(const QDateTime &timestamp)
{
    if (!timestamp.isValid())
        return QString();
    // Midnight is shown too: a row of 00:00 and one of 23:59 on the same day
    // must not look as if only one of them had a time.
    return dateText(timestamp.date()) + QLatin1Char(' ') + timeText(timestamp.time());
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString groupedText(const QString &plain)
{
    qsizetype start = plain.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = start;
    while (end < plain.size() && plain[end].isDigit())
        ++end;
    if (end == start || (end < plain.size() && plain[end] != QLatin1Char(',')))
        return plain;
    for (qsizetype i = end; i < plain.size(); ++i)
        if (i > end && !plain[i].isDigit())
            return plain; // "1,5E20" and anything else that is not plain digits
    QString out = plain;
    for (qsizetype i = end - 3; i > start; i -= 3)
        out.insert(i, QLatin1Char('.'));
    return out;
}

QString roundedAmount(const QString &plain, int decimals)
{
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString body = negative ? plain.mid(1) : plain;
    const qsizetype comma = body.indexOf(QLatin1Char(','));
    QString whole = comma < 0 ? body : body.left(comma);
    QString fraction = comma < 0 ? QString() : body.mid(comma + 1);
    if (whole.isEmpty() || (comma >= 0 && fraction.isEmpty()))
        return QString();
    for (const QString *part : {&whole, &fraction})
        for (QChar c : *part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
    decimals = std::max(decimals, 0);
    if (fraction.size() <= decimals) {
        fraction += QString(decimals - fraction.size(), QLatin1Char('0'));
    } else {
        // Half away from zero, on the digits: no width limits the value.
        const bool up = fraction.at(decimals) >= QLatin1Char('5');
        fraction.truncate(decimals);
        if (up) {
            QString digits = whole + fraction;
            qsizetype i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9'))
                digits[i--] = QLatin1Char('0');
            if (i < 0)
                digits.prepend(QLatin1Char('1'));
            else
                digits[i] = QChar(digits.at(i).unicode() + 1);
            whole = digits.left(digits.size() - decimals);
            fraction = digits.right(decimals);
        }
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString out = decimals > 0 ? whole + QLatin1Char(',') + fraction : whole;
    // Nothing left after rounding has no sign: "0,00", never "-0,00".
    const bool zero = out.count(QLatin1Char('0')) == out.size() - (decimals > 0 ? 1 : 0);
    if (negative && !zero)
        out.prepend(QLatin1Char('-'));
    return groupedText(out);
}

QString amountText(const Value &value, int decimals)
{
    if (const auto *d = std::get_if<Decimal>(&value))
        return roundedAmount(scaledText(d->units, d->scale), decimals);
    if (const auto *i = std::get_if<qint64>(&value))
        return roundedAmount(integerText(*i), decimals);
    const auto *f = std::get_if<double>(&value);
    if (!f)
        return cellText(value);
    // From the 15 digits numberText shows: 1.005 is 1,005, not 1,00499...
    const QString plain = numberText(*f);
    if (const QString t = roundedAmount(plain, decimals); !t.isEmpty())
        return t;
    if (std::fabs(*f) >= 1.0 || !std::isfinite(*f))
        return plain; // "1,5E300", "INF": a screenful of digits is no figure
    // Tiny values in exponent form: the double's own rounding.
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, *f, std::chars_format::fixed, std::max(decimals, 0));
    return roundedAmount(QString::fromLatin1(buffer, int(res.ptr - buffer)).replace(QLatin1Char('.'), QLatin1Char(',')),
                         decimals);
}

QString cellText(const Value &value, Grouping grouping)
{
    const bool group = grouping == Grouping::Thousands;
    struct Visitor
    {
        bool group;
        QString amount(QString s) const { return group ? groupedText(s) : s; }
        QString operator()(bool b) const { return booleanText(b); }
        // Integers are codes, years, counts and quantities as often as
        // amounts: 3600 is a customer, 2024 a year, never "2.024".
        QString operator()(qint64 i) const { return integerText(i); }
        QString operator()(double d) const { return amount(numberText(d)); }
        QString operator()(const Decimal &d) const
        {
            const QString s = scaledText(d.units, d.scale);
            return d.scale > 0 ? amount(s) : s;
        }
        QString operator()(const QString &s) const { return s; }
        QString operator()(const QDate &d) const { return dateText(d); }
        QString operator()(const QTime &t) const { return timeText(t); }
        QString operator()(const QDateTime &t) const { return timestampText(t); }
        QString operator()(const QByteArray &b) const { return QString::fromLatin1(b); }
    };
    return std::visit(Visitor{group}, value);
}

} // namespace vardof::core
