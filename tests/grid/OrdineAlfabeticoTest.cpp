// Titles as a person reads them: the grid's title sort where the server
// sorts (through its case- and accent-blind collation, whatever the
// column's character set) and where the rows are held here (the same rule,
// core::confrontaValori); and what the owner hears when a search finds
// nothing.

#include "grid/ArchivioAspetto.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "grid/StatoOrdinamento.h"
#include "grid/ui/TQmtGrid.h"
#include "grid/ui/TRQmtGridForm.h"

#include "core/OrdineAlfabetico.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/FbFixture.h"
#include "support/ModalDialogs.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vardof;
using namespace vardof::grid;

namespace {

// In the answer's order, and as a reader expects them.
const QStringList kTitoli = {QStringLiteral("Zone d'Italia"),    QStringLiteral("abc minuscolo"),
                             QString::fromUtf8("Àrticoli vari"), QStringLiteral("Bilancio"),
                             QString::fromUtf8("école"),         QStringLiteral("ZANZARE"),
                             QStringLiteral("Elenco"),           QStringLiteral("arance")};
// The same eight titles from kTitoli in the order core::confrontaTesti and the server collation
// should give, ignoring case and accents, so "Àrticoli vari" falls between "arance" and
// "Bilancio".
const QStringList kInOrdine = {QStringLiteral("abc minuscolo"),    QStringLiteral("arance"),
                               QString::fromUtf8("Àrticoli vari"), QStringLiteral("Bilancio"),
                               QString::fromUtf8("école"),         QStringLiteral("Elenco"),
                               QStringLiteral("ZANZARE"),          QStringLiteral("Zone d'Italia")};

// Takes its argument by value, so the constant passed in stays unchanged; used for the descending
// check after a second click on the same title.
QStringList reversed(QStringList l)
{
    std::reverse(l.begin(), l.end());
    return l;
}

// Reads column c of every row as text, the way the grid's model shows it, for comparison against
// the expected title lists.
QStringList colonna(const TQmtGrid &g, int c)
{
    ModelloGriglia *m = g.modello();
    // The expected lists hold all eight titles, so every row is fetched before rowCount is read.
    m->fetchAll();
    // Values are trimmed because a CHAR(40) column pads each title with spaces up to 40
    // characters.
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, c)).toString().trimmed();
    return out;
}

// One column type to test; nome names the test instance and tipo is inserted into the CREATE
// TABLE.
struct ColonnaCase
{
    const char *nome;
    const char *tipo; // of the TITOLO column
};

// Makes gtest print only the case name instead of raw bytes when a parameterised test fails.
void PrintTo(const ColonnaCase &c, std::ostream *os)
{
    *os << c.nome;
}

// The grid keeps its layouts in the database it reads.
class ConAspetti : public test::FbFixture
{
protected:
    // The layout tables are created only after the base SetUp, since they are written through its
    // attachment att().
    void SetUp() override
    {
        FbFixture::SetUp();
        CreaTabelleAspetto(att());
    }
    // Held for the whole test so the texts shown to the user can be read back through messages().
    platform::ScopedServices m_servizi;
};

class OrdineSulServer : public ConAspetti, public ::testing::WithParamInterface<ColonnaCase>
{ };
class RicercaVuota : public ConAspetti
{ };

} // namespace

// core::confrontaTesti is checked on its own, without a grid or database.
TEST(OrdineAlfabetico, textsAsAnItalianReaderOrdersThem)
{
    QStringList l = kTitoli;
    // A stable sort keeps equal-comparing titles in input order, so the result depends only on the
    // comparison.
    std::stable_sort(l.begin(), l.end(),
                     [](const QString &a, const QString &b) { return core::confrontaTesti(a, b) < 0; });
    EXPECT_EQ(l, kInOrdine);
    // Case and accents alone make no difference, as on the server.
    EXPECT_EQ(core::confrontaTesti(QStringLiteral("ARTICOLI"), QString::fromUtf8("àrticoli")), 0);
    // NULL first, numbers by value, dates by time.
    EXPECT_LT(core::confrontaValori(std::nullopt, db::Value(QStringLiteral("a"))), 0);
    // 9 comes before 10 by value, though the text "9" would sort after "10".
    EXPECT_LT(core::confrontaValori(db::Value(qint64(9)), db::Value(qint64(10))), 0);
    // Decimals, integers and doubles are compared with each other by value.
    EXPECT_LT(core::confrontaValori(db::Value(core::Decimal{950, 2}), db::Value(qint64(10))), 0);
    EXPECT_GT(core::confrontaValori(db::Value(core::Decimal{1005, 2}), db::Value(2.5)), 0);
    // A date in an earlier year sorts first even though its month is later.
    EXPECT_LT(core::confrontaValori(db::Value(QDate(2024, 2, 1)), db::Value(QDate(2024, 1, 31).addYears(1))), 0);
}

TEST_P(OrdineSulServer, aTitleDoubleClickSortsAsAPersonReads)
{
    // The TITOLO type comes from the parameter, so the same SQL sort is tried on each character
    // set.
    exec(QStringLiteral("CREATE TABLE TITOLI (CODICE INTEGER NOT NULL PRIMARY KEY, TITOLO %1)")
             .arg(QLatin1String(GetParam().tipo)));
    // Single quotes are doubled for the SQL literal, so "Zone d'Italia" is stored intact.
    for (int i = 0; i < kTitoli.size(); ++i)
        exec(QStringLiteral("INSERT INTO TITOLI VALUES (%1, '%2')")
                 .arg(i)
                 .arg(QString(kTitoli.at(i)).replace(QLatin1Char('\''), QStringLiteral("''"))));
    SorgenteQuery s;
    s.collega(att(), tra());
    s.setTesto(QStringLiteral("SELECT CODICE, TITOLO FROM TITOLI"));
    TQmtGrid g;
    g.TabellaPiccola = true;
    g.SQLIniziale = s.SQL();
    g.SetSorgenteDati(&s);
    g.show();
    s.apri();
    // Before any sort the rows come back in insertion order, which is the order of kTitoli.
    ASSERT_EQ(colonna(g, 1), kTitoli);

    // The first click on a column sorts it ascending and the second on the same column reverses
    // it.
    g.ordinaPerTitolo(1, false);
    // The ORDER BY must use the case- and accent-blind expression for the table-qualified column
    // and its length of 40, not the bare column.
    EXPECT_TRUE(s.testo().endsWith(QStringLiteral("ORDER BY ") + espressioneAlfabetica("TITOLI.TITOLO", 40)))
        << s.testo().toStdString();
    EXPECT_EQ(colonna(g, 1), kInOrdine);
    g.ordinaPerTitolo(1, false);
    EXPECT_EQ(colonna(g, 1), reversed(kInOrdine));
    // Numbers keep their order by value.
    g.ordinaPerTitolo(0, false);
    EXPECT_TRUE(s.testo().endsWith(QStringLiteral("ORDER BY TITOLI.CODICE"))) << s.testo().toStdString();
    // Sorting must not show the user any message, such as an SQL error for one of the character
    // sets.
    EXPECT_TRUE(m_servizi.messages().texts().isEmpty()) << m_servizi.messages().texts().join('\n').toStdString();
    s.chiudi();
}

// Each ColonnaCase becomes one instance, named after its nome field.
INSTANTIATE_TEST_SUITE_P(Cases, OrdineSulServer,
                         ::testing::Values(ColonnaCase{"noCharacterSet", "VARCHAR(40)"},
                                           ColonnaCase{"fixedLength", "CHAR(40)"},
                                           ColonnaCase{"utf8", "VARCHAR(40) CHARACTER SET UTF8"},
                                           ColonnaCase{"win1252", "VARCHAR(40) CHARACTER SET WIN1252"},
                                           ColonnaCase{"iso8859_1", "VARCHAR(40) CHARACTER SET ISO8859_1"}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST(OrdineInMemoria, aTitleDoubleClickSortsAsTheServerDoes)
{
    platform::ScopedServices servizi;
    TabellaMemoria t;
    db::Column c;
    c.name = QStringLiteral("TITOLO");
    c.typeCode = db::TypeVarchar;
    c.length = 40;
    t.setColonne({c});
    for (const QString &titolo : kTitoli)
        t.aggiungiRiga({db::Value(titolo)});
    TQmtGrid g;
    g.SetSorgenteDati(&t);
    g.show();
    t.apri();
    // Column 0 is the only column here, TITOLO.
    g.ordinaPerTitolo(0, false);
    EXPECT_EQ(colonna(g, 0), kInOrdine);
    g.ordinaPerTitolo(0, false);
    EXPECT_EQ(colonna(g, 0), reversed(kInOrdine));
}

// The owner's fields follow the current row: a search that finds nothing
// leaves no row current, and the owner is told so (row -1) rather than
// keeping the record that was current before.
TEST_F(RicercaVuota, aSearchThatFindsNothingTellsTheOwnerThereIsNoRow)
{
    exec(QStringLiteral("CREATE TABLE TITOLI (CODICE INTEGER NOT NULL PRIMARY KEY, TITOLO VARCHAR(40))"));
    exec(QStringLiteral("INSERT INTO TITOLI VALUES (1, 'Bilancio')"));
    exec(QStringLiteral("INSERT INTO TITOLI VALUES (2, 'Elenco')"));
    SorgenteQuery s;
    s.collega(att(), tra());
    s.setTesto(QStringLiteral("SELECT CODICE, TITOLO FROM TITOLI"));
    TQmtGrid g;
    g.TabellaPiccola = true;
    g.SQLIniziale = s.SQL();
    g.SetSorgenteDati(&s);
    g.show();
    s.apri();
    // Row 1 ("Elenco") is made current before the search so there is a previous record the owner
    // could wrongly keep.
    g.setCurrentIndex(g.modello()->index(1, 1));
    std::vector<int> righe;
    // Connected after the row is set, so only the changes caused by the search are recorded.
    QObject::connect(&g, &TQmtGrid::rigaCorrenteCambiata, [&](int r) { righe.push_back(r); });
    // Registered before CercaSuCampoCorrente opens the search dialog; it types "zzz", which
    // neither title contains, and confirms.
    test::whenShown<TRQmtGridForm>([](TRQmtGridForm *d) {
        QTest::keyClicks(d->EditStringa, "zzz");
        QTest::keyClick(d->EditStringa, Qt::Key_Return);
    });
    g.CercaSuCampoCorrente();
    EXPECT_EQ(g.modello()->rowCount(), 0);
    ASSERT_FALSE(righe.empty());
    // The last change reported must be -1, and not just the first, since the search may report
    // several changes.
    EXPECT_EQ(righe.back(), -1);
    EXPECT_EQ(g.rigaCorrente(), -1);
    s.chiudi();
}
