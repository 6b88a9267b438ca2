// Charts of an answer: what each template draws, the point rows gathered
// into categories and series, the texts read back from their formulas, and
// the point table written, read back and placed by the free-table rule.

#include "output/report/SceltaGrafico.h"
#include "platform/LocalTable.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vardof;
using namespace vardof::output::report;

namespace {

using F = FormaGrafico;
using I = Impilamento;

// One template name with the chart it is expected to pick: shape, stacking, whether categories run
// vertically, 3D, and proportional pies.
struct SceltaCase
{
    const char *modello;
    FormaGrafico forma;
    Impilamento impilamento;
    bool categorieVerticali;
    bool treD;
    bool proporzionali;
};

// Lets gtest print a failing case by its template name.
void PrintTo(const SceltaCase &c, std::ostream *os)
{
    *os << c.modello;
}

class Modelli : public ::testing::TestWithParam<SceltaCase>
{ };

// Records: X = "Voce n", A = n, B = 10 n.
class Voci : public SorgenteStampa
{
public:
    // n is how many records follow each apri.
    explicit Voci(int n) : m_n(n) { }
    bool apri(QString *) override
    {
        // Reset so the source reads again from record 1 after a new apri.
        m_i = 0;
        return true;
    }
    // Pre-increment: with n = 2 the calls give true, true, false.
    bool prossimo() override { return ++m_i <= m_n; }
    // X is the category text, A and B the values; since B is ten times A a test can tell the two
    // passes apart.
    std::optional<ValoreReport> campo(const QString &c) const override
    {
        if (c == QLatin1String("X"))
            return ValoreReport::diTesto(QStringLiteral("Voce %1").arg(m_i));
        if (c == QLatin1String("A"))
            return ValoreReport::diNumero(m_i, {});
        if (c == QLatin1String("B"))
            return ValoreReport::diNumero(10.0 * m_i, {});
        // Unknown names give no value, so a field the answer lacks is reported as missing.
        return std::nullopt;
    }
    QStringList campiConTotale() const override { return {}; }

private:
    int m_n, m_i = 0;
};

// Swaps the table backend for a scripted one around each test and puts the previous one back
// afterwards, so the tests that use the default backend still find it.
class TabellaPuntiTest : public ::testing::Test
{
protected:
    // setLocalTables returns the backend it replaces; keeping it is what lets TearDown restore it.
    void SetUp() override { m_prima = platform::setLocalTables(m_tabelle); }
    void TearDown() override { platform::setLocalTables(m_prima); }
    // The scripted tables keep the written rows in memory and can mark a path as held; tests read
    // them with storedRows and set the mark with setHeldElsewhere.
    std::shared_ptr<platform::ScriptedLocalTables> m_tabelle = std::make_shared<platform::ScriptedLocalTables>();
    std::shared_ptr<platform::ILocalTables> m_prima;
    // The working folder ends in a slash; the point table goes under QUERY/RISPTMP/GRAFTMP/ inside
    // it.
    const QString m_lavoro = QStringLiteral("/lavoro/");
};

} // namespace

// sceltaGrafico gives no value for a name it does not know, so its presence is checked before the
// fields.
TEST_P(Modelli, drawTheirTypeFlatWithTheirStackingAndOrientation)
{
    const SceltaCase &c = GetParam();
    const auto s = sceltaGrafico(QLatin1String(c.modello));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->forma, c.forma);
    EXPECT_EQ(s->impilamento, c.impilamento);
    EXPECT_EQ(s->categorieVerticali, c.categorieVerticali);
    EXPECT_EQ(s->treD, c.treD);
    EXPECT_EQ(s->torteProporzionali, c.proporzionali);
}

// By these cases, names with V after the number have vertical categories, 13-14 stack InPila and
// 15-16 in Percentuali, QGr19B is 3D though its name has no 3, only QGr21TP gives proportional
// pies, and the lowercase name shows that matching ignores case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Modelli,
    ::testing::Values(SceltaCase{"QGr01N.RPT", F::Barre, I::Affiancate, false, false, false},
                      SceltaCase{"QGr01VN.RPT", F::Barre, I::Affiancate, true, false, false},
                      SceltaCase{"QGr02N3.RPT", F::Barre, I::Affiancate, false, true, false},
                      SceltaCase{"QGr02VN3.RPT", F::Barre, I::Affiancate, true, true, false},
                      SceltaCase{"QGr03L.RPT", F::Linee, I::Affiancate, false, false, false},
                      SceltaCase{"QGr03VL.RPT", F::Linee, I::Affiancate, true, false, false},
                      SceltaCase{"QGr04B3.RPT", F::Barre, I::Affiancate, false, true, false},
                      SceltaCase{"QGr05T.RPT", F::Torta, I::Affiancate, false, false, false},
                      SceltaCase{"QGr11N.RPT", F::Barre, I::Affiancate, false, false, false},
                      SceltaCase{"QGr11VN.RPT", F::Barre, I::Affiancate, true, false, false},
                      SceltaCase{"QGr12N3.RPT", F::Barre, I::Affiancate, false, true, false},
                      SceltaCase{"QGr12VN3.RPT", F::Barre, I::Affiancate, true, true, false},
                      SceltaCase{"QGr13P.RPT", F::Barre, I::InPila, false, false, false},
                      SceltaCase{"QGr13VP.RPT", F::Barre, I::InPila, true, false, false},
                      SceltaCase{"QGr14P3.RPT", F::Barre, I::InPila, false, true, false},
                      SceltaCase{"QGr14VP3.RPT", F::Barre, I::InPila, true, true, false},
                      SceltaCase{"QGr15P.RPT", F::Barre, I::Percentuali, false, false, false},
                      SceltaCase{"QGr15VP.RPT", F::Barre, I::Percentuali, true, false, false},
                      SceltaCase{"QGr16P3.RPT", F::Barre, I::Percentuali, false, true, false},
                      SceltaCase{"QGr16VP3.RPT", F::Barre, I::Percentuali, true, true, false},
                      SceltaCase{"QGr17L.RPT", F::Linee, I::Affiancate, false, false, false},
                      SceltaCase{"QGr17VL.RPT", F::Linee, I::Affiancate, true, false, false},
                      SceltaCase{"QGr18A.RPT", F::Area, I::InPila, false, false, false},
                      SceltaCase{"QGr18VA.RPT", F::Area, I::InPila, true, false, false},
                      SceltaCase{"QGr19B.RPT", F::Barre, I::Affiancate, false, true, false},
                      SceltaCase{"QGr20TF.RPT", F::TorteMultiple, I::Affiancate, false, false, false},
                      SceltaCase{"QGr21TP.RPT", F::TorteMultiple, I::Affiancate, false, false, true},
                      SceltaCase{"qgr13vp.rpt", F::Barre, I::InPila, true, false, false}));

// Every name modelloGrafico can build, 5 types in one group and 11 in the other, in both
// orientations, must be recognized; the streamed values tell which one failed.
TEST(SceltaGrafico, everyTypeOfBothGroupsHasAChartAndOtherNamesNone)
{
    for (bool xyz : {false, true})
        for (int tipo = 0; tipo < (xyz ? 11 : 5); ++tipo)
            for (bool verticale : {false, true})
                EXPECT_TRUE(sceltaGrafico(modelloGrafico(xyz, tipo, verticale)).has_value())
                    << xyz << " " << tipo << " " << verticale;
    // A name outside the template set, and an empty one, give no chart.
    EXPECT_FALSE(sceltaGrafico(QStringLiteral("TEXT.RPT")).has_value());
    EXPECT_FALSE(sceltaGrafico(QString()).has_value());
}

// Categories are sorted by their text, series keep the order in which they first appear, and
// points of the same category and series add up.
TEST(RaccogliPunti, categoriesInTextOrderSeriesAsTheyComeSameCategoryAddedUp)
{
    const QList<PuntoGrafico> punti = {{QStringLiteral("Roma"), QStringLiteral("QTA"), 3},
                                       {QStringLiteral("ancona"), QStringLiteral("QTA"), 1},
                                       {QStringLiteral("Milano"), QStringLiteral("QTA"), 2},
                                       {QStringLiteral("Roma"), QStringLiteral("QTA"), 4},
                                       {QStringLiteral("Roma"), QStringLiteral("IMPORTO"), 30},
                                       {QStringLiteral("ancona"), QStringLiteral("IMPORTO"), 10},
                                       {QStringLiteral("Ancona"), QStringLiteral("IMPORTO"), 5}};
    const DatiGrafico d = raccogliPunti(punti);
    // "ancona" comes before "Milano", so the order ignores case, and of the two spellings of
    // Ancona, which stay separate categories, the capital one comes first.
    EXPECT_EQ(d.categorie, (QStringList{QStringLiteral("Ancona"), QStringLiteral("ancona"), QStringLiteral("Milano"),
                                        QStringLiteral("Roma")}));
    EXPECT_EQ(d.serie, (QStringList{QStringLiteral("QTA"), QStringLiteral("IMPORTO")}));
    // valore takes the series first, then the category: QTA of Roma is 3 + 4.
    EXPECT_EQ(d.valore(0, 3), 7.0); // Roma twice
    EXPECT_EQ(d.valore(0, 0), 0.0); // no QTA for "Ancona"
    EXPECT_EQ(d.valore(1, 0), 5.0);
    EXPECT_EQ(d.valore(1, 1), 10.0);
    // Series totals: QTA 3 + 1 + 2 + 4 = 10, IMPORTO 30 + 10 + 5 = 45.
    EXPECT_EQ(d.totaleSerie(0), 10.0);
    EXPECT_EQ(d.totaleSerie(1), 45.0);
}

// 120 records give a three-digit prefix, so "010.Voce 10" sorts tenth; the plain texts would put
// "Voce 10" right after "Voce 1".
TEST(RaccogliPunti, theOrderPrefixKeepsTheAnswersOrder)
{
    QList<PuntoGrafico> punti;
    Voci v(120);
    ASSERT_TRUE(scriviPunti(
        v, QStringLiteral("X"), {QStringLiteral("A")}, true,
        [&](const PuntoGrafico &p) {
            punti << p;
            return true;
        },
        nullptr));
    const DatiGrafico d = raccogliPunti(punti);
    ASSERT_EQ(d.categorie.size(), 120);
    EXPECT_EQ(d.categorie.first(), QStringLiteral("001.Voce 1"));
    EXPECT_EQ(d.categorie.at(9), QStringLiteral("010.Voce 10")); // not after "Voce 1" as text alone would put it
    // Category 119, the last, is record 120, worth 120 in series A.
    EXPECT_EQ(d.valore(0, 119), 120.0);
}

TEST(RaccogliPunti, noPointsNoCategories)
{
    // No points give no categories and no series.
    const DatiGrafico d = raccogliPunti({});
    EXPECT_TRUE(d.categorie.isEmpty());
    EXPECT_TRUE(d.serie.isEmpty());
}

// The title and three axis texts given, then the texts expected back.
struct TestiCase
{
    const char *titolo, *x, *y, *z;
    const char *attTitolo, *attX, *attY, *attZ;
};

class Testi : public ::testing::TestWithParam<TestiCase>
{ };

// testiGrafico returns the texts as they read back, and an axis text gets its "Asse X: " lead only
// when it is not empty.
TEST_P(Testi, readBackAsTyped)
{
    const TestiCase &c = GetParam();
    const TestiGrafico t = testiGrafico(QString::fromUtf8(c.titolo), QString::fromUtf8(c.x), QString::fromUtf8(c.y),
                                        QString::fromUtf8(c.z));
    EXPECT_EQ(t.titolo.toStdString(), c.attTitolo);
    EXPECT_EQ(t.asseX.toStdString(), c.attX);
    EXPECT_EQ(t.asseY.toStdString(), c.attY);
    EXPECT_EQ(t.asseZ.toStdString(), c.attZ);
}

// An empty title comes back as "Senza titolo " with the trailing space, empty axes stay empty,
// apostrophes survive, even a text made of just "''", and accented letters pass through UTF-8
// unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, Testi,
                         ::testing::Values(TestiCase{"", "", "", "", "Senza titolo ", "", "", ""},
                                           TestiCase{"Vendite 2024", "CITTA", "TOTALE", "ANNO", "Vendite 2024",
                                                     "Asse X: CITTA", "Asse Y: TOTALE", "Asse Z: ANNO"},
                                           TestiCase{"L'anno dell'euro", "Citta'", "''", "", "L'anno dell'euro",
                                                     "Asse X: Citta'", "Asse Y: ''", ""},
                                           TestiCase{"Più è già", "", "Qtà", "", "Più è già", "", "Asse Y: Qtà", ""}));

// An axis letter, or empty for the title, the text, and the formula expected.
struct FormulaApiceCase
{
    const char *asse;
    const char *testo;
    const char *attesa;
};

class FormuleConApici : public ::testing::TestWithParam<FormulaApiceCase>
{ };

// The formula must read back as exactly the text typed, with "Asse <letter>: " in front for an
// axis.
TEST_P(FormuleConApici, stayOneLiteral)
{
    const QString asse = QLatin1String(GetParam().asse);
    const QString testo = QString::fromUtf8(GetParam().testo);
    const QString f = asse.isEmpty() ? formulaTitolo(testo) : formulaAsse(asse, testo);
    EXPECT_EQ(f.toStdString(), GetParam().attesa);
    EXPECT_EQ(testoFormula(f), asse.isEmpty() ? testo : QStringLiteral("Asse %1: ").arg(asse) + testo);
}

// Each apostrophe in the text is doubled and the whole is put between apostrophes: "L'anno" gives
// 'L''anno', and a lone apostrophe gives four, the outer two plus the doubled pair.
INSTANTIATE_TEST_SUITE_P(Cases, FormuleConApici,
                         ::testing::Values(FormulaApiceCase{"", "L'anno", "'L''anno'"},
                                           FormulaApiceCase{"", "'", "''''"},
                                           FormulaApiceCase{"X", "Citta'", "'Asse X: Citta'''"},
                                           FormulaApiceCase{"Z", "a''b", "'Asse Z: a''''b'"}));

TEST(TestoFormula, whatIsNotALiteralComesBackAsGiven)
{
    // Text not between apostrophes comes back unchanged.
    EXPECT_EQ(testoFormula(QStringLiteral("CITTA")), QStringLiteral("CITTA"));
    // A single apostrophe cannot be both the opening and the closing one, so it stays as given.
    EXPECT_EQ(testoFormula(QStringLiteral("'")), QStringLiteral("'"));
    // Two apostrophes are an empty literal, and "' '" holds one space.
    EXPECT_EQ(testoFormula(QStringLiteral("''")), QString());
    EXPECT_EQ(testoFormula(QStringLiteral("' '")), QStringLiteral(" "));
}

// 10 records and fields A, B give 20 rows, the A pass first; each stored row holds the category
// text, the field name and the value.
TEST_F(TabellaPuntiTest, writesEveryPassAndReadsTheRowsBack)
{
    Voci v(10);
    TabellaPunti t;
    QString errore;
    ASSERT_TRUE(ScriviTabellaPunti(v, QStringLiteral("X"), {QStringLiteral("A"), QStringLiteral("B")}, false, m_lavoro,
                                   t, &errore))
        << errore.toStdString();
    EXPECT_EQ(t.nome, QStringLiteral("GRAFTMP.DB"));
    // The path is the working folder, then QUERY/RISPTMP/GRAFTMP/, then the table name.
    EXPECT_EQ(t.percorso, QStringLiteral("/lavoro/QUERY/RISPTMP/GRAFTMP/GRAFTMP.DB"));
    ASSERT_EQ(t.punti.size(), 20);
    EXPECT_EQ(t.punti.at(10).descrizione2, QStringLiteral("B"));
    EXPECT_EQ(t.punti.at(10).valore, 10.0);
    const auto righe = m_tabelle->storedRows(t.percorso);
    ASSERT_EQ(righe.size(), 20);
    EXPECT_EQ(righe.at(0), (QVariantList{QStringLiteral("Voce 1"), QStringLiteral("A"), 1.0}));
    // Let go: another chart may take it.
    EXPECT_NE(m_tabelle->openExclusive(t.percorso), nullptr);
}

// The same TabellaPunti is written twice: the second write leaves only its 3 rows instead of
// adding them to the 10 already there, and with the prefix asked the text becomes "01.Voce 1".
TEST_F(TabellaPuntiTest, aSecondChartEmptiesTheTableFirst)
{
    TabellaPunti t;
    Voci dieci(10), tre(3);
    ASSERT_TRUE(ScriviTabellaPunti(dieci, QStringLiteral("X"), {QStringLiteral("A")}, false, m_lavoro, t, nullptr));
    ASSERT_TRUE(ScriviTabellaPunti(tre, QStringLiteral("X"), {QStringLiteral("A")}, true, m_lavoro, t, nullptr));
    EXPECT_EQ(t.punti.size(), 3);
    EXPECT_EQ(m_tabelle->storedRows(t.percorso).size(), 3);
    EXPECT_EQ(t.punti.at(0).descrizione1, QStringLiteral("01.Voce 1"));
}

// When the standard table is held elsewhere the next name, GRAFT01.DB, is taken in the same folder
// and the rows go there.
TEST_F(TabellaPuntiTest, aTableHeldElsewhereGivesWayToTheNextName)
{
    m_tabelle->setHeldElsewhere(QStringLiteral("/lavoro/QUERY/RISPTMP/GRAFTMP/GRAFTMP.DB"));
    Voci v(2);
    TabellaPunti t;
    ASSERT_TRUE(ScriviTabellaPunti(v, QStringLiteral("X"), {QStringLiteral("A")}, false, m_lavoro, t, nullptr));
    EXPECT_EQ(t.nome, QStringLiteral("GRAFT01.DB"));
    EXPECT_EQ(m_tabelle->storedRows(t.percorso).size(), 2);
}

// On failure the table name is still filled in, and no points are kept.
TEST_F(TabellaPuntiTest, aFieldTheAnswerLacksFailsWithTheReasonAndNamesTheTable)
{
    Voci v(2);
    TabellaPunti t;
    QString errore;
    EXPECT_FALSE(ScriviTabellaPunti(v, QStringLiteral("X"), {QStringLiteral("NONCE")}, false, m_lavoro, t, &errore));
    EXPECT_EQ(errore, QStringLiteral("campo NONCE non presente nella risposta"));
    EXPECT_EQ(t.nome, QStringLiteral("GRAFTMP.DB"));
    EXPECT_TRUE(t.punti.isEmpty());
}

TEST(TabellaPuntiSqlite, aFolderThatCannotBeMadeFailsWithTheSystemsReason)
{
    // The working folder is a file: neither the folder nor the table can be made.
    QTemporaryFile file;
    // open() puts the file on disk, so that the working folder path names a file, not a folder.
    ASSERT_TRUE(file.open());
    Voci v(2);
    TabellaPunti t;
    QString errore;
    EXPECT_FALSE(ScriviTabellaPunti(v, QStringLiteral("X"), {QStringLiteral("A")}, false, file.fileName(), t, &errore));
    // The error starts with the message and the path, and is longer than that message with an
    // empty quote and the table path, so the system's reason follows.
    EXPECT_TRUE(errore.startsWith(QStringLiteral("Impossibile creare la tabella \"") + file.fileName()))
        << errore.toStdString();
    EXPECT_GT(errore.size(), (QStringLiteral("Impossibile creare la tabella \"\": ") + t.percorso).size());
}

// These calls use the default backend, not the scripted one, and write real files under a
// temporary folder removed when the test ends.
TEST(TabellaPuntiSqlite, theTableFileIsWrittenAndAHeldOneGivesWayToTheNext)
{
    QTemporaryDir lavoro;
    const QString cartella = lavoro.path() + QStringLiteral("/QUERY/RISPTMP/GRAFTMP/");
    Voci v(5);
    TabellaPunti t;
    QString errore;
    ASSERT_TRUE(ScriviTabellaPunti(v, QStringLiteral("X"), {QStringLiteral("A"), QStringLiteral("B")}, true,
                                   lavoro.path(), t, &errore))
        << errore.toStdString();
    EXPECT_TRUE(QFileInfo::exists(cartella + QStringLiteral("GRAFTMP.DB")));
    ASSERT_EQ(t.punti.size(), 10);
    // With 5 records the prefix has two digits; index 5 is the first point of the B pass, record
    // 1, worth 10.
    EXPECT_EQ(t.punti.at(5).descrizione1, QStringLiteral("01.Voce 1"));
    EXPECT_EQ(t.punti.at(5).descrizione2, QStringLiteral("B"));
    EXPECT_EQ(t.punti.at(5).valore, 10.0);

    // Another copy of the system holds the standard table.
    auto altra = platform::localTables().openExclusive(cartella + QStringLiteral("GRAFTMP.DB"));
    // altra must stay alive through the next write: while it holds GRAFTMP.DB exclusively, the
    // write moves to GRAFT01.DB.
    ASSERT_NE(altra, nullptr);
    ASSERT_TRUE(ScriviTabellaPunti(v, QStringLiteral("X"), {QStringLiteral("A")}, false, lavoro.path(), t, &errore))
        << errore.toStdString();
    EXPECT_EQ(t.nome, QStringLiteral("GRAFT01.DB"));
    EXPECT_TRUE(QFileInfo::exists(cartella + QStringLiteral("GRAFT01.DB")));
    // The second write has one field, so 5 points.
    EXPECT_EQ(t.punti.size(), 5);
}

// ---- many categories: the largest and "Altri" ------------------------------

namespace {

// Categories "C1".."Cn" of one series worth `valore(k)` (k from 1), and a
// second series when asked, worth ten times as much.
DatiGrafico molte(int n, double (*valore)(int), bool dueSerie = false)
{
    QList<PuntoGrafico> punti;
    for (int k = 1; k <= n; ++k) {
        // Names are padded to three digits, C001 and on, so their text order follows k and the
        // kept categories can be checked with is_sorted.
        const QString nome = QStringLiteral("C%1").arg(k, 3, 10, QLatin1Char('0'));
        // Series Y always; Z only when dueSerie, worth ten times Y.
        punti.push_back({nome, QStringLiteral("Y"), valore(k)});
        if (dueSerie)
            punti.push_back({nome, QStringLiteral("Z"), 10 * valore(k)});
    }
    return raccogliPunti(punti);
}

// One case of many categories, named for gtest through PrintTo and the name lambda.
struct AltriCase
{
    const char *nome;
    int categorie;
    double (*valore)(int);
    bool dueSerie;
    int raccolte;            // categories summed into "Altri"
    const char *primaTenuta; // first category kept
    double altri;            // value of "Altri" in the first series
};

void PrintTo(const AltriCase &c, std::ostream *os)
{
    *os << c.nome;
}

class Altri : public ::testing::TestWithParam<AltriCase>
{ };

// categoriePrincipali keeps the categories of largest size and sums the rest into kAltri, put
// last; raccolte reports how many were summed, and 0 means the data come back unchanged.
TEST_P(Altri, theLargestKeepTheirOrderAndTheRestIsOneCategory)
{
    const AltriCase &c = GetParam();
    const DatiGrafico tutti = molte(c.categorie, c.valore, c.dueSerie);
    // Starting at -1 shows the count is written even when nothing is summed.
    int raccolte = -1;
    const DatiGrafico d = categoriePrincipali(tutti, MassimoCategorie, &raccolte);
    EXPECT_EQ(raccolte, c.raccolte);
    if (c.raccolte == 0) {
        EXPECT_EQ(d.categorie, tutti.categorie);
        EXPECT_EQ(d.valori, tutti.valori);
        return;
    }
    // When some are summed, the result has exactly MassimoCategorie categories, kAltri included.
    ASSERT_EQ(d.categorie.size(), MassimoCategorie);
    EXPECT_EQ(d.categorie.last(), kAltri);
    EXPECT_EQ(d.categorie.first(), QString::fromUtf8(c.primaTenuta));
    // The kept categories, all but the last, stay in their text order rather than by size.
    EXPECT_TRUE(std::is_sorted(d.categorie.begin(), d.categorie.end() - 1));
    ASSERT_EQ(d.serie, tutti.serie);
    // valori[0] is the first series; its last entry is the Altri value.
    EXPECT_DOUBLE_EQ(d.valori[0].back(), c.altri);
    // Nothing is lost: every series adds up as before.
    for (int s = 0; s < d.serie.size(); ++s)
        EXPECT_DOUBLE_EQ(d.totaleSerie(s), tutti.totaleSerie(s)) << s;
}

// Values 1 to n, so the largest are the last categories.
double crescente(int k)
{
    return k;
}
double alterno(int k)
{
    // Odd k is negative: 1 gives -1, 2 gives 2, 3 gives -3, so size still grows with k.
    return k % 2 ? -k : k;
} // negatives weigh by their size
double uguali(int)
{
    // All values equal, so size cannot choose and the answer's order decides.
    return 5;
}

} // namespace

// 300 categories with 281 summed leave 19 beside Altri, so Altri takes one of the MassimoCategorie
// places; one category over the cap sums C001 and C002, 1 + 2 = 3; with alternating signs C082 to
// C100 are the largest by size, and C001 to C081 add up to 40 pairs of +1 less 81, that is -41;
// with 50 equal values C001 to C019 stay and 31 × 5 are summed.
INSTANTIATE_TEST_SUITE_P(
    Cases, Altri,
    ::testing::Values(AltriCase{"asManyAsReadable", MassimoCategorie, crescente, false, 0, "", 0},
                      // 300 categories: C282..C300 kept, C001..C281 summed (281 * 282 / 2).
                      AltriCase{"threeHundred", 300, crescente, false, 281, "C282", 281.0 * 282 / 2},
                      AltriCase{"oneMoreThanReadable", MassimoCategorie + 1, crescente, true, 2, "C003", 3},
                      AltriCase{"negativesBySize", 100, alterno, false, 81, "C082", -41},
                      // Equals: the first ones in the answer's order stay.
                      AltriCase{"equalValues", 50, uguali, false, 31, "C001", 31 * 5.0}),
    [](const auto &info) { return std::string(info.param.nome); });
