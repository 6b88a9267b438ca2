// The query session: the five digits of a column code read one by one,
// grouping replaced in place, columns out of range, the next level's
// session of a chain.

#include "qbe/SessioneQuery.h"

#include <gtest/gtest.h>

using namespace vardof::qbe;

namespace {

// A column code and what each of its digits must read as.
struct CodiceCase
{
    int codice;
    bool decrescente;
    int posizione;
    bool totale;
    int raggruppamento;
};

void PrintTo(const CodiceCase &c, std::ostream *os)
{
    *os << c.codice;
}

class Codici : public ::testing::TestWithParam<CodiceCase>
{ };

TEST_P(Codici, fiveDigitsReadOneByOne)
{
    CodiciColonne codici;
    // Read from the left, a 1 in the ten-thousands digit marks a descending order. The thousands
    // and hundreds give the position in the sort key, 0 for none. The tens mark a total and the
    // units give the grouping. Example: 13112 is descending, 31st in the key, totalled, with
    // grouping 2. Column 4 is used so that columns 3 and 5 can be checked on both sides.
    codici.setCodice(4, GetParam().codice);
    EXPECT_EQ(codici.codice(4), GetParam().codice);
    EXPECT_EQ(codici.decrescente(4), GetParam().decrescente);
    EXPECT_EQ(codici.posizioneOrdinamento(4), GetParam().posizione);
    EXPECT_EQ(codici.inChiave(4), GetParam().posizione > 0);
    EXPECT_EQ(codici.conTotale(4), GetParam().totale);
    EXPECT_EQ(codici.raggruppamento(4), GetParam().raggruppamento);
    // The neighbours are untouched.
    EXPECT_EQ(codici.codice(3), 0);
    EXPECT_EQ(codici.codice(5), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Codici,
                         ::testing::Values(CodiceCase{0, false, 0, false, 0}, CodiceCase{2, false, 0, false, 2},
                                           CodiceCase{10, false, 0, true, 0}, CodiceCase{100, false, 1, false, 0},
                                           CodiceCase{10100, true, 1, false, 0}, CodiceCase{13112, true, 31, true, 2},
                                           CodiceCase{1201, false, 12, false, 1},
                                           // Only the last five digits count.
                                           CodiceCase{110100, true, 1, false, 0},
                                           // A negative code read as its digits.
                                           CodiceCase{-12, false, 0, true, 2}));

// A code, the grouping digit written into it, and the code expected afterwards.
struct RaggruppamentoCase
{
    int prima;
    int tipo;
    int dopo;
};

class Raggruppamento : public ::testing::TestWithParam<RaggruppamentoCase>
{ };

TEST_P(Raggruppamento, lastDigitReplacedAndTheRestKept)
{
    CodiciColonne codici;
    codici.setCodice(0, GetParam().prima);
    // setRaggruppamento rewrites only the units digit: 12012 with 0 gives 12010, 13112 with 1
    // gives 13111. A negative code keeps its sign, so -12 with 1 gives -11.
    codici.setRaggruppamento(0, GetParam().tipo);
    EXPECT_EQ(codici.codice(0), GetParam().dopo);
}

INSTANTIATE_TEST_SUITE_P(Cases, Raggruppamento,
                         ::testing::Values(RaggruppamentoCase{12012, 0, 12010}, RaggruppamentoCase{10100, 1, 10101},
                                           RaggruppamentoCase{0, 2, 2}, RaggruppamentoCase{13112, 1, 13111},
                                           // The digit written is the digit read back.
                                           RaggruppamentoCase{-12, 0, -10}, RaggruppamentoCase{-12, 1, -11}));

TEST(CodiciColonne, columnsOutOfRangeReadZeroAndIgnoreWrites)
{
    CodiciColonne codici;
    // -1, kMaxColonne and anything beyond lie outside the columns. Writes there are dropped and
    // reads give 0 or false, so the whole set still equals a new one.
    for (int colonna : {-1, CodiciColonne::kMaxColonne, CodiciColonne::kMaxColonne + 10}) {
        codici.setCodice(colonna, 10101);
        codici.setRaggruppamento(colonna, 2);
        EXPECT_EQ(codici.codice(colonna), 0);
        EXPECT_EQ(codici.raggruppamento(colonna), 0);
        EXPECT_FALSE(codici.decrescente(colonna));
    }
    EXPECT_EQ(codici, CodiciColonne());
    // The last valid column, kMaxColonne - 1, does take a write.
    codici.setCodice(CodiciColonne::kMaxColonne - 1, 1);
    EXPECT_EQ(codici.raggruppamento(CodiciColonne::kMaxColonne - 1), 1);
    // azzera sets every column back to 0, making the set equal to a default-built one again.
    codici.azzera();
    EXPECT_EQ(codici, CodiciColonne());
}

TEST(SessioneQuery, appearanceKeyIsTheStoredQuerysAtLevelZeroAndTheChainedQuerysAbove)
{
    SessioneQuery s;
    // At level 0 the appearance key is the stored query's pair as set. At level 1 it becomes 2000
    // and the chain code.
    s.setChiaveStorico(3, 17);
    EXPECT_EQ(s.codice1Aspetto(), 3);
    EXPECT_EQ(s.codice2Aspetto(), 17.0);
    s.setLivello(1);
    s.setCodiceCatena(42);
    EXPECT_EQ(s.codice1Aspetto(), 2000);
    EXPECT_EQ(s.codice2Aspetto(), 42.0);
}

TEST(SessioneQuery, theNextLevelKeepsKeyAndArchiveAndStartsItsOwnCodesAndFlags)
{
    SessioneQuery s;
    s.setChiaveStorico(3, 17);
    s.setArchivio(QStringLiteral("/dati/"));
    s.setUnione(true);
    s.setBloccata(true);
    s.setOrdinata(true);
    s.codici().setCodice(1, 10101);

    // successiva returns a new session one level up, carrying the chain code given. The stored
    // key, history mode and archive carry over. Union, lock and order start off, and the column
    // codes start empty.
    const SessioneQuery n = s.successiva(8);
    EXPECT_EQ(n.livello(), 1);
    EXPECT_EQ(n.codiceCatena(), 8.0);
    EXPECT_TRUE(n.modoStorico());
    EXPECT_EQ(n.codice1(), 3);
    EXPECT_EQ(n.codice2(), 17.0);
    EXPECT_EQ(n.archivio(), QStringLiteral("/dati/"));
    EXPECT_FALSE(n.unione());
    EXPECT_FALSE(n.bloccata());
    EXPECT_FALSE(n.ordinata());
    EXPECT_EQ(n.codici(), CodiciColonne());
    // The level left keeps what it had, for the way back.
    EXPECT_EQ(s.livello(), 0);
    EXPECT_EQ(s.codici().codice(1), 10101);
    // Each call goes one level further: the session at level 1 gives level 2.
    EXPECT_EQ(n.successiva(9).livello(), 2);
}

TEST(SessioneQuery, flagsAreClearedTogether)
{
    SessioneQuery s;
    s.setUnione(true);
    s.setBloccata(true);
    // azzeraIndicatori clears union and lock in one call.
    s.azzeraIndicatori();
    EXPECT_FALSE(s.unione());
    EXPECT_FALSE(s.bloccata());
}

} // namespace
