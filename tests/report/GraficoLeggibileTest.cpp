// Charts a person can read, offscreen: category names whole in the window
// as it opens, at the picture's size and on the saved page; each slice of a
// pie with its share and a colour of its own; the answer's order prefix
// never shown; an empty answer said in words; the page filled.

#include "ReportProva.h"

#include "output/report/ui/grafico/FinestraGrafico.h"
#include "output/report/ui/grafico/Grafico.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace vardof;
using namespace vardof::output::report;

namespace {

struct LeggibileCase
{
    const char *nome;
    SceltaGrafico scelta;
    std::vector<const char *> categorie; // in the answer's order
    int serie = 1;                       // value fields
    bool originale = false;              // categories written with the order prefix
    bool vuoto = false;                  // "Nessun dato da rappresentare" expected
    bool nomiDisegnati = true;           // each name drawn whole on its axis or slice
};

void PrintTo(const LeggibileCase &c, std::ostream *os)
{
    *os << c.nome;
}

// The points of the case: category k of field j worth (k + 1) * (j + 1).
DatiGrafico dati(const LeggibileCase &c)
{
    QList<PuntoGrafico> punti;
    for (int j = 0; j < c.serie; ++j)
        for (size_t k = 0; k < c.categorie.size(); ++k) {
            const QString nome = QString::fromUtf8(c.categorie[k]);
            punti.push_back({c.originale ? prefissoOrdine(qint64(k) + 1, qint64(c.categorie.size())) + nome : nome,
                             QStringLiteral("CAMPO%1").arg(j + 1), double(k + 1) * (j + 1)});
        }
    return raccogliPunti(punti, c.originale);
}

// Every text the scene draws, its lines joined by a blank.
QStringList testiVisibili(const QGraphicsScene *scena)
{
    QStringList out;
    for (QGraphicsItem *i : scena->items()) {
        if (!i->isVisible())
            continue;
        QString t;
        if (auto *x = qgraphicsitem_cast<QGraphicsTextItem *>(i))
            t = x->toPlainText();
        else if (auto *y = qgraphicsitem_cast<QGraphicsSimpleTextItem *>(i))
            t = y->text();
        else
            continue;
        t.replace(QChar::LineSeparator, QLatin1Char(' ')).replace(QChar::ParagraphSeparator, QLatin1Char(' '));
        out << t.simplified();
    }
    return out;
}

// A chart laid out at `dimensione`, as the picture and the page lay it out.
QStringList testiA(const LeggibileCase &c, const QSizeF &dimensione)
{
    QGraphicsScene scena;
    QChart *g = costruisciGrafico(c.scelta, dati(c), {});
    scena.addItem(g);
    for (int giro = 0; giro < 4; ++giro) {
        g->setGeometry(QRectF(QPointF(0, 0), dimensione));
        QCoreApplication::sendPostedEvents();
    }
    return testiVisibili(&scena);
}

// The box around what is not white in the page, as a share of the page.
QSizeF parteUsata(const QString &pdf, const QString &cartella)
{
    QProcess p;
    const QString base = cartella + QStringLiteral("/pagina");
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, base});
    if (!p.waitForFinished(20000))
        return {};
    const QImage pagina(base + QStringLiteral(".png"));
    if (pagina.isNull())
        return {};
    QRect box;
    for (int y = 0; y < pagina.height(); ++y)
        for (int x = 0; x < pagina.width(); ++x)
            if (QColor(pagina.pixel(x, y)).lightness() < 240)
                box |= QRect(x, y, 1, 1);
    return QSizeF(double(box.width()) / pagina.width(), double(box.height()) / pagina.height());
}

class Leggibile : public ::testing::TestWithParam<LeggibileCase>
{
protected:
    void nomiInteri(FinestraGrafico &f, const QStringList &nomi);
    void fetteConQuota(FinestraGrafico &f);
    void paginaEFigura(FinestraGrafico &f, const QStringList &nomi);

    platform::ScopedServices m_servizi;
    QTemporaryDir m_out;
};

const QRegularExpression kPrefisso(QStringLiteral("(^|\\s)\\d{2,4}\\.\\S"));

// As the window opens, and as the picture (1,000 dots wide) lays it out:
// no prefix, and each name whole, or the empty answer said in words.
void Leggibile::nomiInteri(FinestraGrafico &f, const QStringList &nomi)
{
    const LeggibileCase &c = GetParam();
    const QSizeF immagine = QSizeF(f.vista()->size()) * (1000.0 / f.vista()->width());
    const std::pair<const char *, QStringList> disposizioni[] = {{"window", testiVisibili(f.vista()->chart()->scene())},
                                                                 {"picture", testiA(c, immagine)}};
    for (const auto &[dove, testi] : disposizioni) {
        SCOPED_TRACE(dove);
        const QString tutti = testi.join(QLatin1Char('|'));
        EXPECT_EQ(testi.contains(kNessunDato), c.vuoto) << tutti.toStdString();
        EXPECT_FALSE(tutti.contains(kPrefisso)) << tutti.toStdString();
        if (!c.nomiDisegnati)
            continue;
        EXPECT_FALSE(tutti.contains(QStringLiteral("...")) || tutti.contains(QChar(0x2026))) << tutti.toStdString();
        for (const QString &n : std::as_const(nomi)) {
            const bool intero = std::any_of(testi.begin(), testi.end(), [&](const QString &t) {
                return t == n || t.startsWith(n + QStringLiteral(" ")); // a slice's name is followed by its share
            });
            EXPECT_TRUE(intero) << n.toStdString() << " in " << tutti.toStdString();
        }
    }
}

// Each slice tells its share, on the slice or beside the name in the
// legend; no two slices of a pie share a colour.
void Leggibile::fetteConQuota(FinestraGrafico &f)
{
    for (QAbstractSeries *s : f.grafico()->series()) {
        auto *torta = qobject_cast<QPieSeries *>(s);
        if (!torta)
            continue;
        QSet<QRgb> colori;
        const QList<QLegendMarker *> marcatori = f.grafico()->legend()->markers(torta);
        for (int i = 0; i < torta->count(); ++i) {
            QPieSlice *fetta = torta->slices().at(i);
            colori.insert(fetta->color().rgb());
            const bool sullaFetta = fetta->isLabelVisible() && fetta->label().contains(QLatin1Char('%'));
            const bool inLegenda = f.grafico()->legend()->isVisible() && i < marcatori.size()
                                   && marcatori.at(i)->isVisible()
                                   && marcatori.at(i)->label().contains(QLatin1Char('%'));
            EXPECT_TRUE(sullaFetta || inLegenda) << "slice " << i << " of " << torta->name().toStdString();
        }
        EXPECT_EQ(colori.size(), torta->count());
    }
}

// The picture and the page.
// With VARDOF_GRAFICI_DIR set they are kept there to be looked at.
void Leggibile::paginaEFigura(FinestraGrafico &f, const QStringList &nomi)
{
    const LeggibileCase &c = GetParam();
    const QString cartella =
        qEnvironmentVariableIsSet("VARDOF_GRAFICI_DIR") ? qEnvironmentVariable("VARDOF_GRAFICI_DIR") : m_out.path();
    const QString pdf = cartella + QLatin1Char('/') + QLatin1String(c.nome) + QStringLiteral(".pdf");
    const QString png = cartella + QLatin1Char('/') + QLatin1String(c.nome) + QStringLiteral(".png");
    ASSERT_TRUE(f.salvaPdf(pdf));
    ASSERT_TRUE(f.salvaPng(png));
    EXPECT_TRUE(m_servizi.messages().texts().isEmpty());
    // Ligatures ("ﬃ") read as their letters.
    const QString testoPdf = test::testoDelPdf(pdf).normalized(QString::NormalizationForm_KC).simplified();
    EXPECT_EQ(testoPdf.contains(kNessunDato), c.vuoto) << testoPdf.toStdString();
    EXPECT_FALSE(testoPdf.contains(kPrefisso)) << testoPdf.toStdString();
    if (c.nomiDisegnati) {
        EXPECT_FALSE(testoPdf.contains(QStringLiteral("...")) || testoPdf.contains(QChar(0x2026)))
            << testoPdf.toStdString();
        for (const QString &n : std::as_const(nomi))
            for (const QString &parola : n.split(QLatin1Char(' ')))
                EXPECT_TRUE(testoPdf.contains(parola)) << parola.toStdString() << " in " << testoPdf.toStdString();
    }
    if (!c.vuoto) {
        const QSizeF usata = parteUsata(pdf, m_out.path());
        // A pie is round, with room left for its names: it fills the
        // page's height; axes fill the page both ways.
        const bool torte = c.scelta.forma == FormaGrafico::Torta || c.scelta.forma == FormaGrafico::TorteMultiple;
        EXPECT_GT(usata.height(), torte ? 0.65 : 0.75) << usata.width() << " x " << usata.height();
        EXPECT_GT(usata.width(), torte ? 0.45 : 0.85) << usata.width() << " x " << usata.height();
    }
    // Every slice's colour is in the picture.
    const QImage figura(png);
    ASSERT_FALSE(figura.isNull());
    for (QAbstractSeries *s : f.grafico()->series()) {
        auto *torta = qobject_cast<QPieSeries *>(s);
        if (!torta)
            continue;
        QSet<QRgb> presenti;
        for (int y = 0; y < figura.height(); y += 2)
            for (int x = 0; x < figura.width(); x += 2)
                presenti.insert(figura.pixel(x, y) & 0xffffff);
        for (QPieSlice *fetta : torta->slices())
            EXPECT_TRUE(presenti.contains(fetta->color().rgb() & 0xffffff)) << fetta->color().name().toStdString();
    }
}

} // namespace

TEST_P(Leggibile, namesWholeSharesShownNothingSaidInWords)
{
    const LeggibileCase &c = GetParam();
    QStringList nomi;
    for (const char *n : c.categorie)
        nomi << QString::fromUtf8(n);

    FinestraGrafico f(nullptr, c.scelta, dati(c), testiGrafico(QStringLiteral("Prova"), {}, {}, {}));
    f.show();
    for (int giro = 0; giro < 6; ++giro)
        QApplication::processEvents();
    ASSERT_EQ(f.size(), QSize(FinestraGrafico::kLarghezza, FinestraGrafico::kAltezza));

    nomiInteri(f, nomi);
    if (c.vuoto) {
        EXPECT_TRUE(f.grafico()->axes().isEmpty());
        EXPECT_FALSE(f.grafico()->legend()->isVisible());
    }
    fetteConQuota(f);
    paginaEFigura(f, nomi);
}

namespace {

using F = FormaGrafico;
using I = Impilamento;
const SceltaGrafico kBarre{F::Barre, I::Affiancate, false, false, false};
const SceltaGrafico kBarreVerticali{F::Barre, I::Affiancate, true, false, false};
const SceltaGrafico kLinee{F::Linee, I::Affiancate, false, false, false};
const SceltaGrafico kPila{F::Barre, I::InPila, false, false, false};
const SceltaGrafico kTorta{F::Torta, I::Affiancate, false, false, false};
const SceltaGrafico kTorte{F::TorteMultiple, I::Affiancate, false, false, false};

const std::vector<const char *> kCitta = {"Bari", "Roma", "Milano", "Napoli", "Torino"};
const std::vector<const char *> kLunghi = {"Magazzino centrale di Verona",        "Magazzino centrale di Vicenza",
                                           "Società cooperativa agricola",        "Deposito di Reggio Calabria",
                                           "Filiale di San Benedetto del Tronto", "Ufficio di Castelfranco Emilia"};
const std::vector<const char *> kVenti = {"Agrigento Nord",  "Alessandria Sud", "Ancona Porto",  "Aosta Centro",
                                          "Arezzo Est",      "Ascoli Piceno",   "Asti Ovest",    "Avellino Alta",
                                          "Barletta Andria", "Belluno Valle",   "Benevento Est", "Bergamo Alta",
                                          "Biella Piano",    "Bologna Fiera",   "Bolzano Sud",   "Brescia Due",
                                          "Brindisi Porto",  "Cagliari Mare",   "Caltanissetta", "Campobasso"};
const std::vector<const char *> kVentiquattro = {"A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08",
                                                 "A09", "A10", "A11", "A12", "A13", "A14", "A15", "A16",
                                                 "A17", "A18", "A19", "A20", "A21", "A22", "A23", "A24"};

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, Leggibile,
    ::testing::Values(LeggibileCase{"shortNamesOnBars", kBarre, kCitta},
                      LeggibileCase{"longNamesOnBars", kBarre, kLunghi},
                      LeggibileCase{"twentyNamesOnBars", kBarre, kVenti},
                      LeggibileCase{"longNamesOnTheLeft", kBarreVerticali, kLunghi},
                      LeggibileCase{"longNamesOnLines", kLinee, kLunghi, 2},
                      LeggibileCase{"longNamesOnStackedBars", kPila, kLunghi, 3},
                      LeggibileCase{
                          "originalOrderWithoutItsPrefix", kBarre, {"Roma", "Bari", "Roma", "Milano"}, 1, true},
                      LeggibileCase{"pieOfFewNamesAround", kTorta, kCitta},
                      LeggibileCase{"pieOfOriginalOrderWithoutItsPrefix", kTorta, kCitta, 1, true},
                      // 24 slices: the legend names them with their shares, which the axis
                      // checks above do not read.
                      LeggibileCase{"pieOfTwentyFourSlices", kTorta, kVentiquattro, 1, false, false, false},
                      LeggibileCase{"threePiesOfTwentyFourSlices", kTorte, kVentiquattro, 3, false, false, false},
                      LeggibileCase{"threePiesOfFewSlices", kTorte, kCitta, 3},
                      LeggibileCase{"emptyAnswerOnBars", kBarre, {}, 1, false, true},
                      LeggibileCase{"emptyAnswerOnLines", kLinee, {}, 2, false, true},
                      LeggibileCase{"emptyAnswerOnAPie", kTorta, {}, 1, false, true},
                      LeggibileCase{"emptyAnswerOnPies", kTorte, {}, 3, false, true}),
    [](const ::testing::TestParamInfo<LeggibileCase> &i) { return std::string(i.param.nome); });

// A pie whose values are all zero or negative has no slice to draw.
TEST(GraficoVuoto, aPieWithoutAPositiveValueSaysSo)
{
    const DatiGrafico d =
        raccogliPunti({{QStringLiteral("a"), QStringLiteral("Y"), 0}, {QStringLiteral("b"), QStringLiteral("Y"), -3}});
    QGraphicsScene scena;
    QChart *g = costruisciGrafico({F::Torta, I::Affiancate, false, false, false}, d, {});
    scena.addItem(g);
    g->setGeometry(QRectF(0, 0, 550, 350));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(testiVisibili(&scena).contains(kNessunDato));
    EXPECT_TRUE(g->title().contains(QStringLiteral("Valori negativi non rappresentati: 1")));
}

// Hundreds of categories: a pie and bars show the largest and "Altri", and
// the title says so once; lines keep them all.
TEST(GraficoAltri, hundredsOfCategoriesGiveTheLargestAndOneOther)
{
    QList<PuntoGrafico> punti;
    for (int k = 1; k <= 300; ++k)
        punti.push_back({QStringLiteral("Voce %1").arg(k, 3, 10, QLatin1Char('0')), QStringLiteral("Y"), double(k)});
    const DatiGrafico d = raccogliPunti(punti);
    const SceltaGrafico torta{F::Torta, I::Affiancate, false, false, false};
    const SceltaGrafico barre{F::Barre, I::Affiancate, false, false, false};
    const SceltaGrafico linee{F::Linee, I::Affiancate, false, false, false};
    for (const SceltaGrafico &s : {torta, barre, linee}) {
        QGraphicsScene scena;
        QChart *g = costruisciGrafico(s, d, {});
        scena.addItem(g);
        g->setGeometry(QRectF(0, 0, 550, 350));
        QCoreApplication::sendPostedEvents();
        const bool tutte = s.forma == F::Linee;
        EXPECT_EQ(g->title().count(QStringLiteral("sommate in")), tutte ? 0 : 1) << g->title().toStdString();
        if (s.forma == F::Torta) {
            auto *t = static_cast<QPieSeries *>(g->series().at(0));
            ASSERT_EQ(t->count(), MassimoCategorie);
            EXPECT_EQ(t->slices().last()->property("categoria").toString(), kAltri);
            int nominate = 0;
            for (QLegendMarker *m : g->legend()->markers())
                nominate += m->isVisible();
            EXPECT_EQ(nominate, MassimoCategorie);
        } else {
            QStringList categorie;
            for (QAbstractAxis *a : g->axes(Qt::Horizontal))
                if (auto *c = qobject_cast<QBarCategoryAxis *>(a))
                    categorie = c->categories();
            EXPECT_EQ(categorie.size(), tutte ? 300 : MassimoCategorie);
            ASSERT_FALSE(categorie.isEmpty());
            EXPECT_TRUE(categorie.last().contains(tutte ? QStringLiteral("300") : kAltri))
                << categorie.last().toStdString();
        }
    }
    EXPECT_EQ(testoAltri(23, 277), QStringLiteral("Le 23 categorie maggiori; le altre 277 sommate in \"Altri\""));
}

namespace vardof::output::report {
namespace {

// The ordering prefix comes off whatever its number of digits: from the
// 10,000th record on it has five.
TEST(PrefissoOrdine, comesOffWhateverItsDigits)
{
    for (const qint64 record : {qint64(12), qint64(500), qint64(9999), qint64(12000)})
        for (const qint64 posizione : {qint64(1), record})
            EXPECT_EQ(senzaPrefissoOrdine(prefissoOrdine(posizione, record) + QStringLiteral("Bari")),
                      QStringLiteral("Bari"))
                << posizione << " di " << record;
    EXPECT_EQ(senzaPrefissoOrdine(QStringLiteral("Bari")), QStringLiteral("Bari"));
}

} // namespace
} // namespace vardof::output::report
