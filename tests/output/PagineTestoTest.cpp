/*
 * Tests the plain-text print built as pages in local tables. The pure helpers come first:
 * alternative table names, memo wrapping, line counts, column widths and rows. Next come the rule
 * for finding a free table and the page builder itself, each run against scripted local tables.
 * Those tests put the scripted tables in place with setLocalTables and put the previous provider
 * back at the end. The PagineRisposta cases turn real answers from the shared archive into SQLite
 * tables in a temporary working folder and check paging, totals, memos and edge values. The last
 * tests check the SQLite tables' exclusive opening.
 */
#include "OutputDb.h"

#include "output/PagineTesto.h"
#include "platform/HostPaths.h"
#include "platform/LocalTable.h"
#include "platform/RunFeedback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vardof::test {
namespace {

using output::StatoTabella;

// ---- names and wrapping -----------------------------------------------------

TEST(PagineTesto, alternativeNames)
{
    // A name ending in TT takes 01 in place of TT, and a numbered name goes up by one, growing
    // past two digits (RIGHE99 gives RIGHE100). Lower-case input comes back upper-case.
    const std::pair<const char *, const char *> casi[] = {
        {"TESTATT.DB", "TESTA01.DB"}, {"RIGHET.DB", "RIGHE01.DB"},  {"TESTA01.DB", "TESTA02.DB"},
        {"TESTA09.DB", "TESTA10.DB"}, {"testatt.db", "TESTA01.DB"}, {"RIGHE99.DB", "RIGHE100.DB"},
    };
    // The input name is streamed with the check, so a failure shows which case broke.
    for (const auto &[nome, atteso] : casi)
        EXPECT_EQ(output::ProssimoNomeAlternativo(QString::fromLatin1(nome)), QString::fromLatin1(atteso)) << nome;
}

// One wrapping case: a memo text, the line width, and the pieces expected in order.
struct CasoMemo
{
    const char *testo;
    int larghezza;
    std::vector<const char *> pezzi;
};

class PezziMemo : public ::testing::TestWithParam<CasoMemo>
{ };

TEST_P(PezziMemo, pieces)
{
    QStringList attesi;
    for (const char *p : GetParam().pezzi)
        attesi << QString::fromUtf8(p);
    EXPECT_EQ(output::pezziMemo(QString::fromUtf8(GetParam().testo), GetParam().larghezza), attesi);
}

// Words stay whole while they fit: "uno due" is 7 of 10, and adding " tre" would make 11. A word
// longer than the width is cut into width-sized pieces. CRLF and a bare LF both end a piece. Empty
// text gives no pieces. "ab cd" is exactly 5, so it stays one piece.
INSTANTIATE_TEST_SUITE_P(
    Casi, PezziMemo,
    ::testing::Values(CasoMemo{"uno due tre quattro cinque", 10, {"uno due", "tre", "quattro", "cinque"}},
                      CasoMemo{"abcdefghijklmno", 5, {"abcde", "fghij", "klmno"}},
                      CasoMemo{"riga uno\r\nriga due", 20, {"riga uno", "riga due"}},
                      // A blank line is a line of the print too.
                      CasoMemo{"a\r\n\r\nb", 10, {"a", "", "b"}}, CasoMemo{"a\nb", 10, {"a", "b"}},
                      CasoMemo{"", 10, {}}, CasoMemo{"ab cd", 5, {"ab cd"}}));

TEST(PagineTesto, maximumNumberOfRows)
{
    const QString memo = QStringLiteral("uno due tre quattro cinque");
    // No memos give zero lines. The memo alone at width 10 gives the 4 pieces seen in PezziMemo.
    EXPECT_EQ(output::DeterminaNumeroMassimoRighe({}), 0);
    EXPECT_EQ(output::DeterminaNumeroMassimoRighe({{memo, 10}}), 4);
    // The blank line is a line of the record too: counting only the pieces
    // with text would leave the last one off the page.
    EXPECT_EQ(output::DeterminaNumeroMassimoRighe({{memo, 10}, {QStringLiteral("a\r\n\r\nb\r\nc\r\nd\r\ne"), 10}}), 6);
    // A null memo adds no line.
    EXPECT_EQ(output::DeterminaNumeroMassimoRighe({{QString(), 10}}), 0);
}

TEST(PagineTesto, columnWidths)
{
    // An integer column with no length and a VARCHAR(5), which are the source types that the two
    // exported fields point at by index.
    db::Column intero;
    intero.typeCode = db::TypeInteger;
    db::Column testo;
    testo.typeCode = db::TypeVarchar;
    testo.length = 5;
    const std::vector<db::Column> colonne{intero, testo};
    // The label's length wins over a narrower display width.
    const std::vector<output::CampoEsportato> campi{{0, QStringLiteral("N"), QStringLiteral("Numero d'ordine"), 4, 0},
                                                    {1, QStringLiteral("T"), {}, 0, 0}};
    // N's label "Numero d'ordine" is 15 characters, which beats its display width of 4, so the
    // column is 15 wide. T has width 0 and takes the VARCHAR length 5. The header still shows the
    // names, padded to those widths between bars.
    const output::ColonneStampa c = output::colonneStampa(campi, colonne);
    EXPECT_EQ(c.larghezze, (std::vector<int>{15, 5}));
    EXPECT_EQ(c.intestazione, QStringLiteral("|N              |T    |"));
    // One-record view: the value column takes the window's width, within 45..100.
    EXPECT_EQ(output::colonneStampa(campi, colonne, 30).larghezze, (std::vector<int>{15, 45}));
    EXPECT_EQ(output::colonneStampa(campi, colonne, 70).larghezze, (std::vector<int>{15, 70}));
    EXPECT_EQ(output::colonneStampa(campi, colonne, 300).larghezze, (std::vector<int>{15, 100}));
}

TEST(PagineTesto, columnsRow)
{
    // Values are padded ("ab" to 3) or cut ("cdef" to "cd") to their widths. Missing values become
    // blanks of the column's width.
    EXPECT_EQ(output::rigaColonne({QStringLiteral("ab"), QStringLiteral("cdef")}, {3, 2}), QStringLiteral("|ab |cd|"));
    EXPECT_EQ(output::rigaColonne({}, {2}), QStringLiteral("|  |"));
}

// ---- the free-table rule -------------------------------------------------------

struct CasoLibera
{
    // The case's name, which also names the generated test.
    const char *nome;
    std::vector<const char *> esistenti; // free tables in the folder
    std::vector<const char *> occupate;  // tables someone else holds
    // The state expected from VerificaTabellaLibera.
    StatoTabella stato;
    // The name held in the variable after the call, which may be moved to an alternative.
    const char *nomeFinale;
    // Whether the call hands back a table opened for use.
    bool aperta;
};

class TabellaLibera : public ::testing::TestWithParam<CasoLibera>
{ };

TEST_P(TabellaLibera, rule)
{
    const CasoLibera &c = GetParam();
    auto tabelle = std::make_shared<platform::ScriptedLocalTables>();
    auto precedente = platform::setLocalTables(tabelle);
    for (const char *n : c.esistenti)
        tabelle->create(QStringLiteral("/lav/") + QString::fromLatin1(n), {});
    for (const char *n : c.occupate)
        tabelle->setHeldElsewhere(QStringLiteral("/lav/") + QString::fromLatin1(n));
    // Every case starts from TESTATT.DB, so the rule alone decides which alternative is chosen.
    QString nome = QStringLiteral("TESTATT.DB");
    std::unique_ptr<platform::ILocalTable> aperta;
    EXPECT_EQ(output::VerificaTabellaLibera(QStringLiteral("/lav"), nome, aperta), c.stato);
    EXPECT_EQ(nome, QString::fromLatin1(c.nomeFinale));
    EXPECT_EQ(aperta != nullptr, c.aperta);
    // The opened table is released before the scripted tables stop being the installed provider.
    aperta.reset();
    platform::setLocalTables(precedente);
}

// A free TESTATT.DB is opened as it is. A held one moves the name to TESTA01.DB, which is opened
// only if it exists free. With both held the name goes on to TESTA02.DB and nothing is opened.
INSTANTIATE_TEST_SUITE_P(
    Casi, TabellaLibera,
    ::testing::Values(
        CasoLibera{"nonEsiste", {}, {}, StatoTabella::NonEsiste, "TESTATT.DB", false},
        CasoLibera{"libera", {"TESTATT.DB"}, {}, StatoTabella::EsisteLibera, "TESTATT.DB", true},
        CasoLibera{"occupataNomeNuovo", {}, {"TESTATT.DB"}, StatoTabella::EsisteOccupata, "TESTA01.DB", false},
        CasoLibera{"occupataAlternativaLibera",
                   {"TESTA01.DB"},
                   {"TESTATT.DB"},
                   StatoTabella::EsisteOccupata,
                   "TESTA01.DB",
                   true},
        CasoLibera{"dueOccupate", {}, {"TESTATT.DB", "TESTA01.DB"}, StatoTabella::EsisteOccupata, "TESTA02.DB", false}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- pages ---------------------------------------------------------------------

QStringList righeDellaPagina(const QList<QVariantList> &righe, int pagina)
{
    // Column 0 is the page number and column 3 the line's text. The order of the rows given is
    // kept, so callers sort by page and line first.
    QStringList out;
    for (const QVariantList &r : righe)
        if (r.value(0).toInt() == pagina)
            out << r.value(3).toString();
    return out;
}

TEST(PagineTesto, twoRowsOnePageWithFillerAndNumber)
{
    auto tabelle = std::make_shared<platform::ScriptedLocalTables>();
    auto precedente = platform::setLocalTables(tabelle);
    {
        const QString h3 = QStringLiteral("|A  |B |");
        const QString h4(h3.size(), QLatin1Char('-'));
        // Five header lines, page numbering on, 50 lines per page. The third line is empty and the
        // fourth is the column header, with the dash line under it.
        output::GeneratorePagine g({QStringLiteral("Titolo"), QStringLiteral("Note"), QString(), h3, h4}, true,
                                   QStringLiteral("D01"), QStringLiteral("/lav/"), 50);
        ASSERT_TRUE(g.Prepara()) << g.errore().toStdString();
        g.AggiungiRiga(QStringLiteral("|x  |1 |"));
        g.AggiungiRiga(QStringLiteral("|y  |2 |"));
        g.TerminaUltimaPagina();
        const auto righe = g.tabellaRighe()->rows({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")});
        ASSERT_EQ(righe.size(), 50);
        QStringList attese = {QStringLiteral("Titolo"),   QStringLiteral("Note"),    QString(), h3, h4,
                              QStringLiteral("|x  |1 |"), QStringLiteral("|y  |2 |")};
        // 5 header lines, 2 data lines, 41 fillers, the dash line and the foot make exactly 50.
        // The fillers are blank cells in the header's layout.
        for (int i = 0; i < 41; ++i)
            attese << QStringLiteral("|   |  |");
        attese << h4 << QStringLiteral("Pagina N° 1");
        EXPECT_EQ(righeDellaPagina(righe, 1), attese);
        // NumeroRiga runs 1..50 without a gap over the whole table.
        for (int i = 0; i < righe.size(); ++i)
            EXPECT_EQ(righe[i].value(1).toDouble(), double(i + 1));
        // One page makes one header record.
        EXPECT_EQ(g.tabellaTestate()->rows().size(), 1);
    }
    platform::setLocalTables(precedente);
}

TEST(PagineTesto, fullPageWithoutNumbering)
{
    auto tabelle = std::make_shared<platform::ScriptedLocalTables>();
    auto precedente = platform::setLocalTables(tabelle);
    {
        // Numbering is off and a page has 10 lines, so there is no dash line or foot at the end of
        // a page.
        output::GeneratorePagine g(
            {QStringLiteral("T"), QString(), QString(), QStringLiteral("|H|"), QStringLiteral("---")}, false,
            QStringLiteral("D01"), QStringLiteral("/lav/"), 10);
        ASSERT_TRUE(g.Prepara());
        for (int i = 0; i < 6; ++i)
            g.AggiungiRiga(QStringLiteral("|%1|").arg(i));
        g.TerminaUltimaPagina();
        const auto righe = g.tabellaRighe()->rows({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")});
        // 5 header lines + 5 data lines fill page 1; page 2 repeats the header.
        EXPECT_EQ(righeDellaPagina(righe, 1).size(), 10);
        // The sixth data line, "|5|", opens page 2 right after the repeated header. The fillers
        // are blanks as wide as "|H|".
        EXPECT_EQ(righeDellaPagina(righe, 2).mid(5, 2), (QStringList{QStringLiteral("|5|"), QStringLiteral("| |")}));
        EXPECT_EQ(righeDellaPagina(righe, 2).size(), 10);
        EXPECT_EQ(g.paginaCorrente(), 2);
    }
    platform::setLocalTables(precedente);
}

// The answer as pages in SQLite tables of a real working folder: 107 rows
// at 43 a page give two full pages and a half one, with a totals line.
class PagineRisposta : public OutputDb
{
protected:
    // `n` rows: N and V = N * 1000,5, totalled with two decimals.
    // The answer as pages of 50 lines in the working folder.
    std::unique_ptr<output::GeneratorePagine> pagine(const output::RispostaDaEsportare &r, output::OpzioniPagine o)
    {
        // Every answer here is paged at 50 lines, whatever the options passed in say.
        o.righePerPagina = 50;
        platform::RecordingFeedback fb;
        QString errore;
        auto g =
            output::GeneraPagineRisposta(r, o, QStringLiteral("D01"), m_out.path() + QLatin1Char('/'), fb, &errore);
        // EXPECT rather than ASSERT, since this helper returns a value. Callers assert on the
        // pointer themselves.
        EXPECT_TRUE(g) << errore.toStdString();
        return g;
    }

    output::RispostaDaEsportare numerate(int n)
    {
        output::RispostaDaEsportare r;
        // The recursive query counts 1..n from the one-row RDB$DATABASE; V is N times 1000.5.
        r.sql = QStringList{
            QStringLiteral("WITH RECURSIVE R (N) AS (SELECT 1 FROM RDB$DATABASE UNION ALL "
                           "SELECT N + 1 FROM R WHERE N < %1)")
                .arg(n),
            QStringLiteral("SELECT CAST(N AS INTEGER) AS N, CAST(N * 1000.5 AS DOUBLE PRECISION) AS V FROM R")};
        r.transazione = &tra();
        // N is 4 wide and not totalled. V is 12 wide and totalled with two decimals and thousands
        // points.
        r.campi = {{0, QStringLiteral("N"), {}, 4, 0}, {1, QStringLiteral("V"), {}, 12, 11}};
        return r;
    }
};

// At 50 lines a page, 5 header lines, the dash line and the foot leave 43 records a page. Page 1
// holds 1..43, page 2 holds 44..86, and page 3 holds 87..107. The total is 1000.5 × (107 × 108 /
// 2) = 1000.5 × 5778 = 5,780,889.00.
TEST_F(PagineRisposta, twoPagesAndAHalfWithTotalsAndNumbers)
{
    const output::RispostaDaEsportare r = numerate(107);
    output::OpzioniPagine o;
    o.titolo = QStringLiteral("Elenco");
    o.righePerPagina = 50;
    platform::RecordingFeedback fb;
    QString errore;
    const QString lavoro = m_out.path() + QLatin1Char('/');
    {
        // The first print finds no TESTATT.DB. The block closes this builder before the second
        // print.
        auto g = output::GeneraPagineRisposta(r, o, QStringLiteral("D01"), lavoro, fb, &errore);
        ASSERT_TRUE(g) << errore.toStdString();
        EXPECT_EQ(g->statoTestate(), StatoTabella::NonEsiste);
    }
    // The standard tables stay for the printer, in their folders.
    const QString righetPath = lavoro + QStringLiteral("STAMPE/TEXT/RIGHET/RIGHET.DB");
    ASSERT_TRUE(QFileInfo::exists(righetPath));
    // A second print finds them free and starts them afresh.
    auto g = output::GeneraPagineRisposta(r, o, QStringLiteral("D01"), lavoro, fb, &errore);
    ASSERT_TRUE(g) << errore.toStdString();
    EXPECT_EQ(g->statoTestate(), StatoTabella::EsisteLibera);
    const auto righe = g->tabellaRighe()->rows({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")});
    const QString h3 = QStringLiteral("|N   |V           |");
    const QString h4(h3.size(), QLatin1Char('-'));
    const QStringList p1 = righeDellaPagina(righe, 1);
    const QStringList p3 = righeDellaPagina(righe, 3);
    ASSERT_EQ(p1.size(), 50);
    ASSERT_EQ(righeDellaPagina(righe, 2).size(), 50);
    ASSERT_EQ(p3.size(), 50);
    EXPECT_EQ(p1.mid(0, 7),
              (QStringList{QStringLiteral("Elenco"), QString(), QString(), h3, h4,
                           QStringLiteral("|1   |    1.000,50|"), QStringLiteral("|2   |    2.001,00|")}));
    // Index 47 is the 43rd record, after the 5 header lines, so it is the last one on page 1.
    EXPECT_EQ(p1.at(47), QStringLiteral("|43  |   43.021,50|"));
    EXPECT_EQ(p1.mid(48), (QStringList{h4, QStringLiteral("Pagina N° 1")}));
    EXPECT_EQ(righeDellaPagina(righe, 2).at(5), QStringLiteral("|44  |   44.022,00|"));
    // Page 3: 21 records, the dash line and the totals, fillers, the foot.
    EXPECT_EQ(p3.at(5), QStringLiteral("|87  |   87.043,50|"));
    EXPECT_EQ(p3.at(25), QStringLiteral("|107 |  107.053,50|"));
    EXPECT_EQ(p3.at(26), h4);
    EXPECT_EQ(p3.at(27), QStringLiteral("|    |5.780.889,00|"));
    EXPECT_EQ(p3.at(28), QStringLiteral("|    |            |"));
    EXPECT_EQ(p3.at(47), QStringLiteral("|    |            |"));
    EXPECT_EQ(p3.mid(48), (QStringList{h4, QStringLiteral("Pagina N° 3")}));
    // Three pages make three header records.
    EXPECT_EQ(g->tabellaTestate()->rows().size(), 3);
}

// The totals line stays under its dash line: when only the dash would fit
// at the foot of a page, both go to the next one.
TEST_F(PagineRisposta, totalsNeverAloneOnTheNewPage)
{
    // With 43 record lines a page, 41 records plus the dash line and the totals fit page 1. At 42
    // or 43 the totals would not fit there, so both go to page 2. 85 records fill page 1 (43), and
    // the 42 on page 2 push the totals to page 3.
    const struct
    {
        int record;
        int paginaTotali;
    } casi[] = {{41, 1}, {42, 2}, {43, 2}, {85, 3}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.record);
        const auto g = pagine(numerate(c.record), {});
        ASSERT_TRUE(g);
        const auto righe = g->tabellaRighe()->rows({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")});
        const QString h4(QStringLiteral("|N   |V           |").size(), QLatin1Char('-'));
        const QStringList pagina = righeDellaPagina(righe, c.paginaTotali);
        ASSERT_EQ(pagina.size(), 50);
        // The totals line has a blank first cell and ends with a digit before the closing bar.
        const qsizetype totale = pagina.indexOf(QRegularExpression(QStringLiteral("^\\|    \\|.*[0-9]\\|$")));
        // The index is past the 5 header lines, so the match is not a header line.
        ASSERT_GT(totale, 5) << pagina.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(pagina.at(totale - 1), h4);
        EXPECT_EQ(g->tabellaTestate()->rows().size(), c.paginaTotali);
        // Every record is on some page, once.
        int record = 0;
        for (int p = 1; p <= c.paginaTotali; ++p)
            for (const QString &l : righeDellaPagina(righe, p))
                record += l.contains(QRegularExpression(QStringLiteral("^\\|[0-9]+ *\\|"))) ? 1 : 0;
        EXPECT_EQ(record, c.record);
    }
}

TEST_F(PagineRisposta, aTableHeldByOthersMovesToTheAlternativeName)
{
    const QString lavoro = m_out.path() + QLatin1Char('/');
    const QString cartella = lavoro + QStringLiteral("STAMPE/TEXT/TESTATT");
    QDir().mkpath(cartella);
    // Real SQLite tables, not scripted ones, so the lock held on the file is a real one.
    platform::SqliteLocalTables sqlite;
    // Another copy of the system holds TESTATT.DB (its own connection).
    auto altra = sqlite.create(cartella + QStringLiteral("/TESTATT.DB"),
                               {{{QStringLiteral("NumeroPagina"), platform::LocalField::SmallInt, 0}}, {}});
    ASSERT_TRUE(altra);
    ASSERT_TRUE(altra->append({QVariant(7)}));
    auto r = risposta(QStringLiteral("ID, NOME"));
    platform::RecordingFeedback fb;
    QString errore;
    {
        // Default options, answering ID and NOME from PROVA.
        auto g = output::GeneraPagineRisposta(r, {}, QStringLiteral("D01"), lavoro, fb, &errore);
        ASSERT_TRUE(g) << errore.toStdString();
        EXPECT_EQ(g->statoTestate(), StatoTabella::EsisteOccupata);
        EXPECT_TRUE(g->percorsoTestate().endsWith(QLatin1String("TESTA01.DB")));
        EXPECT_TRUE(QFileInfo::exists(cartella + QStringLiteral("/TESTA01.DB")));
    }
    // The alternative goes with the builder; the held table is untouched.
    EXPECT_FALSE(QFileInfo::exists(cartella + QStringLiteral("/TESTA01.DB")));
    EXPECT_EQ(altra->rows().size(), 1);
}

// Memos wrapped over as many lines as they need, a blank line included, so
// that the last piece is printed too.
TEST_F(PagineRisposta, memoOnSeveralLines)
{
    output::RispostaDaEsportare r;
    // ID 1 gets the five-word text and ID 2 gets "a", two CRLFs and "b", both cast to a text blob.
    r.sql = QStringList{
        QStringLiteral("SELECT ID, CAST(IIF(ID = 1, 'uno due tre quattro cinque', "
                       "'a' || ASCII_CHAR(13) || ASCII_CHAR(10) || ASCII_CHAR(13) || ASCII_CHAR(10) || 'b') "
                       "AS BLOB SUB_TYPE 1) AS M FROM PROVA WHERE ID < 3 ORDER BY ID")};
    r.transazione = &tra();
    // M is 10 wide, so the first memo wraps as in PezziMemo.
    r.campi = {{0, QStringLiteral("ID"), {}, 2, 0}, {1, QStringLiteral("M"), {}, 10, 0}};
    const struct
    {
        bool memoEstesi;
        QStringList righe;
    } casi[] = {
        {true,
         {QStringLiteral("|1 |uno due   |"), QStringLiteral("|  |tre       |"), QStringLiteral("|  |quattro   |"),
          QStringLiteral("|  |cinque    |"), QStringLiteral("|2 |a         |"), QStringLiteral("|  |          |"),
          QStringLiteral("|  |b         |")}},
        // Without the option a memo is one line, its breaks made blanks.
        {false, {QStringLiteral("|1 |uno due tr|"), QStringLiteral("|2 |a    b    |")}},
    };
    for (const auto &c : casi) {
        output::OpzioniPagine o;
        o.memoEstesi = c.memoEstesi;
        const auto g = pagine(r, o);
        ASSERT_TRUE(g);
        const auto righe = g->tabellaRighe()->rows({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")});
        // Lines are compared from index 5, after the header, for as many lines as the case
        // expects.
        EXPECT_EQ(righeDellaPagina(righe, 1).mid(5, c.righe.size()), c.righe) << c.memoEstesi;
    }
}

// A figure is never cut: its column widens to the widest value and total,
// exact to the last digit; a double too large for any column keeps its
// exponent form; a TAB or a line break in a text is a blank, so the row
// keeps its amounts and its closing bar; codes and years have no points.
TEST_F(PagineRisposta, valuesAtTheEdgesWholeAndExact)
{
    // IMPORTO widens to 24, the length of its total "10.123.456.789.012,12344", which is
    // 9999999999999.99999 + 123456789012.12345 and is kept exact. SALDO widens to 21. IMPORTO is
    // shown as it is, left-aligned, while SALDO gets points and is right-aligned.
    const auto g = pagine(estremi(), output::OpzioniPagine());
    ASSERT_TRUE(g);
    const auto righe = g->tabellaRighe()->rows({QStringLiteral("NumeroPagina"), QStringLiteral("NumeroRiga")});
    const QStringList attese{
        QStringLiteral("|ID|IMPORTO                 |SALDO                |GRANDE  |TESTO         |CODICE|ANNO|"),
        QStringLiteral("|--|------------------------|---------------------|--------|--------------|------|----|")
            .replace(QLatin1Char('|'), QLatin1Char('-')),
        QStringLiteral("|1 |9999999999999,99999     | 9.999.999.999.999,99| 1,5E300|uno due       |3600  |2024|"),
        QStringLiteral("|2 |123456789012,12345      |     3.742.378.744,99|    1,50|tre  quattro  |19418 |2025|"),
        QStringLiteral("|--|------------------------|---------------------|--------|--------------|------|----|")
            .replace(QLatin1Char('|'), QLatin1Char('-')),
        QStringLiteral("|  |10.123.456.789.012,12344|10.003.742.378.744,98|        |              |23018 |    |")};
    // The comparison starts at index 3, the column header. The TAB gives one blank ("uno due") and
    // the CRLF gives two ("tre  quattro"). CODICE totals 3600 + 19418 = 23018.
    EXPECT_EQ(righeDellaPagina(righe, 1).mid(3, attese.size()), attese);
}

// ---- the SQLite local tables ---------------------------------------------------

TEST(LocalTable, exclusiveUntilClosed)
{
    TempDir dir;
    platform::SqliteLocalTables t;
    const QString path = dir.file(QStringLiteral("RIGHET.DB"));
    EXPECT_FALSE(t.exists(path));
    // Two fields, with A as the key that orders the rows returned.
    platform::LocalTableLayout layout{{{QStringLiteral("A"), platform::LocalField::SmallInt, 0},
                                       {QStringLiteral("B"), platform::LocalField::Text, 136}},
                                      {QStringLiteral("A")}};
    auto prima = t.create(path, layout);
    ASSERT_TRUE(prima);
    ASSERT_TRUE(prima->append({QVariant(2), QVariant(QStringLiteral("è due"))}));
    ASSERT_TRUE(prima->append({QVariant(1), QVariant()}));
    // Rows come back ordered by A. Integers are returned as qlonglong, and the null text stays
    // null.
    EXPECT_EQ(prima->rows({QStringLiteral("A")}),
              (QList<QVariantList>{{QVariant(qlonglong(1)), QVariant()},
                                   {QVariant(qlonglong(2)), QVariant(QStringLiteral("è due"))}}));
    QString motivo;
    // While the first handle is open the table cannot be opened exclusively, and a reason is
    // given.
    EXPECT_FALSE(t.openExclusive(path, &motivo));
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_FALSE(t.create(path, layout)) << "una tabella esistente non si ricrea";
    prima->close();
    // Once it is closed the open succeeds.
    auto seconda = t.openExclusive(path);
    ASSERT_TRUE(seconda);
    EXPECT_TRUE(seconda->rows().isEmpty()) << "aperta per l'uso, la tabella è svuotata";
    seconda->close();
    // Removing the table deletes its file, so it no longer exists.
    EXPECT_TRUE(t.remove(path));
    EXPECT_FALSE(t.exists(path));
}

TEST(LocalTable, aFileThatIsNotATableIsNotFree)
{
    TempDir dir;
    // A plain-text file at the table's path is not a SQLite database.
    const QString path = dir.file(QStringLiteral("TESTATT.DB"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non sono un database, solo testo qualsiasi che occupa spazio");
    f.close();
    platform::SqliteLocalTables t;
    QString motivo;
    // Such a file cannot be opened exclusively, and the call gives a reason.
    EXPECT_FALSE(t.openExclusive(path, &motivo));
    EXPECT_FALSE(motivo.isEmpty());
}

} // namespace
} // namespace vardof::test
