#pragma once

// A value as the tools hold it, whatever crosses it: the connection layer
// binds and reads these, the reading of typed text makes them, the cell
// rules show them. A NULL is an empty FieldValue; a present value holds the
// type its column has, and exact decimals stay exact.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>
#include <variant>

namespace vardof::core {

// An exact decimal: value = units / 10^scale (scale >= 0 digits after the point).
struct Decimal
{
    qint64 units = 0;
    int scale = 0;

    double toDouble() const;
    // "12.50" with '.', or with the separator given ("12,50").
    QString toString(QChar decimalSeparator = QLatin1Char('.')) const;
    friend bool operator==(const Decimal &a, const Decimal &b) = default;
};

using Value = std::variant<bool, qint64, double, Decimal, QString, QDate, QTime, QDateTime, QByteArray>;
using FieldValue = std::optional<Value>;

} // namespace vardof::core
