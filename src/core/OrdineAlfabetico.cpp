/*
 * Compares texts and column values for sorts done outside the server. Texts lose their accents and
 * then go to an Italian collator that ignores case, so "Àrticoli" and "articoli" compare equal.
 * Values are compared by kind. NULL comes before everything. Same-kind texts, dates, times,
 * timestamps, bytes and booleans compare directly. Integers and exact decimals compare exactly,
 * any mix that includes a floating value compares as doubles, and whatever remains compares by a
 * text form of each value.
 */
#include "core/OrdineAlfabetico.h"

#include "core/CellFormat.h"

#include <QCollator>
#include <QLocale>

#include <limits>

namespace vardof::core {

namespace {

// Accents go before the collator sees the text: the collator's case-blind
// strength still weighs accents (after the letters), the server's CI_AI
// collation does not, and the two sorts must agree.
QString senzaAccenti(const QString &testo)
{
    // Text made only of ASCII characters has no accent and is returned as it is. Otherwise form D
    // splits "à" into "a" plus a combining mark, and the marks are removed.
    bool semplice = true;
    for (QChar c : testo)
        if (c.unicode() >= 0x80) {
            semplice = false;
            break;
        }
    if (semplice)
        return testo;
    QString d = testo.normalized(QString::NormalizationForm_D);
    d.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
    return d;
}

const QCollator &collatore()
{
    // One collator per thread, built on that thread's first call, so callers on different threads
    // never share an instance.
    thread_local const QCollator c = [] {
        QCollator italiano{QLocale(QLocale::Italian, QLocale::Italy)};
        italiano.setCaseSensitivity(Qt::CaseInsensitive);
        italiano.setNumericMode(false);
        italiano.setIgnorePunctuation(false);
        return italiano;
    }();
    return c;
}

template <typename T>
int segno(const T &a, const T &b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Exact: the units of the one with fewer decimals are brought to the
// other's scale, unless they would overflow (then they are the larger in
// size anyway).
int confrontaDecimali(const Decimal &a, const Decimal &b)
{
    // Swapping keeps `a` as the value with more decimals, and the sign is flipped back.
    if (a.scale < b.scale)
        return -confrontaDecimali(b, a);
    qint64 u = b.units;
    // Example: 12,50 as (1250, 2) against 12 as (12, 0). Here u becomes 120, then 1200, and 1250 >
    // 1200 gives 1. If one more step would overflow, |b| already exceeds any a.units at that
    // scale. So a positive u means b is larger (-1), and a negative u means b is smaller (1).
    for (int i = b.scale; i < a.scale; ++i) {
        if (u > std::numeric_limits<qint64>::max() / 10)
            return -1;
        if (u < std::numeric_limits<qint64>::min() / 10)
            return 1;
        u *= 10;
    }
    return segno(a.units, u);
}

std::optional<Decimal> comeDecimale(const Value &v)
{
    if (const auto *i = std::get_if<qint64>(&v))
        return Decimal{*i, 0};
    if (const auto *d = std::get_if<Decimal>(&v))
        return *d;
    return std::nullopt;
}

std::optional<double> comeDouble(const Value &v)
{
    if (const auto *f = std::get_if<double>(&v))
        return *f;
    if (const auto *i = std::get_if<qint64>(&v))
        return double(*i);
    if (const auto *d = std::get_if<Decimal>(&v))
        return d->toDouble();
    return std::nullopt;
}

QString testo(const Value &v)
{
    return std::visit(
        [](const auto &x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, QString>)
                return x;
            else if constexpr (std::is_same_v<T, bool>)
                return x ? QStringLiteral("1") : QStringLiteral("0");
            else if constexpr (std::is_same_v<T, qint64>)
                return integerText(x);
            else if constexpr (std::is_same_v<T, double>)
                return numberText(x);
            else if constexpr (std::is_same_v<T, Decimal>)
                return x.toString(QLatin1Char(','));
            else if constexpr (std::is_same_v<T, QByteArray>)
                return QString::fromLatin1(x);
            else
                return x.toString(Qt::ISODateWithMs);
        },
        v);
}

} // namespace

int confrontaTesti(const QString &a, const QString &b)
{
    const int r = collatore().compare(senzaAccenti(a), senzaAccenti(b));
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int confrontaValori(const FieldValue &a, const FieldValue &b)
{
    if (!a || !b)
        return a ? 1 : b ? -1 : 0;
    // Same-kind numbers are not handled in this block; they fall through to the numeric
    // comparisons below.
    if (a->index() == b->index()) {
        if (const auto *s = std::get_if<QString>(&*a))
            return confrontaTesti(*s, std::get<QString>(*b));
        if (const auto *d = std::get_if<QDate>(&*a))
            return segno(*d, std::get<QDate>(*b));
        if (const auto *t = std::get_if<QTime>(&*a))
            return segno(*t, std::get<QTime>(*b));
        if (const auto *dt = std::get_if<QDateTime>(&*a))
            return segno(*dt, std::get<QDateTime>(*b));
        if (const auto *x = std::get_if<QByteArray>(&*a))
            return segno(*x, std::get<QByteArray>(*b));
        if (const auto *f = std::get_if<bool>(&*a))
            return segno(*f, std::get<bool>(*b));
    }
    const std::optional<Decimal> da = comeDecimale(*a), db = comeDecimale(*b);
    if (da && db)
        return confrontaDecimali(*da, *db);
    const std::optional<double> fa = comeDouble(*a), fb = comeDouble(*b);
    if (fa && fb)
        return segno(*fa, *fb);
    // Kinds that are not both numbers, such as a text against a date, compare by these texts under
    // the same collation.
    return confrontaTesti(testo(*a), testo(*b));
}

} // namespace vardof::core
