// The sort state of the grid: title double-clicks, the ORDINAMENTO codes
// of the layout rows, and the ORDER BY items that come out of them.

#include "grid/StatoOrdinamento.h"

#include <gtest/gtest.h>

using namespace vardof::grid;

namespace {

// Renders the keys as "NAME" or "NAME desc", in key order, the form used by the cases' chiavi
// lists.
QStringList nomiChiavi(const StatoOrdinamento &s)
{
    QStringList v;
    for (const ChiaveOrdinamento &k : s.chiavi())
        v << k.nome + (k.direzione == Decrescente ? QStringLiteral(" desc") : QString());
    return v;
}

// Clicked field: the name as given and the origin "T." plus the upper-cased name, so "a" gives
// T.A; the keys these clicks make are named in upper case, as nomiChiavi shows.
CampoCliccato campo(const char *nome)
{
    return {QString::fromLatin1(nome), QStringLiteral("T.") + QString::fromLatin1(nome).toUpper(), 0};
}

} // namespace

// ---- title double-clicks ------------------------------------------------------

struct Click
{
    const char *campo;
    // Whether Ctrl is held during the double-click.
    bool ctrl;
};

struct SequenzaCase
{
    const char *nome;
    std::vector<Click> click;
    // The mode expected after the last click.
    ModoOrdinamento modo;
    QStringList chiavi; // "NAME" or "NAME desc", in key order
};

class SequenzeClick : public ::testing::TestWithParam<SequenzaCase>
{ };

TEST_P(SequenzeClick, giveTheKeysInOrder)
{
    StatoOrdinamento s;
    for (const Click &c : GetParam().click)
        ASSERT_TRUE(clickTitolo(s, campo(c.campo), c.ctrl, {}, {}));
    EXPECT_EQ(s.modo, GetParam().modo);
    EXPECT_EQ(nomiChiavi(s), GetParam().chiavi);
}

// A plain click on the key's own title toggles ascending and descending, and on another title
// replaces it. Ctrl appends a new key ascending, or toggles one already in the list where it
// stands (ctrlGira: B turns desc and stays second). Ctrl on the single key, or with no key at all,
// turns the mode to Multiplo.
INSTANTIATE_TEST_SUITE_P(
    Cases, SequenzeClick,
    ::testing::Values(
        SequenzaCase{"primo", {{"a", false}}, ModoOrdinamento::Singolo, {"A"}},
        SequenzaCase{"stessoDiNuovo", {{"a", false}, {"a", false}}, ModoOrdinamento::Singolo, {"A desc"}},
        SequenzaCase{"terzaVolta", {{"a", false}, {"a", false}, {"a", false}}, ModoOrdinamento::Singolo, {"A"}},
        SequenzaCase{"altroTitolo", {{"a", false}, {"a", false}, {"b", false}}, ModoOrdinamento::Singolo, {"B"}},
        SequenzaCase{
            "ctrlAggiunge", {{"a", false}, {"b", true}, {"c", true}}, ModoOrdinamento::Multiplo, {"A", "B", "C"}},
        SequenzaCase{"ctrlGira",
                     {{"a", false}, {"b", true}, {"c", true}, {"b", true}},
                     ModoOrdinamento::Multiplo,
                     {"A", "B desc", "C"}},
        SequenzaCase{"ctrlSullaPrima", {{"a", false}, {"a", true}}, ModoOrdinamento::Multiplo, {"A desc"}},
        SequenzaCase{"ctrlSenzaChiave", {{"b", true}}, ModoOrdinamento::Multiplo, {"B"}},
        // A plain click leaves the list for one key starting from the first.
        SequenzaCase{
            "tornaSingolo", {{"a", false}, {"b", true}, {"c", true}, {"c", false}}, ModoOrdinamento::Singolo, {"C"}},
        SequenzaCase{
            "tornaSingoloSullaPrima", {{"a", false}, {"b", true}, {"a", false}}, ModoOrdinamento::Singolo, {"A desc"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// The last argument accepts only field A. A refused click returns false and leaves the whole state
// equal to before, with or without Ctrl; an accepted one toggles A to desc.
TEST(ClickTitolo, refusedFieldLeavesEverythingAsItWas)
{
    StatoOrdinamento s;
    ASSERT_TRUE(clickTitolo(s, campo("a"), false, {}, {}));
    const StatoOrdinamento prima = s;
    const auto soloA = [](const QString &n) { return n == QLatin1String("A"); };
    // Ctrl would have turned the single key into a list: refused, it stays one key.
    EXPECT_FALSE(clickTitolo(s, campo("b"), true, {}, soloA));
    EXPECT_EQ(s, prima);
    EXPECT_FALSE(clickTitolo(s, campo("b"), false, {}, soloA));
    EXPECT_EQ(s, prima);
    EXPECT_TRUE(clickTitolo(s, campo("a"), false, {}, soloA));
    EXPECT_EQ(nomiChiavi(s), QStringList{"A desc"});
}

TEST(ClickTitolo, personalisedFieldSortsByItsExpression)
{
    StatoOrdinamento s;
    // Names paired with expressions; "descr" matches "Descr" regardless of case, so its key
    // carries the expression, while a field not listed falls back to its origin.
    const CampiPersonalizzati p{{"Descr"}, {"UPPER(T.DESCR)"}};
    ASSERT_TRUE(clickTitolo(s, campo("descr"), false, p, {}));
    EXPECT_EQ(s.singola->espressione, QStringLiteral("UPPER(T.DESCR)"));
    ASSERT_TRUE(clickTitolo(s, campo("altro"), false, p, {}));
    EXPECT_EQ(s.singola->espressione, QStringLiteral("T.ALTRO"));
}

// ---- ORDINAMENTO codes --------------------------------------------------------------

struct CodiceCase
{
    const char *nome;
    std::vector<Click> click;
    const char *campo;
    // The stored code, or nullopt when the field is no key.
    std::optional<int> codice;
};

class CodiciOrdinamento : public ::testing::TestWithParam<CodiceCase>
{ };

TEST_P(CodiciOrdinamento, storedAsTheLayoutRowHoldsThem)
{
    StatoOrdinamento s;
    // Clicks are not checked here; only the code they leave is.
    for (const Click &c : GetParam().click)
        clickTitolo(s, campo(c.campo), c.ctrl, {}, {});
    EXPECT_EQ(codiceOrdinamento(s, QString::fromLatin1(GetParam().campo)), GetParam().codice);
}

// Single mode stores 1 ascending and 2 descending; a list stores the key's position times ten,
// negative when descending, so a toggled second key gives -20. In primaGirata, Ctrl with no key
// starts a list with A and Ctrl again toggles it to -10.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodiciOrdinamento,
    ::testing::Values(CodiceCase{"singoloCrescente", {{"a", false}}, "A", 1},
                      CodiceCase{"singoloDecrescente", {{"a", false}, {"a", false}}, "A", 2},
                      CodiceCase{"nonChiave", {{"a", false}}, "B", std::nullopt},
                      CodiceCase{"primaDellaLista", {{"a", false}, {"b", true}, {"c", true}}, "A", 10},
                      CodiceCase{"secondaDellaLista", {{"a", false}, {"b", true}, {"c", true}}, "B", 20},
                      CodiceCase{"terzaDellaLista", {{"a", false}, {"b", true}, {"c", true}}, "C", 30},
                      CodiceCase{"secondaGirata", {{"a", false}, {"b", true}, {"c", true}, {"b", true}}, "B", -20},
                      CodiceCase{"primaGirata", {{"a", true}, {"a", true}}, "A", -10},
                      CodiceCase{"fuoriLista", {{"a", false}, {"b", true}}, "C", std::nullopt}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(CodiciOrdinamento, undecidedModeStoresNothing)
{
    // A default state has no mode decided, so no field gets a code.
    EXPECT_EQ(codiceOrdinamento(StatoOrdinamento(), QStringLiteral("A")), std::nullopt);
}

// ---- reading the stored rows back ---------------------------------------------------------

struct LetturaCase
{
    const char *nome;
    // Each row: name, origin, position, stored code.
    std::vector<RigaOrdinamento> righe;
    ModoOrdinamento modo;
    QStringList chiavi;
};

class LetturaRighe : public ::testing::TestWithParam<LetturaCase>
{ };

TEST_P(LetturaRighe, giveModeAndKeys)
{
    StatoOrdinamento s;
    // The mode is read from the codes first and stored in the state that caricaChiavi then fills.
    s.modo = modoDaRighe(GetParam().righe);
    caricaChiavi(s, GetParam().righe, {});
    EXPECT_EQ(s.modo, GetParam().modo);
    EXPECT_EQ(nomiChiavi(s), GetParam().chiavi);
}

// Codes 1 and 2, or none, mean single mode; 0 is no key in either mode. In list mode the keys
// follow the code's size, not the row's position: 30, -10, 20 give A desc, B, C.
INSTANTIATE_TEST_SUITE_P(
    Cases, LetturaRighe,
    ::testing::Values(LetturaCase{"nessuna", {{"A", "T.A", 0, std::nullopt}}, ModoOrdinamento::Singolo, {}},
                      LetturaCase{"singolaCrescente",
                                  {{"A", "T.A", 0, std::nullopt}, {"B", "T.B", 1, 1}},
                                  ModoOrdinamento::Singolo,
                                  {"B"}},
                      LetturaCase{"singolaDecrescente", {{"B", "T.B", 1, 2}}, ModoOrdinamento::Singolo, {"B desc"}},
                      LetturaCase{"zeroNonEChiave", {{"B", "T.B", 1, 0}}, ModoOrdinamento::Singolo, {}},
                      LetturaCase{"multiplaDieciMenoVenti",
                                  {{"A", "T.A", 0, 10}, {"B", "T.B", 1, -20}},
                                  ModoOrdinamento::Multiplo,
                                  {"A", "B desc"}},
                      LetturaCase{"multiplaInOrdineDiCodice",
                                  {{"C", "T.C", 0, 30}, {"A", "T.A", 1, -10}, {"B", "T.B", 2, 20}},
                                  ModoOrdinamento::Multiplo,
                                  {"A desc", "B", "C"}},
                      LetturaCase{"multiplaSaltaZero",
                                  {{"A", "T.A", 0, 10}, {"B", "T.B", 1, 0}, {"C", "T.C", 2, 20}},
                                  ModoOrdinamento::Multiplo,
                                  {"A", "C"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// A list made by clicks (A, B desc, C) is stored as codes, with none for D, and read back to the
// same keys and mode.
TEST(LetturaRighe, roundTripThroughTheCodes)
{
    StatoOrdinamento s;
    for (const Click &c : std::vector<Click>{{"a", false}, {"b", true}, {"c", true}, {"b", true}})
        clickTitolo(s, campo(c.campo), c.ctrl, {}, {});
    std::vector<RigaOrdinamento> righe;
    int pos = 0;
    for (const char *n : {"A", "B", "C", "D"})
        righe.push_back({n, QStringLiteral("T.") + n, pos++, codiceOrdinamento(s, QString::fromLatin1(n))});
    StatoOrdinamento letto;
    letto.modo = modoDaRighe(righe);
    caricaChiavi(letto, righe, {});
    EXPECT_EQ(nomiChiavi(letto), nomiChiavi(s));
    EXPECT_EQ(letto.modo, ModoOrdinamento::Multiplo);
}

// ---- ORDER BY items -----------------------------------------------------------------------

struct OrderByCase
{
    const char *nome;
    std::vector<Click> click;
    // The columns the statement returns now.
    std::vector<CampoRisultato> risultato;
    // The expected ORDER BY lines: the first starts "ORDER BY", the others with a comma.
    QStringList righe;
};

class RigheOrderBy : public ::testing::TestWithParam<OrderByCase>
{ };

TEST_P(RigheOrderBy, onlyForKeysTheResultStillHas)
{
    StatoOrdinamento s;
    for (const Click &c : GetParam().click) {
        CampoCliccato cc = campo(c.campo);
        // A field whose name begins with X gets no origin.
        if (QString::fromLatin1(c.campo).startsWith(QLatin1Char('X')))
            cc.origine.clear(); // computed column
        clickTitolo(s, cc, c.ctrl, {}, {});
    }
    // Lines come out only for keys whose column is still in the result.
    EXPECT_EQ(righeOrderBy(s, GetParam().risultato, {}), GetParam().righe);
}

// Three columns, each with its table origin.
const std::vector<CampoRisultato> kABC{{"A", "T.A"}, {"B", "T.B"}, {"C", "T.C"}};

// A computed key is ordered by its name, bare when upper case and quoted when mixed case. In
// testo, the 30 given with A reappears as the length in the CAST, while a computed text column
// keeps its bare name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RigheOrderBy,
    ::testing::Values(
        OrderByCase{"nessunaChiave", {}, kABC, {}}, OrderByCase{"singola", {{"b", false}}, kABC, {"ORDER BY T.B"}},
        OrderByCase{"singolaDesc", {{"b", false}, {"b", false}}, kABC, {"ORDER BY T.B DESC"}},
        OrderByCase{"multipla",
                    {{"a", false}, {"b", true}, {"b", true}, {"c", true}},
                    kABC,
                    {"ORDER BY T.A", ",T.B DESC", ",T.C"}},
        // The first key's column left the statement: the next one opens the ORDER BY.
        OrderByCase{"primaSparita",
                    {{"a", false}, {"b", true}, {"c", true}},
                    {{"B", "T.B"}, {"C", "T.C"}},
                    {"ORDER BY T.B", ",T.C"}},
        OrderByCase{"singolaSparita", {{"a", false}}, {{"B", "T.B"}}, {}},
        OrderByCase{"calcolataPerNome", {{"XTOT", false}}, {{"A", "T.A"}, {"XTOT", ""}}, {"ORDER BY XTOT"}},
        OrderByCase{"calcolataMinuscola", {{"Xtot", false}}, {{"A", "T.A"}, {"Xtot", ""}}, {"ORDER BY \"Xtot\""}},
        // A text column is ordered as a person reads it; a computed one by
        // its name alone, which is all the server takes.
        OrderByCase{"testo",
                    {{"a", false}, {"b", true}, {"b", true}},
                    {{"A", "T.A", 30}, {"B", "T.B"}},
                    {"ORDER BY CAST(T.A AS VARCHAR(30) CHARACTER SET WIN1252) COLLATE WIN_PTBR", ",T.B DESC"}},
        OrderByCase{"testoCalcolato", {{"XT", false}}, {{"XT", "", 10}}, {"ORDER BY XT"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// The personalised key uses its expression even though its result column has no origin.
TEST(RigheOrderBy, personalisedKeyNeedsNoOrigin)
{
    StatoOrdinamento s;
    const CampiPersonalizzati p{{"DESCR"}, {"UPPER(T.DESCR)"}};
    clickTitolo(s, campo("descr"), false, p, {});
    EXPECT_EQ(righeOrderBy(s, {{"DESCR", ""}}, p), QStringList{"ORDER BY UPPER(T.DESCR)"});
}

TEST(OrderByChiavePrimaria, joinsTheFieldsOfTheTable)
{
    // Each field is trimmed ("CODICE1 " gives CODICE1), prefixed with the table and comma-joined;
    // an empty list gives an empty string, not a bare ORDER BY.
    EXPECT_EQ(orderByChiavePrimaria("STOQUER", {"CODICE1 ", "CODICE2"}), "ORDER BY STOQUER.CODICE1,STOQUER.CODICE2");
    EXPECT_EQ(orderByChiavePrimaria("STOQUER", {}), QString());
}
