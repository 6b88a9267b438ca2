// Union blocks and added tables composed by the engine and run on real
// tables: the statement's shape and the rows it answers.

#include "QbeDb.h"
#include "Righe.h"

#include "platform/RunFeedback.h"
#include "platform/Services.h"
#include "qbe/BloccoQuery.h"
#include "qbe/TIBFQuerForm.h"
#include "qbe/TabelleAggiunte.h"
#include "qbe/Unione.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::qbe;
using test::R;
using test::righe;

namespace {

class UnioneJoin : public test::QbeDb
{
protected:
    void SetUp() override
    {
        QbeDb::SetUp();
        // Created only after the base SetUp has run, since it is handed att() and tra(); each test
        // then fills m_tab, and for unions m_sessione, before calling esegui().
        m_motore = std::make_unique<TIBFQuerForm>(7, att(), tra(), att(), tra(), m_tab, QStringLiteral("CLIENTI"),
                                                  m_sessione, QString(), QStringLiteral("DEMO"), m_avvisi);
    }
    void TearDown() override
    {
        // The answer is closed and the engine dropped before the base tears the database down, so
        // neither outlives what it was given.
        m_risposta.close();
        m_motore.reset();
        QbeDb::TearDown();
    }
    // Each answer row as its values joined by "|", sorted.
    QStringList esegui()
    {
        // EXPECT rather than ASSERT, so a failure prints the engine's last error and the statement
        // text, and the rows are still read; righeDi gives an empty list if the answer never
        // opened.
        EXPECT_TRUE(m_motore->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta))
            << m_motore->ultimoErrore().toStdString() << "\n"
            << m_risposta.testo().toStdString();
        // Rows come back sorted, so expectations are written in sorted order and do not depend on
        // the order in which the server returns them.
        return righeDi(m_risposta);
    }
    // The same for a statement written by hand.
    QStringList scritta(const QString &sql)
    {
        // A second answer object on the same attachment and transaction runs the hand-written
        // statement, so its rows go through the same righeDi rules as the engine's.
        TabRispTmp r;
        r.attach(att(), tra());
        // The whole statement goes in as a single text line.
        r.SQL() = QStringList{sql};
        r.open();
        return righeDi(r);
    }
    // An answer that is not open yields an empty list. Otherwise fetchAll comes first so that
    // fetchedCount covers every row, not just those read so far. Each row's cells are joined by
    // '|', so customer 4 with no zone description becomes "4|", and the list is then sorted.
    static QStringList righeDi(TabRispTmp &risposta)
    {
        QStringList out;
        if (!risposta.isOpen())
            return out;
        risposta.fetchAll();
        for (int r = 0; r < risposta.fetchedCount(); ++r) {
            QStringList valori;
            for (int c = 0; c < risposta.columnCount(); ++c)
                valori << risposta.text(r, c);
            out << valori.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }

    platform::ScopedServices m_services;
    platform::MessageBoxFeedback m_avvisi;
    SessioneQuery m_sessione;
    TabIntTmp m_tab;
    TabRispTmp m_risposta;
    std::unique_ptr<TIBFQuerForm> m_motore;
};

// One join mode: the rows it should answer and the keyword its statement must contain.
struct CasoJoin
{
    const char *nome;
    ModoJoin modo;
    const char *condizioneZona; // on the added table's column
    const char *join;           // expected in the statement
    // Expected rows in the sorted "value|value" form built by righeDi.
    QStringList attese;
};
// Only the case name is printed in gtest output; without this overload gtest would dump the struct
// as raw bytes.
void PrintTo(const CasoJoin &c, std::ostream *os)
{
    *os << c.nome;
}

class Join : public UnioneJoin, public ::testing::WithParamInterface<CasoJoin>
{ };
// CODICE is marked 1 and ZONA 0, and ZONE is joined through ZONA = CODICE. The expected rows hold
// only CODICE and DESCRIZIONE, so the ZONA row adds no column. The added column comes back as the
// row "A.DESCRIZIONE". aggiungiTabella reports success with an empty string, so any other result
// is shown by ASSERT_EQ as the error text.
TEST_P(Join, composesAndRunsEachMode)
{
    m_tab.setRighe(righe({{"CODICE", 1}, {"ZONA", 0}}));
    TabellaDaAggiungere z;
    z.nome = QStringLiteral("ZONE");
    z.aggiungiCollegamento(QStringLiteral("ZONA"), QStringLiteral("CODICE"));
    z.colonne << QStringLiteral("DESCRIZIONE");
    z.modo = GetParam().modo;
    ASSERT_EQ(aggiungiTabella(m_tab, z), QString());
    // Only the first character is tested, so an empty C string means no condition is put on
    // A.DESCRIZIONE.
    if (*GetParam().condizioneZona)
        m_tab.setCondizione(m_tab.indexOfNome(QStringLiteral("A.DESCRIZIONE")),
                            QString::fromUtf8(GetParam().condizioneZona));
    EXPECT_EQ(esegui(), GetParam().attese);
    // The search ignores case, so the keyword is matched however the engine spells it.
    EXPECT_TRUE(m_risposta.testo().contains(QString::fromUtf8(GetParam().join), Qt::CaseInsensitive))
        << m_risposta.testo().toStdString();
}
// The same four customers each time. In "left", customer 4, whose zone matches no ZONE row, stays
// with an empty description. "right" has no row for 4. A condition in the WHERE of a left join
// drops customer 2's SUD and the unmatched 4, leaving 1 and 3. The lambda turns each case name
// into the test name's suffix.
INSTANTIATE_TEST_SUITE_P(
    Casi, Join,
    ::testing::Values(
        CasoJoin{"left", ModoJoin::Left, "", "LEFT JOIN", {"1|NORD", "2|SUD", "3|NORD", "4|"}},
        CasoJoin{"right", ModoJoin::Right, "", "RIGHT JOIN", {"1|NORD", "2|SUD", "3|NORD"}},
        CasoJoin{"leftConCondizione", ModoJoin::Left, "(A.DESCRIZIONE = 'NORD')", "LEFT JOIN", {"1|NORD", "3|NORD"}},
        // The condition goes into the join: customers stay, with holes.
        CasoJoin{"condizioniPrima",
                 ModoJoin::LeftCondizioniPrima,
                 "(A.DESCRIZIONE = 'NORD')",
                 "LEFT JOIN",
                 {"1|NORD", "2|", "3|NORD", "4|"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// Walks one interrogation from a single block to three and back, checking the rows and the count
// of union lines at each step.
TEST_F(UnioneJoin, unionAddedAndRemoved)
{
    // ZONA carries a condition but is not shown, so each answer row is just the code: 'N' picks
    // customers 1 and 3.
    m_tab.setRighe(righe({{"CODICE", 1}, {"ZONA", 0, "(ZONA = 'N')"}}));
    ASSERT_EQ(cambiaBlocco(m_tab, m_sessione, StatoBlocco::Nessuno, StatoBlocco::Semplice, QString(), false),
              QString());
    EXPECT_EQ(esegui(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

    ASSERT_TRUE(AggiungiUnioneQuery(m_tab, QStringLiteral("CLIENTI"), m_sessione));
    // The second block asks for zone S.
    ASSERT_EQ(m_tab.at(5).Nome, QStringLiteral("ZONA"));
    m_tab.setCondizione(5, QStringLiteral("(ZONA = 'S')"));
    EXPECT_EQ(esegui(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // QStringList::count counts whole lines equal to kUnione, so the union keyword is expected on
    // a line of its own, once for each added block.
    EXPECT_EQ(m_risposta.SQL().count(kUnione), 1) << m_risposta.testo().toStdString();

    ASSERT_TRUE(AggiungiUnioneQuery(m_tab, QStringLiteral("CLIENTI"), m_sessione));
    // The new copy ends with its closing row at size() - 1, so size() - 2 is that block's ZONA. IS
    // NULL adds customer 4, which gives all four codes.
    m_tab.setCondizione(m_tab.size() - 2, QStringLiteral("(ZONA IS NULL)"));
    EXPECT_EQ(esegui(),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(m_risposta.SQL().count(kUnione), 2);

    // The newest block, the IS NULL one, goes first, so customer 4 drops out of the answer.
    EliminaUltimaQueryAffiancata(m_tab, m_sessione);
    EXPECT_EQ(esegui(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EliminaUltimaQueryAffiancata(m_tab, m_sessione);
    // Once the last added block is gone, the session's union flag is cleared and the statement
    // holds no union keyword at all.
    EXPECT_FALSE(m_sessione.unione());
    EXPECT_EQ(esegui(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_FALSE(m_risposta.testo().contains(kUnione));
}

// A union of a query with added tables: every block has its own FROM with
// the joins, and the answer is the one of the statement written by hand.
struct CasoUnioneJoin
{
    const char *nome;
    ModoJoin modo;
    const char *primo;   // condition of A.DESCRIZIONE in the first block
    const char *secondo; // condition of CITTA in the second block
    // The equivalent statement written by hand, run through scritta() on the same data.
    const char *scritta;
    // Sorted expected rows, shared by the engine's run and the hand-written one.
    QStringList attese;
};
void PrintTo(const CasoUnioneJoin &c, std::ostream *os)
{
    *os << c.nome;
}

class UnioneDiJoin : public UnioneJoin, public ::testing::WithParamInterface<CasoUnioneJoin>
{ };
// The first block's condition is set before the union is added, so the copy carries it too; the
// loop further down clears it there.
TEST_P(UnioneDiJoin, runsLikeTheStatementWrittenByHand)
{
    m_tab.setRighe(righe({{"CODICE", 1}, {"CITTA", 0}, {"ZONA", 0}}));
    TabellaDaAggiungere z;
    z.nome = QStringLiteral("ZONE");
    z.aggiungiCollegamento(QStringLiteral("ZONA"), QStringLiteral("CODICE"));
    z.colonne << QStringLiteral("DESCRIZIONE");
    z.modo = GetParam().modo;
    ASSERT_EQ(aggiungiTabella(m_tab, z), QString());
    ASSERT_EQ(cambiaBlocco(m_tab, m_sessione, StatoBlocco::Nessuno, StatoBlocco::Semplice, QString(), false),
              QString());
    m_tab.setCondizione(m_tab.indexOfNome(QStringLiteral("A.DESCRIZIONE")), QString::fromUtf8(GetParam().primo));
    ASSERT_TRUE(AggiungiUnioneQuery(m_tab, QStringLiteral("CLIENTI"), m_sessione));
    // The last row is the new block's closing row; both searches below stop before it.
    const int lock = m_tab.size() - 1;
    int citta = -1;
    // Scanning backward from the end finds the copy's CITTA before the first block's; the loop
    // stops as soon as citta is set.
    for (int i = lock; i >= 0 && citta < 0; --i)
        if (m_tab.at(i).Nome == QStringLiteral("CITTA"))
            citta = i;
    // The first block's CITTA is at index 1, so an index above 5 shows the match came from the
    // added block.
    ASSERT_GT(citta, 5);
    m_tab.setCondizione(citta, QString::fromUtf8(GetParam().secondo));
    // The second block's A.DESCRIZIONE has no condition of its own.
    for (int i = citta; i < lock; ++i)
        if (m_tab.at(i).Nome == QStringLiteral("A.DESCRIZIONE"))
            m_tab.setCondizione(i, QString());

    const QStringList attese = GetParam().attese;
    EXPECT_EQ(esegui(), attese);
    EXPECT_EQ(m_risposta.SQL().count(kUnione), 1) << m_risposta.testo().toStdString();
    // Each block has its own FROM, so the join to the quoted "ZONE" appears twice in the text.
    EXPECT_EQ(m_risposta.testo().count(QStringLiteral("JOIN \"ZONE\"")), 2) << m_risposta.testo().toStdString();
    // The hand-written statement must give the very same sorted rows.
    EXPECT_EQ(scritta(QString::fromUtf8(GetParam().scritta)), attese);
}
// In "condizioniPrima" customer 2 appears twice. The first block moves 'NORD' into its join, which
// keeps 2 with an empty description. The second block, which picks 2 by NAPOLI, joins plainly and
// yields 2|SUD. UNION merges only identical rows, so both stay. In the hand-written forms a plain
// entry such as NORD or ROMA is written as LIKE '%…%'.
INSTANTIATE_TEST_SUITE_P(
    Casi, UnioneDiJoin,
    ::testing::Values(
        CasoUnioneJoin{"left",
                       ModoJoin::Left,
                       "NORD",
                       "ROMA",
                       "SELECT C.CODICE, Z.DESCRIZIONE FROM CLIENTI C LEFT JOIN ZONE Z ON Z.CODICE = C.ZONA "
                       "WHERE Z.DESCRIZIONE LIKE '%NORD%' UNION SELECT C.CODICE, Z.DESCRIZIONE FROM CLIENTI C "
                       "LEFT JOIN ZONE Z ON Z.CODICE = C.ZONA WHERE C.CITTA LIKE '%ROMA%'",
                       {"1|NORD", "3|NORD", "4|"}},
        CasoUnioneJoin{"right",
                       ModoJoin::Right,
                       "(A.DESCRIZIONE = 'SUD')",
                       "MILANO",
                       "SELECT C.CODICE, Z.DESCRIZIONE FROM CLIENTI C RIGHT JOIN ZONE Z ON Z.CODICE = C.ZONA "
                       "WHERE Z.DESCRIZIONE = 'SUD' UNION SELECT C.CODICE, Z.DESCRIZIONE FROM CLIENTI C "
                       "RIGHT JOIN ZONE Z ON Z.CODICE = C.ZONA WHERE UPPER(C.CITTA) LIKE '%MILANO%'",
                       {"1|NORD", "2|SUD", "3|NORD"}},
        // The first block's condition goes into its join: every customer,
        // the zone only where it is NORD.
        CasoUnioneJoin{"condizioniPrima",
                       ModoJoin::LeftCondizioniPrima,
                       "(A.DESCRIZIONE = 'NORD')",
                       "NAPOLI",
                       "SELECT C.CODICE, Z.DESCRIZIONE FROM CLIENTI C LEFT JOIN ZONE Z ON Z.CODICE = C.ZONA "
                       "AND Z.DESCRIZIONE = 'NORD' UNION SELECT C.CODICE, Z.DESCRIZIONE FROM CLIENTI C "
                       "LEFT JOIN ZONE Z ON Z.CODICE = C.ZONA WHERE C.CITTA LIKE '%NAPOLI%'",
                       {"1|NORD", "2|", "2|SUD", "3|NORD", "4|"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// A union stored before the headers were copied whole: the second block's
// header is a row named UNION, and it runs with the first block's join.
TEST_F(UnioneJoin, storedUnionWithUnionHeader)
{
    // Here "2|SUD" comes from the first block's SUD condition and "4|" from the second block's
    // ROMA. The empty description is there because customer 4 has no zone. The second block can
    // only have a description column if its "UNION" header row is read as the first block's "ZONE
    // = A".
    m_tab.setRighe(righe({{"CODICE", 6},
                          {"CITTA", 0},
                          {"ZONA", 0},
                          {"ZONE = A", 9},
                          {"A.CODICE", 8, "ZONA"},
                          {"A.DESCRIZIONE", 6, "SUD"},
                          {"QUERY BLOCCATA", 7},
                          {"CLIENTI", 9, "UNION"},
                          {"CODICE", 1},
                          {"CITTA", 0, "ROMA"},
                          {"ZONA", 0},
                          {"UNION", 9},
                          {"A.CODICE", 8, "ZONA"},
                          {"A.DESCRIZIONE", 1},
                          {"QUERY BLOCCATA", 7, "UNION"}}));
    // The rows are loaded directly, not through AggiungiUnioneQuery, so the locked and union flags
    // are set by hand.
    m_sessione.setBloccata(true);
    m_sessione.setUnione(true);
    EXPECT_EQ(esegui(), (QStringList{QStringLiteral("2|SUD"), QStringLiteral("4|")}));
}

} // namespace
