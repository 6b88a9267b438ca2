/*
 * Turns connection values into the text a person sees, through the shared cell format, and into
 * numbers whatever their variant. Any variant that is not a number, a bool or text gives no
 * number.
 */
#include "db/ValueText.h"

#include "core/CellFormat.h"

#include <cmath>

namespace vardof::db {

QString toText(const Value &value)
{
    return core::cellText(value);
}

namespace {
std::optional<double> parseNumber(QString text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Either separator is accepted: "12,5" and "12.5" both give 12.5, but "1.234,5" becomes
    // "1.234.5" and fails.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}
} // namespace

std::optional<double> toDouble(const Value &value)
{
    if (auto p = std::get_if<qint64>(&value))
        return double(*p);
    if (auto p = std::get_if<double>(&value))
        return *p;
    if (auto p = std::get_if<Decimal>(&value))
        return p->toDouble();
    if (auto p = std::get_if<bool>(&value))
        return *p ? 1.0 : 0.0;
    if (auto p = std::get_if<QString>(&value))
        return parseNumber(*p);
    return std::nullopt;
}

std::optional<qint64> toInt64(const Value &value)
{
    if (auto p = std::get_if<qint64>(&value))
        return *p;
    if (auto p = std::get_if<QString>(&value)) {
        bool ok = false;
        const qint64 i = p->trimmed().toLongLong(&ok);
        if (ok)
            return i;
    }
    if (auto d = toDouble(value))
        return qint64(std::llround(*d));
    return std::nullopt;
}

} // namespace vardof::db
