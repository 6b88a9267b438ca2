/*
 * Turns what the search dialog holds into SQL text for a grid's statement, and decides the same
 * test for rows held in memory. A column's type picks its class, and the class picks the rules:
 * upper case applies only to strings, and dates are read day first and written month first. Every
 * value the user typed passes through letterale before it goes between apostrophes. The functions
 * share no state, so they can be called in any order.
 */
#include "grid/Ricerca.h"

#include "core/TypedInput.h"
#include "db/Column.h"
#include "grid/StatoOrdinamento.h"

namespace vardof::grid {

namespace {

QString letterale(const QString &valore)
{
    return core::doubledQuotes(valore);
}

// An empty part returns false, so "1//2024" is not read as a date.
bool soloCifre(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

ClasseCampo classeCampo(const db::Column &column)
{
    switch (column.typeCode) {
    case db::TypeSmallint:
    case db::TypeInteger:
    case db::TypeBigint:
    case db::TypeFloat:
    case db::TypeDouble: return ClasseCampo::Numerico;
    case db::TypeDate: return ClasseCampo::Data;
    case db::TypeTimestamp: return ClasseCampo::Timestamp;
    // Only a blob whose subtype is 1 is treated as text; any other blob falls back to Stringa.
    case db::TypeBlob: return column.subType == 1 ? ClasseCampo::BlobTesto : ClasseCampo::Stringa;
    default: return ClasseCampo::Stringa;
    }
}

std::optional<QDate> leggiData(const QString &testo)
{
    const QStringList parti = testo.trimmed().split(QLatin1Char('/'));
    if (parti.size() != 3)
        return std::nullopt;
    const QString &g = parti[0], &m = parti[1], &a = parti[2];
    if (!soloCifre(g) || !soloCifre(m) || !soloCifre(a) || g.size() > 2 || m.size() > 2
        || (a.size() != 2 && a.size() != 4))
        return std::nullopt;
    // A two-digit year pivots at 50: "49" becomes 2049 and "50" becomes 1950.
    int anno = a.toInt();
    if (a.size() == 2)
        anno += anno >= 50 ? 1900 : 2000;
    // QDate rejects impossible days, so "31/02/2024" gives nullopt even though every part passed
    // the digit checks.
    const QDate d(anno, m.toInt(), g.toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString dataPerSql(const QDate &data)
{
    // The day-first input "5/3/2024" (5 March) is written as "03/05/2024".
    return data.toString(QStringLiteral("MM/dd/yyyy"));
}

bool condizioneVuota(const ParametriRicerca &p)
{
    // In date mode only the first date decides; a second date given alone still adds no condition.
    if (p.modoData)
        return p.data1.trimmed().isEmpty();
    return p.testo.isEmpty();
}

QString corpoCondizione(const ParametriRicerca &p)
{
    if (condizioneVuota(p))
        return QString();
    if (p.modoData) {
        const std::optional<QDate> d1 = leggiData(p.data1);
        QString corpo = QStringLiteral("(") + p.espressione + QStringLiteral(" >= '")
                        + (d1 ? dataPerSql(*d1) : letterale(p.data1)) + QStringLiteral("')");
        if (!p.data2.trimmed().isEmpty()) {
            const std::optional<QDate> d2 = leggiData(p.data2);
            // There is no space before AND, so both bounds stay on one line: "(E >= '..')AND(E <=
            // '..')".
            corpo += QStringLiteral("AND(") + p.espressione + QStringLiteral(" <= '")
                     + (d2 ? dataPerSql(*d2) : letterale(p.data2)) + QStringLiteral("')");
        }
        return corpo;
    }
    QString valore = p.testo;
    QString espressione = p.espressione;
    // Both the value and the expression are upper-cased, so the comparison ignores case, but only
    // for Stringa.
    if (p.classe == ClasseCampo::Stringa && p.upper) {
        valore = valore.toUpper();
        espressione = QStringLiteral("UPPER(") + espressione + QLatin1Char(')');
    }
    valore = letterale(valore);
    switch (p.tipo) {
    case Contiene: return QLatin1Char('(') + espressione + QStringLiteral(" LIKE '%") + valore + QStringLiteral("%')");
    case IniziaCon: return QLatin1Char('(') + espressione + QStringLiteral(" LIKE '") + valore + QStringLiteral("%')");
    // MaggioreUguale and any unknown tipo value both give the ">=" form.
    default: return QLatin1Char('(') + espressione + QStringLiteral(" >= '") + valore + QStringLiteral("')");
    }
}

QStringList ordineRicerca(const ParametriRicerca &p)
{
    if (p.ordine != OrdineCrescente && p.ordine != OrdineDecrescente)
        return {};
    const bool maiuscole = p.classe == ClasseCampo::Stringa && p.upper;
    // When a length is known, the alphabetical expression wins over UPPER.
    const bool alfabetico = p.classe == ClasseCampo::Stringa && p.caratteri > 0;
    QString riga = QStringLiteral("ORDER BY ")
                   + (alfabetico  ? espressioneAlfabetica(p.espressione, p.caratteri)
                      : maiuscole ? QStringLiteral("UPPER(") + p.espressione + QLatin1Char(')')
                                  : p.espressione);
    if (p.ordine == OrdineDecrescente)
        riga += QLatin1String(" DESC");
    return {riga};
}

QStringList corpoGenerica(const QStringList &origini, const QString &testo)
{
    const QString valore = letterale(testo.toUpper());
    QStringList righe;
    for (const QString &origine : origini) {
        // An empty origin is skipped, so the first kept column opens with "(" even if it is not
        // column 0.
        if (origine.isEmpty())
            continue;
        righe << (righe.isEmpty() ? QStringLiteral("(") : QStringLiteral("OR(")) + origine
                     + QStringLiteral(" CONTAINING '") + valore + QStringLiteral("')");
    }
    if (righe.isEmpty())
        return {};
    righe.prepend(QStringLiteral("("));
    righe << QStringLiteral(")");
    return righe;
}

bool accettaValore(const QString &v, const QString &t, bool upper, int tipo)
{
    const QString valore = upper ? v.toUpper() : v;
    const QString cercato = upper ? t.toUpper() : t;
    switch (tipo) {
    // An empty text accepts nothing under Contiene, but every value under IniziaCon and under
    // ">=".
    case Contiene: return !cercato.isEmpty() && valore.contains(cercato);
    case IniziaCon: return valore.startsWith(cercato);
    // QString compares by UTF-16 code units, so "10" counts as less than "9".
    default: return valore >= cercato;
    }
}

QString nomeTabellaDaSql(const QStringList &righe)
{
    // Lines are joined first, so a name after FROM on the next line is still found; the search for
    // "FROM" is case-sensitive.
    const QString testo = righe.join(QLatin1String("\r\n"));
    const int from = int(testo.indexOf(QLatin1String("FROM")));
    if (from < 0)
        return QString();
    // The 4 skips "FROM" itself.
    const QString dopo = testo.mid(from + 4);
    const int primo = int(dopo.indexOf(QLatin1Char('"')));
    if (primo < 0)
        return QString();
    const int secondo = int(dopo.indexOf(QLatin1Char('"'), primo + 1));
    if (secondo < 0)
        return QString();
    // For SELECT * FROM "CLIENTI" WHERE ... this gives CLIENTI; with an unquoted table name, the
    // next quoted text after FROM is taken instead.
    return dopo.mid(primo + 1, secondo - primo - 1);
}

} // namespace vardof::grid
