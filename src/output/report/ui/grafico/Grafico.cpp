#include "output/report/ui/grafico/Grafico.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QHorizontalPercentBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
#include <QPercentBarSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QSet>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace vardof::output::report {

namespace {

// Slices and risers of the same category or series keep one colour in
// every pie of a chart; 24 colours before the first comes again.
QColor colore(int i)
{
    static const QRgb tavolozza[] = {0x209fdf, 0x99ca53, 0xf6a625, 0x6d5fd5, 0xbf593e, 0x2eb8a4, 0xd4a6c8, 0x8c6d31,
                                     0x5b8cc7, 0xe15759, 0x76b7b2, 0xb07aa1, 0xedc948, 0x2a6f2b, 0x1f3a93, 0x9c27b0,
                                     0x7f7f7f, 0xbcbd22, 0x17becf, 0x8b1a1a, 0xff9da7, 0x4e342e, 0xc5b0d5, 0xffbe7d};
    return QColor(tavolozza[size_t(i) % std::size(tavolozza)]);
}

// The category axis takes neither empty nor repeated names, and would
// leave them out, moving every later name onto the wrong riser: an empty
// text is shown blank, and names stay apart by trailing blanks (two records
// of the same name in the answer's order are two categories).
QStringList etichetteCategorie(const QStringList &categorie)
{
    QStringList out;
    QSet<QString> usate;
    for (const QString &c : categorie) {
        QString e = c.isEmpty() ? QStringLiteral(" ") : c;
        while (usate.contains(e))
            e += QLatin1Char(' ');
        usate.insert(e);
        out << e;
    }
    return out;
}

// The text broken at its blanks into lines no wider than `larghezza`;
// empty when a word alone is wider or more than `righe` lines are needed.
QStringList aCapo(const QString &testo, const QFontMetricsF &misure, qreal larghezza, int righe)
{
    QStringList linee;
    for (const QString &parola : testo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (misure.horizontalAdvance(parola) > larghezza)
            return {};
        if (!linee.isEmpty() && misure.horizontalAdvance(linee.last() + QLatin1Char(' ') + parola) <= larghezza)
            linee.last() += QLatin1Char(' ') + parola;
        else
            linee << parola;
    }
    return linee.size() <= righe ? linee : QStringList();
}

QString comeHtml(const QStringList &linee)
{
    QStringList escluse;
    for (const QString &l : linee)
        escluse << l.toHtmlEscaped();
    return escluse.join(QStringLiteral("<br>"));
}

// Category names whole on an axis along the bottom: each as it is while
// every name fits its share of the axis; else broken into lines (three at
// most) when every line then fits; else turned to read upwards, broken
// into lines when longer than the axis may be high. Laid out again as the
// plot area changes with the window or the page. Names that fit in no way
// are left to the axis, which cuts them.
void adattaCategorie(QChart *grafico, QBarCategoryAxis *asse, const QStringList &nomi)
{
    auto adatta = [grafico, asse, nomi](const QRectF &area) {
        if (nomi.isEmpty() || area.width() <= 0)
            return;
        const QFontMetricsF misure(asse->labelsFont());
        // The axis measures each name's share of its width as if there
        // were two categories more, less the room around a label.
        const qreal quota = area.width() / (nomi.size() + 2) - 10;
        const qreal riga = misure.lineSpacing();
        // The axis may take 40% of the height left by the title and the
        // legend, less its own title.
        const QLegend *legenda = grafico->legend();
        const qreal fondo = legenda->isVisible() && legenda->alignment() == Qt::AlignBottom ? legenda->geometry().top()
                                                                                            : grafico->size().height();
        const qreal altezza = (fondo - area.top()) * 0.4 - (asse->titleText().isEmpty() ? 12 : 12 + 1.5 * riga);
        qreal massima = 0;
        for (const QString &n : nomi)
            massima = std::max(massima, misure.horizontalAdvance(n));
        QStringList etichette;
        int angolo = 0;
        if (massima > quota) {
            // Lying down, broken into lines as high as the axis allows.
            const int righeOrizzontali = int(std::clamp(altezza / riga, 1.0, 3.0));
            for (const QString &n : nomi) {
                const QStringList l = aCapo(n, misure, quota, righeOrizzontali);
                if (l.isEmpty()) {
                    etichette.clear();
                    break;
                }
                etichette << comeHtml(l);
            }
            if (etichette.isEmpty()) {
                angolo = -90;
                const int righeVerticali = std::max(1, int(quota / riga));
                for (const QString &n : nomi) {
                    const QStringList l = misure.horizontalAdvance(n) <= altezza
                                              ? QStringList{n}
                                              : aCapo(n, misure, altezza, righeVerticali);
                    etichette << (l.isEmpty() ? n : comeHtml(l));
                }
            }
        }
        if (etichette.isEmpty())
            etichette = nomi;
        etichette = etichetteCategorie(etichette);
        // Only a change is set: the new labels lay the chart out again.
        if (asse->labelsAngle() != angolo)
            asse->setLabelsAngle(angolo);
        if (asse->categories() != etichette)
            asse->setCategories(etichette);
    };
    QObject::connect(grafico, &QChart::plotAreaChanged, asse, adatta);
}

// Category names whole on an axis at the left: broken into lines when
// longer than the axis may be wide (40% of the chart), as many lines as
// the category's share of the axis holds.
void adattaCategorieVerticali(QChart *grafico, QBarCategoryAxis *asse, const QStringList &nomi)
{
    auto adatta = [grafico, asse, nomi](const QRectF &area) {
        if (nomi.isEmpty() || area.height() <= 0)
            return;
        const QFontMetricsF misure(asse->labelsFont());
        const qreal riga = misure.lineSpacing();
        const qreal larghezza = grafico->size().width() * 0.4 - (asse->titleText().isEmpty() ? 10 : 10 + 1.5 * riga);
        const int righe = std::max(1, int((area.height() / (nomi.size() + 2) - 10) / riga));
        QStringList etichette;
        for (const QString &n : nomi) {
            const QStringList l =
                misure.horizontalAdvance(n) <= larghezza ? QStringList() : aCapo(n, misure, larghezza, righe);
            etichette << (l.isEmpty() ? n : comeHtml(l));
        }
        etichette = etichetteCategorie(etichette);
        if (asse->categories() != etichette)
            asse->setCategories(etichette);
    };
    QObject::connect(grafico, &QChart::plotAreaChanged, asse, adatta);
}

// The value axis covers every riser, stacks included, and zero; its
// labels carry decimals only when its steps do.
void rangeValori(QValueAxis *asse, const SceltaGrafico &s, const DatiGrafico &d)
{
    double minimo = 0, massimo = 0;
    const bool pila = s.impilamento == Impilamento::InPila || s.forma == FormaGrafico::Area;
    for (int c = 0; c < d.categorie.size(); ++c) {
        double sopra = 0, sotto = 0;
        for (int i = 0; i < d.serie.size(); ++i) {
            const double v = d.valore(i, c);
            if (pila) {
                (v < 0 ? sotto : sopra) += v;
            } else {
                minimo = std::min(minimo, v);
                massimo = std::max(massimo, v);
            }
        }
        minimo = std::min(minimo, sotto);
        massimo = std::max(massimo, sopra);
    }
    if (minimo == massimo)
        massimo = minimo + 1;
    asse->setRange(minimo, massimo);
    asse->applyNiceNumbers();
    const double passo = (asse->max() - asse->min()) / std::max(1, asse->tickCount() - 1);
    const int decimali = std::abs(passo - std::round(passo)) < 1e-9             ? 0
                         : std::abs(passo * 10 - std::round(passo * 10)) < 1e-9 ? 1
                                                                                : 2;
    asse->setLabelFormat(QStringLiteral("%.%1f").arg(decimali));
}

void assi(QChart *grafico, const QList<QAbstractSeries *> &serie, const SceltaGrafico &s, const DatiGrafico &d,
          const TestiGrafico &t)
{
    auto *categorie = new QBarCategoryAxis;
    categorie->append(etichetteCategorie(d.categorie));
    categorie->setTitleText(t.asseX);
    if (s.categorieVerticali)
        adattaCategorieVerticali(grafico, categorie, d.categorie);
    else
        adattaCategorie(grafico, categorie, d.categorie);
    auto *valori = new QValueAxis;
    valori->setTitleText(t.asseY);
    grafico->addAxis(categorie, s.categorieVerticali ? Qt::AlignLeft : Qt::AlignBottom);
    grafico->addAxis(valori, s.categorieVerticali ? Qt::AlignBottom : Qt::AlignLeft);
    for (QAbstractSeries *x : serie) {
        x->attachAxis(categorie);
        x->attachAxis(valori);
    }
    if (s.impilamento == Impilamento::Percentuali) {
        valori->setRange(0, 100);
        valori->setLabelFormat(QStringLiteral("%.0f%%"));
    } else {
        rangeValori(valori, s, d);
    }
}

QList<QAbstractSeries *> barre(const SceltaGrafico &s, const DatiGrafico &d)
{
    QAbstractBarSeries *serie = nullptr;
    switch (s.impilamento) {
    case Impilamento::Affiancate:
        serie = s.categorieVerticali ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries) : new QBarSeries;
        break;
    case Impilamento::InPila:
        serie = s.categorieVerticali ? static_cast<QAbstractBarSeries *>(new QHorizontalStackedBarSeries)
                                     : new QStackedBarSeries;
        break;
    case Impilamento::Percentuali:
        serie = s.categorieVerticali ? static_cast<QAbstractBarSeries *>(new QHorizontalPercentBarSeries)
                                     : new QPercentBarSeries;
        break;
    }
    for (int i = 0; i < d.serie.size(); ++i) {
        auto *insieme = new QBarSet(d.serie.at(i));
        insieme->setColor(colore(i));
        insieme->setBorderColor(colore(i).darker(130));
        for (int c = 0; c < d.categorie.size(); ++c)
            insieme->append(d.valore(i, c));
        serie->append(insieme);
    }
    return {serie};
}

// The point of category c at value v, the categories lying on their axis
// at 0, 1, 2...
QPointF punto(const SceltaGrafico &s, int c, double v)
{
    return s.categorieVerticali ? QPointF(v, c) : QPointF(c, v);
}

QList<QAbstractSeries *> linee(const SceltaGrafico &s, const DatiGrafico &d)
{
    QList<QAbstractSeries *> out;
    for (int i = 0; i < d.serie.size(); ++i) {
        auto *linea = new QLineSeries;
        linea->setName(d.serie.at(i));
        QPen penna(colore(i));
        penna.setWidthF(2);
        linea->setPen(penna);
        linea->setPointsVisible(d.categorie.size() <= 40);
        for (int c = 0; c < d.categorie.size(); ++c)
            linea->append(punto(s, c, d.valore(i, c)));
        out << linea;
    }
    return out;
}

QList<QAbstractSeries *> aree(const SceltaGrafico &s, const DatiGrafico &d)
{
    QList<QAbstractSeries *> out;
    std::vector<double> base(size_t(d.categorie.size()), 0.0);
    for (int i = 0; i < d.serie.size(); ++i) {
        auto *sotto = new QLineSeries;
        auto *sopra = new QLineSeries;
        for (int c = 0; c < d.categorie.size(); ++c) {
            sotto->append(punto(s, c, base[size_t(c)]));
            base[size_t(c)] += d.valore(i, c);
            sopra->append(punto(s, c, base[size_t(c)]));
        }
        auto *area = new QAreaSeries(sopra, sotto);
        sopra->setParent(area);
        sotto->setParent(area);
        area->setName(d.serie.at(i));
        area->setColor(colore(i));
        area->setBorderColor(colore(i).darker(130));
        out << area;
    }
    return out;
}

QString percentuale(double v, double totale)
{
    return QLocale(QLocale::Italian, QLocale::Italy).toString(100.0 * v / totale, 'f', 1) + QStringLiteral("%");
}

// How a pie's slices tell their share.
enum class Quote {
    NomiAttorno, // name and share around the pie
    SulleFette,  // the share on the slice, or beside it when too narrow
    NellaLegenda // the share on the slices wide enough; the legend has them all
};

// A pie of series i, a slice per category with a positive value; each
// slice keeps its category's name and its share as properties, for the
// legend.
QPieSeries *torta(const DatiGrafico &d, int i, Quote quote, int &negativi)
{
    auto *t = new QPieSeries;
    t->setName(d.serie.at(i));
    double totale = 0;
    for (int c = 0; c < d.categorie.size(); ++c)
        totale += std::max(0.0, d.valore(i, c));
    for (int c = 0; c < d.categorie.size(); ++c) {
        const double v = d.valore(i, c);
        if (!(v > 0)) { // a slice needs a positive share
            negativi += v < 0;
            continue;
        }
        const QString quota = percentuale(v, totale);
        auto *fetta = t->append(quota, v);
        fetta->setProperty("categoria", d.categorie.at(c));
        fetta->setProperty("quota", quota);
        fetta->setColor(colore(c));
        fetta->setBorderColor(Qt::white);
        if (quote == Quote::NomiAttorno) {
            fetta->setLabel(d.categorie.at(c) + QStringLiteral(" ") + quota);
            fetta->setLabelArmLengthFactor(0.08);
            fetta->setLabelVisible(true);
        } else if (v / totale >= 0.06) {
            fetta->setLabelPosition(QPieSlice::LabelInsideHorizontal);
            fetta->setLabelColor(colore(c).lightnessF() < 0.55 ? Qt::white : Qt::black);
            fetta->setLabelVisible(true);
        } else {
            fetta->setLabelArmLengthFactor(0.06);
            fetta->setLabelVisible(quote == Quote::SulleFette);
        }
    }
    return t;
}

// A legend down the right side naming `voci` slices, its letters made
// smaller (not below 6 points) as the chart is laid out, so that every
// name is there even on a small window.
void legendaInColonna(QChart *grafico, int voci)
{
    QLegend *legenda = grafico->legend();
    legenda->setAlignment(Qt::AlignRight);
    const QFont normale = legenda->font();
    auto adatta = [grafico, legenda, normale, voci] {
        QFont f = normale;
        // The legend stands beside the plot area, as high as it; a line of
        // it takes about 2.8 times its letters' size in points (the letters
        // and the gap under them, on a screen of 96 dots an inch).
        const double area = grafico->plotArea().height();
        const double altezza = area > 0 ? area : grafico->size().height() - 60;
        const double punti = std::clamp(altezza / (voci * 2.8), 6.0, normale.pointSizeF());
        f.setPointSizeF(punti);
        if (legenda->font() != f)
            legenda->setFont(f);
    };
    QObject::connect(grafico, &QGraphicsWidget::geometryChanged, grafico, adatta);
    QObject::connect(grafico, &QChart::plotAreaChanged, grafico, adatta);
    adatta();
}

// Pies side by side in a grid, each with its field's name under it; sizes
// relative to the plot area, so they follow the chart when it is resized.
// Counts in `negativi` the negative values, which no slice can show; false
// when no pie has a slice.
bool torte(QChart *grafico, const SceltaGrafico &s, const DatiGrafico &d, int &negativi)
{
    const int n = int(d.serie.size());
    const int colonne = int(std::ceil(std::sqrt(double(n))));
    const int righe = (n + colonne - 1) / colonne;
    double massimo = 0;
    for (int i = 0; i < n; ++i)
        massimo = std::max(massimo, d.totaleSerie(i));
    QList<QGraphicsSimpleTextItem *> nomi;
    // One pie with few slices names them around itself (room left for the
    // names) and needs no legend; otherwise the legend names the slices
    // (with their share when there is one pie) and the slices show their
    // share.
    const bool etichette = n == 1 && d.categorie.size() <= 12;
    grafico->legend()->setVisible(!etichette);
    const Quote quote = etichette ? Quote::NomiAttorno : n == 1 ? Quote::NellaLegenda : Quote::SulleFette;
    bool fette = false;
    for (int i = 0; i < n; ++i) {
        QPieSeries *t = torta(d, i, quote, negativi);
        fette = fette || t->count() > 0;
        const double cella = 1.0 / std::max(colonne, righe);
        double dimensione = (etichette ? 0.68 : 0.75) * cella;
        if (s.torteProporzionali)
            dimensione *= massimo > 0 && d.totaleSerie(i) > 0 ? std::sqrt(d.totaleSerie(i) / massimo) : 0.0;
        t->setPieSize(dimensione);
        t->setHorizontalPosition((i % colonne + 0.5) / colonne);
        t->setVerticalPosition((i / colonne + (n == 1 ? 0.5 : 0.45)) / righe);
        grafico->addSeries(t);
        // The legend names the categories once, with their share when
        // there is one pie.
        const QList<QLegendMarker *> marcatori = grafico->legend()->markers(t);
        for (int m = 0; m < marcatori.size() && m < t->count(); ++m) {
            const QPieSlice *fetta = t->slices().at(m);
            const QString nome = fetta->property("categoria").toString();
            marcatori.at(m)->setVisible(i == 0);
            marcatori.at(m)->setLabel(n == 1 ? nome + QStringLiteral(" ") + fetta->property("quota").toString() : nome);
        }
        if (n > 1) {
            auto *nome = new QGraphicsSimpleTextItem(d.serie.at(i), grafico);
            nomi << nome;
        }
    }
    if (n == 1 && !etichette)
        legendaInColonna(grafico, int(static_cast<QPieSeries *>(grafico->series().at(0))->count()));
    if (!fette)
        return false;
    if (nomi.isEmpty())
        return true;
    auto colloca = [nomi, colonne, righe](const QRectF &area) {
        for (int i = 0; i < nomi.size(); ++i) {
            QGraphicsSimpleTextItem *nome = nomi.at(i);
            const QRectF r = nome->boundingRect();
            const double x = area.left() + area.width() * (i % colonne + 0.5) / colonne - r.width() / 2;
            const double y = area.top() + area.height() * (i / colonne + 1.0) / righe - r.height() - 2;
            nome->setPos(x, y);
        }
    };
    QObject::connect(grafico, &QChart::plotAreaChanged, grafico, colloca);
    colloca(grafico->plotArea());
    return true;
}

// In place of empty axes or a pie without slices: the words, in the middle
// of the chart.
void nessunDato(QChart *grafico)
{
    grafico->legend()->setVisible(false);
    auto *testo = new QGraphicsSimpleTextItem(kNessunDato, grafico);
    QFont f = testo->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    testo->setFont(f);
    auto colloca = [grafico, testo] {
        const QRectF r = testo->boundingRect();
        const QRectF g = grafico->rect();
        testo->setPos(g.center().x() - r.width() / 2, g.center().y() - r.height() / 2);
    };
    QObject::connect(grafico, &QGraphicsWidget::geometryChanged, grafico, colloca);
    colloca();
}

// A line under the title, inside its centred block.
void aggiungiSottotitolo(QChart *grafico, const QString &riga)
{
    grafico->setTitle(grafico->title().replace(QStringLiteral("</div>"), QStringLiteral("<br><small>")
                                                                             + riga.toHtmlEscaped()
                                                                             + QStringLiteral("</small></div>")));
}

} // namespace

QString testoAltri(int mostrate, int raccolte)
{
    return QStringLiteral("Le %1 categorie maggiori; le altre %2 sommate in \"%3\"")
        .arg(mostrate)
        .arg(raccolte)
        .arg(kAltri);
}

QString titoloGrafico(const SceltaGrafico &scelta, const TestiGrafico &testi)
{
    QString html = QStringLiteral("<b>") + testi.titolo.toHtmlEscaped() + QStringLiteral("</b>");
    QStringList sotto;
    if (scelta.forma == FormaGrafico::Torta || scelta.forma == FormaGrafico::TorteMultiple) {
        if (!testi.asseX.isEmpty())
            sotto << testi.asseX;
        if (!testi.asseY.isEmpty())
            sotto << testi.asseY;
    }
    if (!testi.asseZ.isEmpty())
        sotto << testi.asseZ;
    for (const QString &r : std::as_const(sotto))
        html += QStringLiteral("<br><small>") + r.toHtmlEscaped() + QStringLiteral("</small>");
    return QStringLiteral("<div align=\"center\">") + html + QStringLiteral("</div>");
}

QChart *costruisciGrafico(const SceltaGrafico &scelta, const DatiGrafico &tutti, const TestiGrafico &testi)
{
    // Lines and areas follow a course and keep every category; slices and
    // bars past a readable number give way to "Altri", said once under the title.
    int raccolte = 0;
    const DatiGrafico dati = scelta.forma == FormaGrafico::Linee || scelta.forma == FormaGrafico::Area
                                 ? tutti
                                 : categoriePrincipali(tutti, MassimoCategorie, &raccolte);
    auto *grafico = new QChart;
    grafico->setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    grafico->setLocalizeNumbers(true);
    grafico->setTitle(titoloGrafico(scelta, testi));
    grafico->legend()->setAlignment(Qt::AlignBottom);
    grafico->setAnimationOptions(QChart::NoAnimation);
    if (raccolte > 0)
        aggiungiSottotitolo(grafico, testoAltri(int(dati.categorie.size()) - 1, raccolte));
    if (dati.categorie.isEmpty() || dati.serie.isEmpty()) {
        nessunDato(grafico);
        return grafico;
    }
    QList<QAbstractSeries *> serie;
    switch (scelta.forma) {
    case FormaGrafico::Barre: serie = barre(scelta, dati); break;
    case FormaGrafico::Linee: serie = linee(scelta, dati); break;
    case FormaGrafico::Area: serie = aree(scelta, dati); break;
    case FormaGrafico::Torta:
    case FormaGrafico::TorteMultiple: {
        DatiGrafico una;
        if (scelta.forma == FormaGrafico::Torta && dati.serie.size() > 1) {
            una = dati;
            una.serie = dati.serie.mid(0, 1);
            una.valori.resize(1);
        }
        int negativi = 0;
        if (!torte(grafico, scelta, una.serie.isEmpty() ? dati : una, negativi))
            nessunDato(grafico);
        if (negativi > 0) // a pie cannot show them: the title says how many were left out
            aggiungiSottotitolo(grafico, QStringLiteral("Valori negativi non rappresentati: %1").arg(negativi));
        return grafico;
    }
    }
    for (QAbstractSeries *x : serie)
        grafico->addSeries(x);
    assi(grafico, serie, scelta, dati, testi);
    return grafico;
}

} // namespace vardof::output::report
