/*
 * Works with column codes that pack decimal digits: 10000 when the column sorts descending, its
 * key place times 100, 10 when it has a total, plus its grouping. RiempiOrdETot reads these codes
 * into the dialog's lists, and AggiornaCodici writes the lists back. righeOrderBy turns the key
 * places into ORDER BY lines, and togliOrderBy strips those lines from a statement. Only the first
 * kMaxColonne columns are considered. The file also sums an answer column, formats the total, and
 * builds aggregate condition text.
 */
#include "qbe/Ordinamento.h"

#include "db/ValueText.h"
#include "platform/Formats.h"
#include "qbe/TabRispTmp.h"

#include <algorithm>

namespace vardof::qbe {

ListeOrdETot RiempiOrdETot(const std::vector<TipoCampo> &tipi, const CodiciColonne &codici)
{
    ListeOrdETot l;
    // Columns beyond kMaxColonne are ignored.
    const int n = std::min(int(tipi.size()), CodiciColonne::kMaxColonne);
    std::vector<std::pair<int, int>> inChiave; // (position, column)
    for (int c = 0; c < n; ++c) {
        const TipoCampo t = tipi[size_t(c)];
        // A key column is not listed as available, and a blob column outside the key is not
        // offered at all.
        if (codici.inChiave(c))
            inChiave.emplace_back(codici.posizioneOrdinamento(c), c);
        else if (!eBlob(t))
            l.disponibili.push_back(c);
        // A column with a total is listed whatever its class; only numeric columns without a total
        // are offered.
        if (codici.conTotale(c))
            l.totali.push_back(c);
        else if (eNumerica(t))
            l.numerici.push_back(c);
        // One descending key column makes the whole key descending.
        if (codici.inChiave(c) && codici.decrescente(c))
            l.decrescente = true;
    }
    // Columns are ordered by key place, and the stable sort keeps column order on ties: places 2
    // and 1 on columns 0 and 3 give the key {3, 0}.
    std::stable_sort(inChiave.begin(), inChiave.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[pos, c] : inChiave)
        l.chiave.push_back(c);
    return l;
}

void AggiornaCodici(CodiciColonne &codici, int colonne, const std::vector<int> &chiave, const std::vector<int> &totali,
                    bool decrescente)
{
    const int n = std::min(colonne, CodiciColonne::kMaxColonne);
    for (int c = 0; c < n; ++c) {
        const auto inChiave = std::find(chiave.begin(), chiave.end(), c);
        // The place is 1-based within chiave, so the first column of the key gets 1; with a
        // duplicate, the first occurrence wins.
        const int posizione = inChiave == chiave.end() ? 0 : int(inChiave - chiave.begin()) + 1;
        const bool totale = std::find(totali.begin(), totali.end(), c) != totali.end();
        // Only key columns carry the descending digit.
        const int d1 = (posizione > 0 && decrescente) ? 1 : 0;
        // The place is capped at kMaxChiavi (31) so it fits in two digits. For example, the third
        // key column with a total, sorted descending, gets 10310 plus its grouping.
        codici.setCodice(c, d1 * 10000 + std::min(posizione, kMaxChiavi) * 100 + (totale ? 10 : 0)
                                + codici.raggruppamento(c));
    }
}

QStringList righeOrderBy(const CodiciColonne &codici, int colonne)
{
    const int n = std::min(colonne, CodiciColonne::kMaxColonne);
    // The slot index is the key place, 1 to 31, and the value is the 1-based column; 0 marks an
    // empty slot.
    std::vector<int> slot(size_t(kMaxChiavi) + 1, 0); // slot k: 1-based column
    bool decrescente = false;
    for (int c = 0; c < n; ++c) {
        const int k = codici.posizioneOrdinamento(c);
        // Place 0 (not in the key) or a place above 31 is skipped.
        if (k < 1 || k > kMaxChiavi)
            continue;
        // Two columns claiming one place (a hand-edited STOASP): the first keeps it.
        if (slot[size_t(k)] == 0)
            slot[size_t(k)] = c + 1;
        // Any descending key column makes the whole ORDER BY descending.
        decrescente = decrescente || codici.decrescente(c);
    }
    QStringList chiavi;
    // Empty places are skipped: places 1 and 3 on columns 2 and 0 give the lines "ORDER BY", "3,
    // ", "1".
    for (int k = 1; k <= kMaxChiavi; ++k)
        if (slot[size_t(k)] != 0)
            chiavi << QString::number(slot[size_t(k)]);
    if (chiavi.isEmpty())
        return {};
    QStringList righe{QStringLiteral("ORDER BY")};
    for (int i = 0; i < chiavi.size(); ++i)
        righe << (i + 1 < chiavi.size() ? chiavi[i] + QStringLiteral(", ") : chiavi[i]);
    if (decrescente)
        righe << QStringLiteral("DESCENDING");
    return righe;
}

QStringList togliOrderBy(const QStringList &righe)
{
    QStringList out = righe;
    // The loop stops at one line, so the first line stays; with no ORDER BY line at all, every
    // other line is dropped.
    while (out.size() > 1) {
        // The match ignores case because the line is upper-cased first.
        const bool orderBy = out.last().toUpper().contains(QLatin1String("ORDER BY"));
        out.removeLast();
        if (orderBy)
            break;
    }
    return out;
}

bool eNumerica(TipoCampo tipo)
{
    return tipo == TipoCampo::Intero || tipo == TipoCampo::Virgola || tipo == TipoCampo::Scalato;
}

bool eNumerica(const db::Column &colonna)
{
    // classeCampo puts a BIGINT of scale 0 in Altro, so that case is added here.
    return eNumerica(classeCampo(colonna)) || (colonna.typeCode == db::TypeBigint && colonna.scale == 0);
}

TipoCampo classeOrdETot(const db::Column &colonna)
{
    const TipoCampo t = classeCampo(colonna);
    // Only an Altro column that is numeric, a BIGINT of scale 0, becomes Intero.
    return t == TipoCampo::Altro && eNumerica(colonna) ? TipoCampo::Intero : t;
}

core::SommaEsatta SommaColonna(TabRispTmp &risposta, int colonna)
{
    // Fetching everything first makes the sum cover every row, not only the rows fetched so far.
    risposta.fetchAll();
    core::SommaEsatta somma;
    for (int r = 0; r < risposta.fetchedCount(); ++r)
        somma.aggiungi(risposta.value(r, colonna));
    return somma;
}

QString testoSomma(double somma)
{
    if (somma == 0)
        return QString();
    return platform::formatFloat(QStringLiteral("#,##0.00"), somma);
}

QString testoSomma(const core::SommaEsatta &somma)
{
    if (somma.zero())
        return QString();
    // An inexact sum falls back to double formatting with two decimals.
    if (!somma.esatta())
        return testoSomma(somma.comeDouble());
    QString t = somma.testo();
    // Scale 0 gains ",00" and scale 1 a "0", so at least two decimals show: "1234,5" becomes
    // "1234,50" before grouping. A larger scale is kept in full.
    if (somma.scala() == 0)
        t += QStringLiteral(",00");
    else if (somma.scala() == 1)
        t += QLatin1Char('0');
    return core::groupedText(t);
}

QString condizioneConteggio(const QString &campo, const QString &nome)
{
    return QStringLiteral("(CALC (COUNT(") + campo + QStringLiteral("))") + QStringLiteral(" AS ") + nome
           + QLatin1Char(')');
}

QString condizioneSomma(const QString &campo, const QString &nome)
{
    return QStringLiteral("(CALC (SUM(") + campo + QStringLiteral("))") + QStringLiteral(" AS ") + nome
           + QLatin1Char(')');
}

QString condizioneSommaRaggruppamento(const QString &campo, const QString &titolo)
{
    return QStringLiteral("(Calc (Sum(") + campo + QStringLiteral(")) as ") + titolo + QLatin1Char(')');
}

bool InserisciSommaRaggruppamento(TabIntTmp &tab, const QString &campo, const QString &titolo)
{
    // The first row with exactly that name is used; setCondizione cuts the text to 1024
    // characters.
    const int riga = tab.indexOfNome(campo);
    if (riga < 0)
        return false;
    tab.setCondizione(riga, condizioneSommaRaggruppamento(campo, titolo));
    return true;
}

} // namespace vardof::qbe
