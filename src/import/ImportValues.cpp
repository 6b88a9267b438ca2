#include "import/ImportValues.h"

#include "core/TypedInput.h"
#include "platform/Formats.h"

#include <QDate>

#include <limits>

namespace vardof::importcsv {

namespace {

// The file's rule for numbers: the comma is the only decimal separator and
// there is no thousands point. The reading the windows share also takes
// "1.234,50" and "1500.50"; a data file does not, so that a file written
// with the other convention ("1.500" meaning one and a half) is refused
// value by value instead of being stored a thousand times larger.
bool haPunto(QStringView testo)
{
    return testo.contains(u'.');
}

// Dates of a data file are day/month/year only: the server's year-first
// form, which the shared reading also takes, is refused here as it always
// was for files.
bool annoInTesta(QStringView testo)
{
    testo = testo.trimmed();
    int cifre = 0;
    while (cifre < testo.size() && testo[cifre].isDigit())
        ++cifre;
    return cifre > 2;
}

} // namespace

std::optional<double> decimaleDaTesto(QStringView testo)
{
    if (haPunto(testo))
        return std::nullopt;
    if (auto esatto = core::readDecimal(testo))
        return esatto->toDouble();
    return core::readNumber(testo);
}

std::optional<db::Value> convertiValore(QStringView testo, TipoCampo tipo, bool intero64)
{
    // Every kind but text goes through the shared reading (core/TypedInput.h),
    // with the file's own rules on top where they differ (above).
    switch (tipo) {
    case TipoTesto: return db::Value(testo.toString());
    case TipoDecimale: {
        if (haPunto(testo))
            return std::nullopt;
        // Exact when it fits 18 digits, so NUMERIC(18,4) values are not
        // rounded through a double; past that, or with an exponent, a double.
        if (auto esatto = core::readDecimal(testo))
            return db::Value(*esatto);
        if (auto d = core::readNumber(testo))
            return db::Value(*d);
        return std::nullopt;
    }
    case TipoIntero: {
        if (haPunto(testo))
            return std::nullopt;
        // The same as readTyped() for an integer column ("12,00" is twelve,
        // "12,5" is no integer), without the reading's texts: this runs for
        // every integer of every line.
        std::optional<core::Decimal> d = core::readDecimal(testo);
        if (!d)
            return std::nullopt;
        while (d->scale > 0 && d->units % 10 == 0) {
            d->units /= 10;
            --d->scale;
        }
        if (d->scale > 0)
            return std::nullopt;
        if (!intero64
            && (d->units < std::numeric_limits<qint32>::min() || d->units > std::numeric_limits<qint32>::max()))
            return std::nullopt;
        return db::Value(d->units);
    }
    case TipoData:
        if (annoInTesta(testo))
            return std::nullopt;
        if (auto d = core::readDate(testo))
            return db::Value(*d);
        return std::nullopt;
    case TipoOra:
        if (auto t = core::readTime(testo))
            return db::Value(*t);
        return std::nullopt;
    case TipoDataOra:
        if (annoInTesta(testo))
            return std::nullopt;
        if (auto dt = core::readTimestamp(testo))
            return db::Value(*dt);
        return std::nullopt;
    }
    return std::nullopt;
}

namespace {

// Whether an exact value fits the column as it is, without rounding: the
// common case, decided without the reading's texts.
bool entra(core::Decimal d, const TCampo &c)
{
    while (d.scale > c.decimali && d.units % 10 == 0) {
        d.units /= 10;
        --d.scale;
    }
    if (d.scale > c.decimali)
        return false;
    const qint64 massimo = c.cifre <= 4 ? 32767 : c.cifre <= 9 ? 2147483647LL : std::numeric_limits<qint64>::max();
    qint64 scala = 1;
    for (int i = d.scale; i < c.decimali; ++i)
        scala *= 10;
    const quint64 grandezza = quint64(d.units < 0 ? -d.units : d.units);
    return grandezza <= quint64(massimo) / quint64(scala);
}

core::TypedReading letturaColonna(QStringView testo, const TCampo &c)
{
    return core::readTyped(testo, core::ValueType::exact(c.cifre, c.decimali));
}

} // namespace

std::optional<db::Value> convertiValore(QStringView testo, const TCampo &c)
{
    std::optional<db::Value> v = convertiValore(testo, c.tipo, c.intero64);
    if (!v || c.tipo != TipoDecimale || c.decimali < 0)
        return v;
    if (const auto *d = std::get_if<core::Decimal>(&*v); d && entra(*d, c))
        return v;
    // An exponent, more digits than 18, or a value that does not fit: the
    // one reading decides, and refuses what would be rounded or cut.
    core::TypedReading letto = letturaColonna(testo, c);
    if (!letto.ok || !letto.value)
        return std::nullopt;
    return std::move(*letto.value);
}

std::optional<db::Value> convertiTestoCella(QStringView testo, const TCampo &c)
{
    core::ValueType tipo;
    switch (c.tipo) {
    case TipoTesto: return db::Value(testo.toString());
    case TipoIntero: tipo = c.intero64 ? core::ValueType::bigint() : core::ValueType::integer(); break;
    case TipoDecimale:
        tipo = c.decimali >= 0 ? core::ValueType::exact(c.cifre, c.decimali) : core::ValueType::floating();
        break;
    case TipoData: tipo = core::ValueType::date(); break;
    case TipoOra: tipo = core::ValueType::time(); break;
    case TipoDataOra: tipo = core::ValueType::timestamp(); break;
    }
    core::TypedReading letto = core::readTyped(testo, tipo);
    if (!letto.ok || !letto.value)
        return std::nullopt;
    return std::move(*letto.value);
}

QString fuoriDallaColonna(QStringView testo, const TCampo &c)
{
    if (c.tipo != TipoDecimale || c.decimali < 0 || !convertiValore(testo, c.tipo, c.intero64))
        return QString();
    const core::TypedReading letto = letturaColonna(testo, c);
    return letto.ok ? QString() : letto.reason;
}

QString formatoNumero(qint64 n)
{
    return platform::formatFloat(QStringLiteral("###,###,##0"), double(n));
}

} // namespace vardof::importcsv
