/*
 * Turns what a user types into the condition helpers into condition text, or into the message that
 * refuses it. A typed value is read through `leggi`, which reads it as `tipoLettura` gives the
 * column's type and never checks decimals against the column's scale. Range bounds are then
 * ordered with `confronta`, and `scritto` writes each value as the condition holds it.
 * `testoRange` and `testoValore` return an `EsitoAiuto` that holds either a condition or a
 * message, never both. The remaining helpers build their text from the strings given to them,
 * without reading any value.
 */
#include "qbe/Aiuti.h"

#include "qbe/Composizione.h"

#include "core/CellFormat.h"

#include <type_traits>
#include <variant>

namespace vardof::qbe {

bool tastoAmmesso(int key, int mostra, bool bloccata)
{
    // Qt key codes of F3..F10 are consecutive.
    constexpr int F3 = 0x01000032, F7 = 0x01000036, F8 = 0x01000037, F9 = 0x01000038, F10 = 0x01000039;
    if (key < F3 || key > F10)
        return false;
    if (bloccata && (key == F3 || key == F7 || key == F8 || key == F9))
        return false;
    // F4, F5, F6 and F10 pass even on a locked query; F9 alone skips the column-row check, so F9
    // on a header row is allowed while F4 there is refused.
    return key == F9 || eColonna(mostra);
}

EsitoParentesi MettiParentesi(const QString &condizione)
{
    if (condizione.isEmpty())
        return {QStringLiteral("("), true};
    // A text already opened by "(" is closed rather than reopened, and the editor stays shut
    // because the text is complete: "(A=1" becomes "(A=1)".
    if (condizione.startsWith(QLatin1Char('(')))
        return {condizione + QLatin1Char(')'), false};
    return {QLatin1Char('(') + condizione, true};
}

QString InserisciNomeCampo(const QString &condizione, const QString &nome)
{
    return condizione + nome;
}

namespace {

bool eData(const core::ValueType &tipo)
{
    return tipo.kind == core::ValueType::Date || tipo.kind == core::ValueType::Timestamp;
}

// The type a typed value is read with: a date column's value is a day (the
// date boxes hold no time); a compared text may be longer than the column.
core::ValueType tipoLettura(const core::ValueType &tipo)
{
    // A timestamp column is read as a date too, so its bound holds a QDate; the day-after upper
    // bound in testoRange depends on this.
    if (eData(tipo))
        return core::ValueType::date();
    if (tipo.kind == core::ValueType::Text)
        return core::ValueType::text();
    return tipo;
}

core::TypedReading leggi(const QString &testo, const core::ValueType &tipo)
{
    core::TypedOptions opzioni;
    opzioni.decimalsWithinScale = false; // compared, never stored
    return core::readTyped(testo, tipoLettura(tipo), opzioni);
}

// A value as the condition holds it. Dates stay day first, in quotes: the
// composition turns every quoted date of a condition around once
// (ConvertiDateCondizione), whoever wrote it.
QString scritto(const core::Value &v)
{
    // Every other value, numbers and times included, is written by sqlLiteral.
    if (const QDate *d = std::get_if<QDate>(&v))
        return QLatin1Char('\'') + core::dateText(*d) + QLatin1Char('\'');
    return core::sqlLiteral(v);
}

// -1, 0, 1; nothing when the two cannot be compared.
std::optional<int> confronta(const core::Value &a, const core::Value &b)
{
    // Only operator< is used, so the lambda serves every alternative whose values can be ordered
    // that way.
    auto segno = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (const auto *da = std::get_if<core::Decimal>(&a)) {
        if (const auto *db = std::get_if<core::Decimal>(&b)) {
            // Exact, at the larger of the two scales (at most 18 digits each).
            __int128 x = da->units, y = db->units;
            // The smaller scale is raised to the larger one: 5.0 (units 50, scale 1) against 10
            // (units 10, scale 0) compares 50 with 100, giving -1. The __int128 holds 18 digits
            // times a power of ten without overflowing.
            for (int s = da->scale; s < db->scale; ++s)
                x *= 10;
            for (int s = db->scale; s < da->scale; ++s)
                y *= 10;
            return segno(x, y);
        }
    }
    // Values of different alternatives give nullopt, and testoRange then accepts the range without
    // checking its order.
    if (a.index() != b.index())
        return std::nullopt;
    return std::visit(
        [&](const auto &x) -> std::optional<int> {
            using T = std::decay_t<decltype(x)>;
            // The indexes are equal here, so b holds the same alternative as x.
            const T &y = std::get<T>(b);
            if constexpr (std::is_same_v<T, core::Decimal>)
                return std::nullopt; // handled above
            else
                return segno(x, y);
        },
        a);
}

} // namespace

EsitoAiuto testoRange(const QString &nome, const QString &da, const QString &a, const core::ValueType &tipo)
{
    const QString inizio = da.trimmed();
    const QString fine = a.trimmed();
    if (inizio.isEmpty() && fine.isEmpty())
        return {QString(), QString()};
    // A blank bound leaves its slot empty; the first bound that does not read refuses the whole
    // range with the reading's message naming the column.
    core::FieldValue valori[2];
    const QString *testi[2] = {&inizio, &fine};
    for (int i = 0; i < 2; ++i) {
        if (testi[i]->isEmpty())
            continue;
        const core::TypedReading letto = leggi(*testi[i], tipo);
        if (!letto)
            return {std::nullopt, letto.message(nome)};
        valori[i] = letto.value;
    }
    if (valori[0] && valori[1]) {
        const std::optional<int> ordine = confronta(*valori[0], *valori[1]);
        // Refused only when the bounds compare and the first is greater; equal bounds give a
        // one-value range.
        if (ordine && *ordine > 0)
            return {std::nullopt, kMsgRange};
    }
    const QString minimo =
        valori[0] ? QLatin1Char('(') + nome + QStringLiteral(">=") + scritto(*valori[0]) + QLatin1Char(')') : QString();
    QString massimo;
    if (valori[1] && tipo.kind == core::ValueType::Timestamp) {
        // The last day is a whole day, as a date alone is: 23:59 of it included.
        const QDate dopo = std::get<QDate>(*valori[1]).addDays(1);
        massimo = QLatin1Char('(') + nome + QLatin1Char('<') + scritto(core::Value(dopo)) + QLatin1Char(')');
    } else if (valori[1]) {
        massimo = QLatin1Char('(') + nome + QStringLiteral("<=") + scritto(*valori[1]) + QLatin1Char(')');
    }
    // One filled bound gives its term alone. Both bounds are joined with no blanks, as in
    // "(N>=5)AND(N<=10)".
    if (!valori[1])
        return {minimo, QString()};
    if (!valori[0])
        return {massimo, QString()};
    return {minimo + QStringLiteral("AND") + massimo, QString()};
}

QStringList tipiCast()
{
    return {QStringLiteral("INTEGER"),       QStringLiteral("FLOAT"),         QStringLiteral("DECIMAL(18,1)"),
            QStringLiteral("DECIMAL(18,2)"), QStringLiteral("DECIMAL(18,3)"), QStringLiteral("DECIMAL(18,4)"),
            QStringLiteral("DECIMAL(18,5)"), QStringLiteral("DECIMAL(18,6)"), QStringLiteral("DATE"),
            QStringLiteral("TIME"),          QStringLiteral("TIMESTAMP")};
}

bool eFormulaCast(const QString &formula)
{
    // The whole trimmed formula must be the word: "CAST(X AS DATE)" is not a CAST formula here.
    return formula.trimmed().compare(QLatin1String("CAST"), Qt::CaseInsensitive) == 0;
}

QString formulaCast(const QString &campo, const QString &tipo)
{
    return QStringLiteral("CAST(") + campo + QStringLiteral(" AS ") + tipo + QLatin1Char(')');
}

QString testoFormula(const QString &formula, const QString &nome)
{
    // The leading "(" and the word CALC are what make the composition's EstraiCalc take this
    // condition as a computed column.
    QString t = QStringLiteral("(CALC (") + formula + QLatin1Char(')');
    if (!nome.isEmpty())
        t += QStringLiteral(" AS ") + nome;
    return t + QLatin1Char(')');
}

QString verificaEstrazione(const QString &campo, DatoEstratto dato, const QString &nome)
{
    if (campo.isEmpty())
        return QStringLiteral("Selezionare un campo data!");
    if (dato == DatoEstratto::Nessuno)
        return QStringLiteral("Selezionare il dato da estrarre!");
    if (nome.isEmpty())
        return QStringLiteral("Impostare il nome del campo di risposta!");
    return QString();
}

QString testoEstrazione(const QString &campo, DatoEstratto dato, const QString &nome)
{
    // Any choice other than Anno is written as MONTH, so verificaEstrazione must have refused
    // Nessuno before this runs.
    const QString parte = dato == DatoEstratto::Anno ? QStringLiteral("YEAR") : QStringLiteral("MONTH");
    // The result reads "(EXTRACT (YEAR from DATA)) AS Anno"; its leading parenthesis and its
    // EXTRACT word let EstraiExtract recognise it.
    return QStringLiteral("(EXTRACT (") + parte + QStringLiteral(" from ") + campo + QStringLiteral(")) AS ") + nome;
}

QString nomeEstrazione(DatoEstratto dato)
{
    switch (dato) {
    case DatoEstratto::Anno: return QStringLiteral("Anno");
    case DatoEstratto::Mese: return QStringLiteral("Mese");
    case DatoEstratto::Nessuno: break;
    }
    return QString();
}

QString testoEditor(const QString &memo)
{
    QString t = memo;
    // Lines are joined with no blank, so "A=1\r\nOR B=2" becomes "A=1OR B=2". Only the first
    // kLunghezzaCondizione characters are kept.
    t.remove(QLatin1Char('\r'));
    t.remove(QLatin1Char('\n'));
    return t.left(kLunghezzaCondizione);
}

EsitoAiuto testoValore(const QString &nome, const QString &valore, const core::ValueType &tipo)
{
    // Binary columns count as text: an empty value is compared with '' instead of becoming IS
    // NULL.
    const bool testo = tipo.kind == core::ValueType::Text || tipo.kind == core::ValueType::Binary;
    // An empty text is a value of a text column; anywhere else it is no value.
    if (testo && valore.isEmpty())
        return {QLatin1Char('(') + nome + QStringLiteral("='')"), QString()};
    if (!testo && valore.trimmed().isEmpty())
        return {QLatin1Char('(') + nome + QStringLiteral(" IS NULL)"), QString()};
    // A text value is not trimmed, so its leading and trailing blanks are part of the compared
    // value.
    const core::TypedReading letto = leggi(testo ? valore : valore.trimmed(), tipo);
    if (!letto)
        return {std::nullopt, letto.message(nome)};
    // A reading can succeed without a value; that value is written as IS NULL.
    if (!letto.value)
        return {QLatin1Char('(') + nome + QStringLiteral(" IS NULL)"), QString()};
    return {QLatin1Char('(') + nome + QLatin1Char('=') + scritto(*letto.value) + QLatin1Char(')'), QString()};
}

} // namespace vardof::qbe
