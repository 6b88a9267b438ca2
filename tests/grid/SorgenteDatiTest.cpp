// The grid's sources on a real database: rows fetched as asked for, the
// handlers around opening and closing, the statements the grid rewrites
// accepted by the server with the rows in the order asked, the model's
// texts, and the in-memory table's filter and sort.

#include "grid/SorgenteDati.h"
#include "grid/ModelloGriglia.h"
#include "grid/Ricerca.h"
#include "grid/RiscritturaSql.h"

#include "db/Error.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <QBrush>
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::grid;

namespace {

class Sorgente : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        // A is the primary key and supplies the ordering and lookups the tests below check.
        exec("CREATE TABLE T (A INTEGER NOT NULL PRIMARY KEY, B VARCHAR(20), N NUMERIC(9,2), D DATE)");
        exec("CREATE TABLE U (A INTEGER, B VARCHAR(20))");
        // Fills T with A = 1..1000, B = 'riga ' || A, N = A / 4 and D = 2020-01-01 plus A days, so
        // row A = 1 holds 0.25 and 2 January 2020, and row A = 10 holds 2.50; the expectations
        // below rest on these numbers.
        exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
             "INSERT INTO T VALUES (:I, 'riga ' || :I, :I / 4.00, DATEADD(:I DAY TO DATE '2020-01-01')); I = I + 1; "
             "END END");
        // U's two rows lie outside T's range 1..1000, so a union sorted either way shows a row of
        // U first: 5000 ahead of 1000 descending, -1 first ascending.
        exec("INSERT INTO U VALUES (5000, 'unione')");
        exec("INSERT INTO U VALUES (-1, 'prima')");
        // Every test reuses this one source, bound to the fixture's attachment and transaction.
        m_query.collega(att(), tra());
    }
    void TearDown() override
    {
        // Runs before the fixture's own teardown so the query is closed while its attachment and
        // transaction still exist; some tests, such as computedColumnsHaveNoOrigin, leave it open.
        m_query.chiudiSenzaGestori();
        FbFixture::TearDown();
    }
    // Opens the statement, asks for at most quanti rows and returns the text of the first column
    // of the rows that arrived, then closes; a shorter result gives a shorter list, and an error
    // from apri reaches the caller with no close.
    QStringList primi(const QString &sql, int quanti)
    {
        m_query.setTesto(sql);
        m_query.apri();
        m_query.leggiAltre(quanti);
        QStringList v;
        // righeLette, not quanti, bounds the loop, because the result may hold fewer rows than
        // were asked for.
        for (int r = 0; r < m_query.righeLette(); ++r)
            v << db::toText(m_query.valore(r, 0));
        m_query.chiudi();
        return v;
    }
    SorgenteQuery m_query;
};

} // namespace

// Opening fetches nothing; each leggiAltre returns how many rows it added.
TEST_F(Sorgente, opensWithoutReadingAndFetchesWhatIsAsked)
{
    m_query.setTesto("SELECT * FROM T ORDER BY A");
    m_query.apri();
    EXPECT_TRUE(m_query.eAperta());
    EXPECT_EQ(m_query.righeLette(), 0);
    EXPECT_FALSE(m_query.tutteLette());
    EXPECT_EQ(m_query.leggiAltre(100), 100);
    EXPECT_EQ(m_query.righeLette(), 100);
    // Row index 99 holds A = 100, so B reads "riga 100".
    EXPECT_EQ(db::toText(m_query.valore(99, 1)), "riga 100");
    // 100 rows are already read out of 1000, so asking for 5000 brings only the remaining 900 and
    // marks the result fully read.
    EXPECT_EQ(m_query.leggiAltre(5000), 900);
    EXPECT_TRUE(m_query.tutteLette());
    EXPECT_EQ(m_query.leggiAltre(10), 0);
    EXPECT_EQ(m_query.origine(1), "T.B");
    EXPECT_EQ(m_query.nomeCampo(1), "B");
    // The lower-case "n" finds column N at index 2, so the lookup ignores case.
    EXPECT_EQ(m_query.indiceCampo("n"), 2);
    m_query.chiudi();
    EXPECT_FALSE(m_query.eAperta());
    // Closing drops the rows read.
    EXPECT_EQ(m_query.righeLette(), 0);
}

// A column computed from an expression has an empty origin but keeps its alias as its name.
TEST_F(Sorgente, computedColumnsHaveNoOrigin)
{
    m_query.setTesto("SELECT A, A * 2 AS DOPPIO FROM T");
    m_query.apri();
    EXPECT_EQ(m_query.origine(0), "T.A");
    EXPECT_EQ(m_query.origine(1), "");
    EXPECT_EQ(m_query.nomeCampo(1), "DOPPIO");
}

// Expected order: primaDellApertura runs before the statement is sent, so the text it sets (one
// column, A < 3, two rows) is what opens; dopoLApertura sees 1 column; primaDellaChiusura sees the
// source still open.
TEST_F(Sorgente, handlersRunAroundOpenAndClose)
{
    QStringList visti;
    m_query.primaDellApertura = [&](SorgenteDati &s) {
        visti << "prima";
        // The handler receives the base SorgenteDati, so it casts to reach setTesto.
        static_cast<SorgenteQuery &>(s).setTesto("SELECT A FROM T WHERE A < 3");
    };
    m_query.dopoLApertura = [&](SorgenteDati &s) { visti << QStringLiteral("dopo %1").arg(s.numeroColonne()); };
    m_query.primaDellaChiusura = [&](SorgenteDati &s) { visti << QStringLiteral("chiusura %1").arg(s.eAperta()); };
    m_query.apri();
    m_query.leggiAltre(10);
    EXPECT_EQ(m_query.righeLette(), 2);
    m_query.chiudi();
    // Closing an already closed source runs no handler, so only one "chiusura" entry is recorded.
    m_query.chiudi();
    EXPECT_EQ(visti, (QStringList{"prima", "dopo 1", "chiusura 1"}));
}

// The server refuses the unknown column: apri throws db::Error, the source stays closed and
// dopoLApertura never runs.
TEST_F(Sorgente, aRefusedStatementLeavesTheSourceClosed)
{
    bool dopo = false;
    m_query.dopoLApertura = [&](SorgenteDati &) { dopo = true; };
    m_query.setTesto("SELECT NONESISTE FROM T");
    EXPECT_THROW(m_query.apri(), db::Error);
    EXPECT_FALSE(m_query.eAperta());
    EXPECT_FALSE(dopo);
}

TEST_F(Sorgente, aFetchThatFailsClosesTheSource)
{
    m_query.setTesto("SELECT A FROM T");
    m_query.apri();
    m_query.leggiAltre(10);
    // Rolling back the transaction under the open cursor makes the next fetch fail.
    tra().rollback();
    // The failing fetch throws and also closes the source.
    EXPECT_THROW(m_query.leggiAltre(2000), db::Error);
    EXPECT_FALSE(m_query.eAperta());
}

// ---- the statements the grid writes, sent to the server ------------------------------------

struct EsecuzioneCase
{
    // Used as the test instance's name.
    const char *nome;
    // The statement as written, before the grid adds anything to it.
    const char *sql;
    // Condition pieces handed to conCondizione; an empty list adds no filter, as ordineSingolo
    // still reaches row 1000.
    QStringList condizione;
    // ORDER BY items for conOrdine: the first starts with "ORDER BY", the others with a comma; an
    // empty list keeps the statement's own order, as in condizioneESuoOrdine.
    QStringList ordine;
    // Its length is also how many rows primi fetches.
    QStringList primi; // first column of the first rows
};

class Esecuzione : public Sorgente, public ::testing::WithParamInterface<EsecuzioneCase>
{ };

TEST_P(Esecuzione, theServerTakesTheRewrittenStatement)
{
    const EsecuzioneCase &c = GetParam();
    // The condition is applied first, then the order; the rewritten text is printed when the check
    // fails.
    const QString sql = conOrdine(conCondizione(QString::fromUtf8(c.sql), c.condizione), c.ordine);
    EXPECT_EQ(primi(sql, int(c.primi.size())), c.primi) << sql.toStdString();
}

// Worked cases: in groupBy, A <= 10 gives remainder 1 for 1, 4, 7, 10 (four rows) and three rows
// each for 2 and 0, so N DESC puts R = 1 first; in condizioneESuoOrdine, '%IGA 1%' keeps rows 1,
// 10-19, 100-199 and 1000, and the own DESC order gives 1000 then 199; in data, D of A = 4 and 5
// is 5 and 6 January.
INSTANTIATE_TEST_SUITE_P(
    Cases, Esecuzione,
    ::testing::Values(
        EsecuzioneCase{"ordineSingolo", "SELECT * FROM T", {}, {"ORDER BY T.A DESC"}, {"1000", "999"}},
        EsecuzioneCase{"ordineMultiplo", "SELECT * FROM T", {}, {"ORDER BY T.D DESC", ",T.A"}, {"1000", "999"}},
        EsecuzioneCase{"sostituisceIlSuo", "SELECT * FROM T ORDER BY A", {}, {"ORDER BY T.A DESC"}, {"1000"}},
        EsecuzioneCase{"condizioneESuoOrdine",
                       "SELECT * FROM T ORDER BY A DESC",
                       {"(UPPER(T.B) LIKE '%IGA 1%')"},
                       {},
                       {"1000", "199"}},
        EsecuzioneCase{"groupBy",
                       "SELECT MOD(A, 3) AS R, COUNT(*) AS N FROM T GROUP BY MOD(A, 3)",
                       {"(T.A <= 10)"},
                       {"ORDER BY N DESC"},
                       {"1"}},
        EsecuzioneCase{"unioneOrdinata",
                       "SELECT A, B FROM T UNION ALL SELECT A, B FROM U",
                       {},
                       {"ORDER BY A DESC"},
                       {"5000", "1000"}},
        EsecuzioneCase{"unioneCercata",
                       "SELECT A, B FROM T UNION ALL SELECT A, B FROM U",
                       {"(B LIKE 'prim%')"},
                       {"ORDER BY A"},
                       {"-1"}},
        EsecuzioneCase{"unioneColSuoOrdine",
                       "SELECT A, B FROM T UNION ALL SELECT A, B FROM U ORDER BY 1",
                       {"(A >= 999)"},
                       {},
                       {"999", "1000", "5000"}},
        EsecuzioneCase{"generica",
                       "SELECT * FROM T WHERE A > 990",
                       {"(", "(T.B CONTAINING '99')", "OR(T.N CONTAINING '99')", ")"},
                       {"ORDER BY T.A"},
                       {"991", "992", "993"}},
        EsecuzioneCase{"data",
                       "SELECT * FROM T",
                       {"(T.D >= '01/05/2020')AND(T.D <= '01/06/2020')"},
                       {"ORDER BY T.A"},
                       {"4", "5"}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Sorgente, unionColumnsAreDescribedByTheFirstSelect)
{
    // Why the grid orders and searches a union by column names: the server
    // gives its columns the origin of the first SELECT, which the wrapped
    // statement no longer knows.
    m_query.setTesto("SELECT A, B FROM T UNION ALL SELECT A, B FROM U");
    m_query.apri();
    // The union's first column reports the origin of the first SELECT.
    EXPECT_EQ(m_query.origine(0), "T.A");
    m_query.chiudi();
    // Ordering the wrapped union by T.A is refused by the server, so primi throws.
    EXPECT_THROW(primi(conOrdine("SELECT A, B FROM T UNION ALL SELECT A, B FROM U", {"ORDER BY T.A"}), 1), db::Error);
}

// ---- the model --------------------------------------------------------------------------------

TEST_F(Sorgente, modelFetchesAsTheViewAsksAndFormatsCells)
{
    ModelloGriglia m;
    // The model reads from m_query; it shows columns once the source opens, and rows only after
    // fetchMore.
    m.setSorgente(&m_query);
    m_query.setTesto("SELECT A, B, N, D FROM T ORDER BY A");
    m_query.apri();
    EXPECT_EQ(m.columnCount(), 4);
    EXPECT_EQ(m.rowCount(), 0);
    ASSERT_TRUE(m.canFetchMore(QModelIndex()));
    m.fetchMore(QModelIndex());
    // One fetchMore brings 256 of the 1000 rows.
    EXPECT_EQ(m.rowCount(), 256);
    // N of A = 1 is 0.25, shown with a decimal comma and two places; row 9 (A = 10) gives "2,50".
    // Row 0's date, 2 January 2020, shows day first.
    EXPECT_EQ(m.data(m.index(0, 2)).toString(), "0,25");
    EXPECT_EQ(m.data(m.index(9, 2)).toString(), "2,50");
    EXPECT_EQ(m.data(m.index(0, 3)).toString(), "02/01/2020");
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "B");
    // "b" matches column B regardless of case.
    m.setTitolo("b", "Descrizione");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Descrizione");
    m.setColoreColonna("B", QColor(Qt::green));
    EXPECT_EQ(m.data(m.index(0, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::green));
    // A column with no colour set gives an invalid variant, not a default brush.
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m.flags(m.index(0, 0)) & Qt::ItemIsEditable);
    // fetchAll reads the remaining 744 rows.
    EXPECT_TRUE(m.fetchAll());
    EXPECT_EQ(m.rowCount(), 1000);
    // An integer (a code, a count) is no amount: no thousands point on
    // screen either; numbers stay right-aligned.
    EXPECT_EQ(m.data(m.index(999, 0)).toString(), "1000");
    EXPECT_EQ(m.data(m.index(999, 0), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_EQ(m.data(m.index(999, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft, Qt::AlignLeft);
    EXPECT_EQ(db::toText(m_query.valore(999, 0)), "1000");
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    m_query.chiudi();
    // Closing the source empties the model of rows and columns.
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 0);
}

// After the rollback the second fetch fails: fetchFailed fires once, canFetchMore turns false, and
// a further fetchMore reports nothing new.
TEST_F(Sorgente, modelReportsAFailedFetchOnce)
{
    ModelloGriglia m;
    m.setSorgente(&m_query);
    QStringList errori;
    QObject::connect(&m, &ModelloGriglia::fetchFailed, [&](const QString &e) { errori << e; });
    m_query.setTesto("SELECT A FROM T");
    m_query.apri();
    m.fetchMore(QModelIndex());
    tra().rollback();
    m.setBatchSize(5000);
    m.fetchMore(QModelIndex());
    EXPECT_EQ(errori.size(), 1);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
    m.fetchMore(QModelIndex());
    EXPECT_EQ(errori.size(), 1);
}

struct ColoreCase
{
    // The integer form the colour is stored in.
    int valore;
    // The expected colour; invalid for 0.
    QColor colore;
};

class Colori : public ::testing::TestWithParam<ColoreCase>
{ };

// The low byte is red and the high byte blue: 0x0000FF gives red 255, 0xFF0000 blue 255, and (180
// << 16) | (180 << 8) | 243 gives red 243 with green and blue 180.
TEST_P(Colori, redInTheLowByte)
{
    EXPECT_EQ(coloreDa(GetParam().valore), GetParam().colore);
    // 0 maps to an invalid colour, so the way back is checked only for valid ones.
    if (GetParam().colore.isValid()) {
        EXPECT_EQ(valoreColore(GetParam().colore), GetParam().valore);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Colori,
                         ::testing::Values(ColoreCase{0, QColor()}, ColoreCase{0x0000FF, QColor(255, 0, 0)},
                                           ColoreCase{0x00FFFF, QColor(255, 255, 0)},
                                           ColoreCase{(180 << 16) | (180 << 8) | 243, QColor(243, 180, 180)},
                                           ColoreCase{0xFF0000, QColor(0, 0, 255)}));

// ---- in-memory table -----------------------------------------------------------------------------

TEST(TabellaMemoria, filtersAndSortsOnFieldNames)
{
    TabellaMemoria t;
    db::Column nome;
    nome.name = QStringLiteral("NOME");
    nome.typeCode = db::TypeVarchar;
    // One VARCHAR column, NOME.
    t.setColonne({nome});
    for (const char *n : {"rossi", "Bianchi", "verdi", "Rosa"})
        t.aggiungiRiga({db::Value(QString::fromLatin1(n))});
    // The appended rows become readable only once the table is opened: four here.
    t.apri();
    EXPECT_EQ(t.righeLette(), 4);
    // Field name "nome" matches NOME; false gives ascending order, and the order ignores case, so
    // "Rosa" comes before "rossi" and "Bianchi" first.
    t.ordina({"nome"}, false);
    QStringList v;
    for (int i = 0; i < t.righeLette(); ++i)
        v << db::toText(t.valore(i, 0));
    EXPECT_EQ(v, (QStringList{"Bianchi", "Rosa", "rossi", "verdi"}));
    // With these arguments "rossi" and "Rosa" both pass the "ro" prefix, so the match ignores case
    // here.
    t.setFiltro(
        [](const std::vector<db::FieldValue> &r) { return accettaValore(db::toText(r[0]), "ro", true, IniziaCon); });
    // The filter takes effect only once switched on: two rows.
    t.setFiltroAttivo(true);
    EXPECT_EQ(t.righeLette(), 2);
    // Descending within the filtered rows puts "rossi" ahead of "Rosa".
    t.ordina({"NOME"}, true);
    EXPECT_EQ(db::toText(t.valore(0, 0)), "rossi");
    // Switching the filter off brings back all four rows, so filtering hides rows without removing
    // them.
    t.setFiltroAttivo(false);
    EXPECT_EQ(t.righeLette(), 4);
}
