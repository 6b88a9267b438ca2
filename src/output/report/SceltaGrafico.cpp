/*
 * Reads chart templates and point rows for the chart window. sceltaGrafico knows only the names
 * that modelloGrafico gives out. raccogliPunti builds a series-by-category matrix, which
 * categoriePrincipali may shrink by folding the smallest categories into "Altri" before drawing.
 * testiGrafico passes each text through the same literal functions the templates' formulas use, so
 * the chart shows the text those formulas hold.
 */
#include "output/report/SceltaGrafico.h"

#include "core/OrdineAlfabetico.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace vardof::output::report {

std::optional<SceltaGrafico> sceltaGrafico(const QString &modello)
{
    using F = FormaGrafico;
    using I = Impilamento;
    struct Riga
    {
        const char *nome;
        SceltaGrafico scelta;
    };
    // {forma, impilamento, categorie verticali, 3D, torte proporzionali}
    static const Riga righe[] = {
        {"QGr01N.RPT", {F::Barre, I::Affiancate, false, false, false}},
        {"QGr01VN.RPT", {F::Barre, I::Affiancate, true, false, false}},
        {"QGr02N3.RPT", {F::Barre, I::Affiancate, false, true, false}},
        {"QGr02VN3.RPT", {F::Barre, I::Affiancate, true, true, false}},
        {"QGr03L.RPT", {F::Linee, I::Affiancate, false, false, false}},
        {"QGr03VL.RPT", {F::Linee, I::Affiancate, true, false, false}},
        {"QGr04B3.RPT", {F::Barre, I::Affiancate, false, true, false}},
        {"QGr05T.RPT", {F::Torta, I::Affiancate, false, false, false}},
        {"QGr11N.RPT", {F::Barre, I::Affiancate, false, false, false}},
        {"QGr11VN.RPT", {F::Barre, I::Affiancate, true, false, false}},
        {"QGr12N3.RPT", {F::Barre, I::Affiancate, false, true, false}},
        {"QGr12VN3.RPT", {F::Barre, I::Affiancate, true, true, false}},
        {"QGr13P.RPT", {F::Barre, I::InPila, false, false, false}},
        {"QGr13VP.RPT", {F::Barre, I::InPila, true, false, false}},
        {"QGr14P3.RPT", {F::Barre, I::InPila, false, true, false}},
        {"QGr14VP3.RPT", {F::Barre, I::InPila, true, true, false}},
        {"QGr15P.RPT", {F::Barre, I::Percentuali, false, false, false}},
        {"QGr15VP.RPT", {F::Barre, I::Percentuali, true, false, false}},
        {"QGr16P3.RPT", {F::Barre, I::Percentuali, false, true, false}},
        {"QGr16VP3.RPT", {F::Barre, I::Percentuali, true, true, false}},
        {"QGr17L.RPT", {F::Linee, I::Affiancate, false, false, false}},
        {"QGr17VL.RPT", {F::Linee, I::Affiancate, true, false, false}},
        {"QGr18A.RPT", {F::Area, I::InPila, false, false, false}},
        {"QGr18VA.RPT", {F::Area, I::InPila, true, false, false}},
        {"QGr19B.RPT", {F::Barre, I::Affiancate, false, true, false}},
        {"QGr20TF.RPT", {F::TorteMultiple, I::Affiancate, false, false, false}},
        {"QGr21TP.RPT", {F::TorteMultiple, I::Affiancate, false, false, true}},
    };
    // The search is linear and case-insensitive, and the first matching name wins.
    for (const Riga &r : righe)
        if (modello.compare(QLatin1String(r.nome), Qt::CaseInsensitive) == 0)
            return r.scelta;
    return std::nullopt;
}

double DatiGrafico::totaleSerie(int s) const
{
    // s is not checked here; it must be an index into serie.
    const auto &v = valori[size_t(s)];
    return std::accumulate(v.begin(), v.end(), 0.0);
}

DatiGrafico raccogliPunti(const QList<PuntoGrafico> &punti, bool prefissate)
{
    // Categories in the order a person reads them (case and accents
    // aside), then by their characters so that two texts differing only
    // in case or accents stay apart and in a fixed order.
    auto prima = [](const QString &a, const QString &b) {
        const int c = core::confrontaTesti(a, b);
        return c != 0 ? c < 0 : a < b;
    };
    // The map holds each distinct category once, in that order. The ints are placeholders until
    // the renumbering below.
    std::map<QString, int, decltype(prima)> categorie(prima);
    QStringList serie;
    for (const PuntoGrafico &p : punti) {
        // emplace leaves an existing key alone, so repeated categories keep one entry.
        categorie.emplace(p.descrizione1, 0);
        // Series stay in the order they first appear in the rows.
        if (!serie.contains(p.descrizione2))
            serie << p.descrizione2;
    }
    DatiGrafico d;
    d.serie = serie;
    int i = 0;
    for (auto &[testo, indice] : categorie) {
        // Indices are given only after all points are in, since each insertion could shift the
        // positions of later keys.
        indice = i++;
        // With prefissate the shown names lose the prefix but the keys keep it: "01.Bari" and
        // "03.Bari" stay two categories, both shown as "Bari".
        d.categorie << (prefissate ? senzaPrefissoOrdine(testo) : testo);
    }
    // Every cell starts at 0, so a category a series never reached draws as 0.
    d.valori.assign(size_t(serie.size()), std::vector<double>(size_t(d.categorie.size()), 0.0));
    for (const PuntoGrafico &p : punti)
        d.valori[size_t(serie.indexOf(p.descrizione2))][size_t(categorie.at(p.descrizione1))] += p.valore;
    return d;
}

DatiGrafico categoriePrincipali(const DatiGrafico &d, int massimo, int *raccolte)
{
    if (raccolte)
        *raccolte = 0;
    const int n = int(d.categorie.size());
    // A limit below 2 leaves no room for one kept category plus "Altri". Such a limit, or data
    // within the limit, returns d unchanged with raccolte at 0.
    if (massimo < 2 || n <= massimo)
        return d;
    std::vector<double> peso(size_t(n), 0.0);
    for (int c = 0; c < n; ++c)
        for (int s = 0; s < d.serie.size(); ++s)
            peso[size_t(c)] += std::abs(d.valore(s, c));
    std::vector<int> ordine(static_cast<size_t>(n));
    std::iota(ordine.begin(), ordine.end(), 0);
    // The first of equals stays: the same answer always shows the same ones.
    std::stable_sort(ordine.begin(), ordine.end(), [&](int a, int b) { return peso[size_t(a)] > peso[size_t(b)]; });
    std::vector<bool> tenuta(size_t(n), false);
    // massimo - 1 categories are kept, leaving one place for "Altri". For example, 25 categories
    // with massimo 20 keep 19 and sum 6, and raccolte becomes 6.
    for (int i = 0; i < massimo - 1; ++i)
        tenuta[size_t(ordine[size_t(i)])] = true;
    DatiGrafico out;
    out.serie = d.serie;
    out.valori.assign(size_t(d.serie.size()), {});
    std::vector<double> altri(size_t(d.serie.size()), 0.0);
    // Kept categories stay in their earlier order, not in order of weight.
    for (int c = 0; c < n; ++c) {
        if (tenuta[size_t(c)])
            out.categorie << d.categorie.at(c);
        for (int s = 0; s < d.serie.size(); ++s) {
            if (tenuta[size_t(c)])
                out.valori[size_t(s)].push_back(d.valore(s, c));
            else
                altri[size_t(s)] += d.valore(s, c);
        }
    }
    // "Altri" always comes last, even when all its values are zero.
    out.categorie << kAltri;
    for (int s = 0; s < d.serie.size(); ++s)
        out.valori[size_t(s)].push_back(altri[size_t(s)]);
    if (raccolte)
        *raccolte = n - (massimo - 1);
    return out;
}

TestiGrafico testiGrafico(const QString &titolo, const QString &asseX, const QString &asseY, const QString &asseZ)
{
    auto asse = [](const QString &formula) {
        const QString t = testoFormula(formula);
        // An empty axis comes back from formulaAsse as one blank, and trimming turns it into empty
        // text. The title is not trimmed, so "Senza titolo " keeps its trailing blank.
        return t.trimmed().isEmpty() ? QString() : t;
    };
    return {testoFormula(formulaTitolo(titolo)), asse(formulaAsse(QStringLiteral("X"), asseX)),
            asse(formulaAsse(QStringLiteral("Y"), asseY)), asse(formulaAsse(QStringLiteral("Z"), asseZ))};
}

} // namespace vardof::output::report
