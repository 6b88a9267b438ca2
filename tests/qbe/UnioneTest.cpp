// Union blocks added to and taken from a locked interrogation.

#include "qbe/Unione.h"
#include "Righe.h"
#include "platform/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vardof::qbe;
using vardof::test::R;
using vardof::test::righe;
using vardof::test::tabella;

namespace {

// One locked block: CODICE and CITTA marked 1, NOME marked 0 with a condition, closed by the
// "QUERY BLOCCATA" row.
const auto kBloccata = righe({{"CODICE", 1}, {"NOME", 0, "= 'ROSSI'"}, {"CITTA", 1}, {"QUERY BLOCCATA", 7}});

// kBloccata after one addition. The first block's 1s become 6, while its 0 row and condition stay.
// A row named after the table, with 9 and "UNION", opens the copy, which keeps the original
// values. The copy's closing row carries "UNION".
const auto kUnaUnione = righe({{"CODICE", 6},
                               {"NOME", 0, "= 'ROSSI'"},
                               {"CITTA", 6},
                               {"QUERY BLOCCATA", 7},
                               {"CLIENTI", 9, "UNION"},
                               {"CODICE", 1},
                               {"NOME", 0, "= 'ROSSI'"},
                               {"CITTA", 1},
                               {"QUERY BLOCCATA", 7, "UNION"}});

// Whole rows are compared, Numero included, so the copy is numbered on from the first block.
TEST(Unione, addingCopiesTheFirstBlock)
{
    TabIntTmp t;
    t.setRighe(kBloccata);
    SessioneQuery s;
    ASSERT_TRUE(AggiungiUnioneQuery(t, QStringLiteral("CLIENTI"), s));
    EXPECT_EQ(t.righe(), kUnaUnione);
    EXPECT_TRUE(s.unione());
}

// From kUnaUnione's nine rows, a second addition appends five: a header and a copy of the first
// block's four rows, not of all nine. That makes 14 rows, numbered 10 to 14.
TEST(Unione, aSecondAdditionStillCopiesOnlyTheFirstBlock)
{
    TabIntTmp t;
    t.setRighe(kUnaUnione);
    SessioneQuery s;
    ASSERT_TRUE(AggiungiUnioneQuery(t, QStringLiteral("CLIENTI"), s));
    ASSERT_EQ(t.size(), 14);
    // RigaInt is built as Numero, Nome, Mostra, Condizione, so index 9 carries Numero 10.
    EXPECT_EQ(t.at(9), (RigaInt{10, QStringLiteral("CLIENTI"), 9, QStringLiteral("UNION")}));
    EXPECT_EQ(t.at(10).Nome, QStringLiteral("CODICE"));
    EXPECT_EQ(t.at(13), (RigaInt{14, QStringLiteral("QUERY BLOCCATA"), 7, QStringLiteral("UNION")}));
}

struct CasoRifiuto
{
    const char *nome;
    // Rows handed to AggiungiUnioneQuery; they are expected back unchanged.
    std::vector<RigaInt> righe;
};
void PrintTo(const CasoRifiuto &c, std::ostream *os)
{
    *os << c.nome;
}

class RifiutoUnione : public ::testing::TestWithParam<CasoRifiuto>
{ };
// A refused addition returns false and touches neither the rows nor the session's union flag.
TEST_P(RifiutoUnione, leavesEverythingAsItWas)
{
    TabIntTmp t;
    t.setRighe(GetParam().righe);
    SessioneQuery s;
    EXPECT_FALSE(AggiungiUnioneQuery(t, QStringLiteral("CLIENTI"), s));
    EXPECT_EQ(t.righe(), GetParam().righe);
    EXPECT_FALSE(s.unione());
}
// A table with only rows marked 0, a table with no rows, and a table with only rows marked 5: each
// is refused.
INSTANTIATE_TEST_SUITE_P(Casi, RifiutoUnione,
                         ::testing::Values(CasoRifiuto{"nessunaMostrata",
                                                       righe({{"CODICE", 0}, {"QUERY BLOCCATA", 7}})},
                                           CasoRifiuto{"vuota", {}},
                                           CasoRifiuto{"soloGrigie", righe({{"CODICE", 5}, {"QUERY BLOCCATA", 7}})}),
                         [](const auto &info) { return std::string(info.param.nome); });

struct CasoTogli
{
    const char *nome;
    std::vector<RigaInt> prima;
    std::vector<RigaInt> dopo; // Numero kept: compared by Nome, Mostra, Condizione
    // The session's union flag expected after the removal.
    bool unioneResta;
};
void PrintTo(const CasoTogli &c, std::ostream *os)
{
    *os << c.nome;
}

// Takes the rows by value and zeroes every Numero, so two lists compare on their other three
// fields only.
std::vector<RigaInt> senzaNumero(std::vector<RigaInt> r)
{
    for (RigaInt &x : r)
        x.Numero = 0;
    return r;
}

class TogliUnione : public ::testing::TestWithParam<CasoTogli>
{ };
// The flag starts true, as after an addition, so each case shows whether the removal clears it.
TEST_P(TogliUnione, removesTheLastBlock)
{
    TabIntTmp t;
    t.setRighe(GetParam().prima);
    SessioneQuery s;
    s.setUnione(true);
    EliminaUltimaQueryAffiancata(t, s);
    EXPECT_EQ(senzaNumero(t.righe()), senzaNumero(GetParam().dopo));
    EXPECT_EQ(s.unione(), GetParam().unioneResta);
}
// kUnaUnione with a second copy appended, each row numbered size() + 1 as it is pushed, so 10 to
// 14.
const auto kDueUnioni = [] {
    auto r = kUnaUnione;
    for (const RigaInt &x : righe({{"CLIENTI", 9, "UNION"},
                                   {"CODICE", 6},
                                   {"NOME", 0, "= 'ROSSI'"},
                                   {"CITTA", 6},
                                   {"QUERY BLOCCATA", 7, "UNION"}}))
        r.push_back(RigaInt{int(r.size()) + 1, x.Nome, x.Mostra, x.Condizione});
    return r;
}();
// In "unaSola" the first block's 6s go back to 1 and the flag clears. In
// "marcatoreSuccessivaTenuto" a "QUERY SUCCESSIVA" row after the first block's closing row
// survives the removal. In "marcatoreAppendi" a block closed by "APPENDI" counts as an added
// block, so only the last block goes and the flag stays set.
INSTANTIATE_TEST_SUITE_P(
    Casi, TogliUnione,
    ::testing::Values(CasoTogli{"unaSola", kUnaUnione,
                                righe({{"CODICE", 1}, {"NOME", 0, "= 'ROSSI'"}, {"CITTA", 1}, {"QUERY BLOCCATA", 7}}),
                                false},
                      CasoTogli{"dueRestaUna", kDueUnioni, kUnaUnione, true},
                      CasoTogli{"marcatoreSuccessivaTenuto",
                                righe({{"CODICE", 6},
                                       {"QUERY BLOCCATA", 7},
                                       {"QUERY SUCCESSIVA", 4, "3"},
                                       {"CLIENTI", 9, "UNION"},
                                       {"CODICE", 1},
                                       {"QUERY BLOCCATA", 7, "UNION"}}),
                                righe({{"CODICE", 1}, {"QUERY BLOCCATA", 7}, {"QUERY SUCCESSIVA", 4, "3"}}), false},
                      // Blocks stored with the older markers still count as added blocks.
                      CasoTogli{"marcatoreAppendi",
                                righe({{"CODICE", 6},
                                       {"QUERY BLOCCATA", 7},
                                       {"CLIENTI", 9, "UNION"},
                                       {"CODICE", 1},
                                       {"QUERY BLOCCATA", 7, "APPENDI"},
                                       {"CLIENTI", 9, "UNION"},
                                       {"CODICE", 1},
                                       {"QUERY BLOCCATA", 7, "UNION"}}),
                                righe({{"CODICE", 6},
                                       {"QUERY BLOCCATA", 7},
                                       {"CLIENTI", 9, "UNION"},
                                       {"CODICE", 1},
                                       {"QUERY BLOCCATA", 7, "APPENDI"}}),
                                true}),
    [](const auto &info) { return std::string(info.param.nome); });

// Two additions and two removals restore kBloccata exactly, Numero included, although TogliUnione
// compares without Numero.
TEST(Unione, addingAndRemovingGoBackToTheStart)
{
    TabIntTmp t;
    t.setRighe(kBloccata);
    SessioneQuery s;
    ASSERT_TRUE(AggiungiUnioneQuery(t, QStringLiteral("CLIENTI"), s));
    ASSERT_TRUE(AggiungiUnioneQuery(t, QStringLiteral("CLIENTI"), s));
    EliminaUltimaQueryAffiancata(t, s);
    EXPECT_TRUE(s.unione());
    EliminaUltimaQueryAffiancata(t, s);
    EXPECT_FALSE(s.unione());
    EXPECT_EQ(t.righe(), kBloccata);
}

// A query with added tables: each block keeps its own joins.
const auto kConTabelle = righe({{"CODICE", 1},
                                {"ZONA", 0},
                                {"ZONE = A", 9},
                                {"A.CODICE", 8, "ZONA"},
                                {"A.DESCRIZIONE", 1},
                                {"AGENTI = B", 3},
                                {"B.ZONA", 8, "ZONA"},
                                {"B.NOME", 0},
                                {"QUERY BLOCCATA", 7}});

// The copy repeats the header rows ("ZONE = A" with 9, "AGENTI = B" with 3) and the link rows
// marked 8 unchanged. In the first block only the 1s, CODICE and A.DESCRIZIONE, become 6, and
// B.NOME's 0 stays. Removing the block restores kConTabelle.
TEST(Unione, aBlockRepeatsTheAddedTables)
{
    TabIntTmp t;
    t.setRighe(kConTabelle);
    SessioneQuery s;
    ASSERT_TRUE(AggiungiUnioneQuery(t, QStringLiteral("CLIENTI"), s));
    EXPECT_EQ(t.righe(), righe({{"CODICE", 6},
                                {"ZONA", 0},
                                {"ZONE = A", 9},
                                {"A.CODICE", 8, "ZONA"},
                                {"A.DESCRIZIONE", 6},
                                {"AGENTI = B", 3},
                                {"B.ZONA", 8, "ZONA"},
                                {"B.NOME", 0},
                                {"QUERY BLOCCATA", 7},
                                {"CLIENTI", 9, "UNION"},
                                {"CODICE", 1},
                                {"ZONA", 0},
                                {"ZONE = A", 9},
                                {"A.CODICE", 8, "ZONA"},
                                {"A.DESCRIZIONE", 1},
                                {"AGENTI = B", 3},
                                {"B.ZONA", 8, "ZONA"},
                                {"B.NOME", 0},
                                {"QUERY BLOCCATA", 7, "UNION"}}));
    EliminaUltimaQueryAffiancata(t, s);
    EXPECT_EQ(t.righe(), kConTabelle);
    EXPECT_FALSE(s.unione());
}

struct CasoBlocco
{
    const char *nome;
    // A block as stored, passed to righeBloccoUnione.
    std::vector<RigaInt> blocco;
    // The block as it should come out, composed with kPrimoBlocco's headers.
    std::vector<RigaInt> atteso;
};
void PrintTo(const CasoBlocco &c, std::ostream *os)
{
    *os << c.nome;
}

// Three added tables whose headers differ in name, Mostra (9 or 3) and condition ("P" on the first
// only), so a header taken from the wrong place shows up.
const auto kPrimoBlocco = righe({{"CODICE", 6},
                                 {"ZONE = A", 9, "P"},
                                 {"A.CODICE", 8, "ZONA"},
                                 {"AGENTI = B", 3},
                                 {"B.ZONA", 8, "ZONA"},
                                 {"ZONE = C", 9},
                                 {"C.CODICE", 8, "ZONA"},
                                 {"QUERY BLOCCATA", 7}});

class BloccoUnione : public ::testing::TestWithParam<CasoBlocco>
{ };
// righeBloccoUnione takes the stored block and the first block and returns the block to run.
TEST_P(BloccoUnione, composesWithTheFirstBlocksHeaders)
{
    EXPECT_EQ(righeBloccoUnione(GetParam().blocco, kPrimoBlocco), GetParam().atteso);
}
// In "copiaDiPrima" the two "UNION" rows sit at indices 1 and 5. They become kPrimoBlocco's rows 1
// ("ZONE = A", 9, "P") and 5 ("ZONE = C", 9). "AGENTI = B" is already whole and stays. A block
// already whole, or one with no added tables, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Casi, BloccoUnione,
                         ::testing::Values(
                             // Stored before the headers were copied whole: each "UNION" header
                             // is the header in the same place of the first block.
                             CasoBlocco{"copiaDiPrima",
                                        righe({{"CODICE", 1},
                                               {"UNION", 9},
                                               {"A.CODICE", 8, "ZONA"},
                                               {"AGENTI = B", 3},
                                               {"B.ZONA", 8, "ZONA"},
                                               {"UNION", 9},
                                               {"C.CODICE", 8, "ZONA"},
                                               {"QUERY BLOCCATA", 7, "UNION"}}),
                                        righe({{"CODICE", 1},
                                               {"ZONE = A", 9, "P"},
                                               {"A.CODICE", 8, "ZONA"},
                                               {"AGENTI = B", 3},
                                               {"B.ZONA", 8, "ZONA"},
                                               {"ZONE = C", 9},
                                               {"C.CODICE", 8, "ZONA"},
                                               {"QUERY BLOCCATA", 7, "UNION"}})},
                             CasoBlocco{"copiaIntera", kPrimoBlocco, kPrimoBlocco},
                             CasoBlocco{"senzaTabelle", righe({{"CODICE", 1}, {"QUERY BLOCCATA", 7, "UNION"}}),
                                        righe({{"CODICE", 1}, {"QUERY BLOCCATA", 7, "UNION"}})}),
                         [](const auto &info) { return std::string(info.param.nome); });

} // namespace
