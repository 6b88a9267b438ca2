// Tables joined to a query and the rules of the advanced-processing menu.

#include "qbe/TabelleAggiunte.h"
#include "Righe.h"
#include "platform/QtPrinters.h"
#include "qbe/ElaborazioniAvanzate.h"

#include <gtest/gtest.h>

using namespace vardof::qbe;
using vardof::test::R;
using vardof::test::righe;
using vardof::test::tabella;

namespace {

// Builds a QString from a UTF-8 literal, to keep the expected values short.
QString q(const char *s)
{
    return QString::fromUtf8(s);
}

// Joins ZONE by its CODICE to the query's ZONA and adds its DESCR column. The first argument of
// aggiungiCollegamento is the query column and the second the joined column, as the expected
// A.CODICE row with condition ZONA shows.
TabellaDaAggiungere zone(ModoJoin modo = ModoJoin::Left)
{
    TabellaDaAggiungere t;
    t.nome = q("ZONE");
    t.aggiungiCollegamento(q("ZONA"), q("CODICE"));
    t.colonne << q("DESCR");
    t.modo = modo;
    return t;
}

// Three query columns with display values 1, 1 and 0, used as the starting rows of most tests.
const auto kClienti = righe({{"CODICE", 1}, {"NOME", 1}, {"ZONA", 0}});

// A join mode, and the display value and condition the header row must get for it.
struct CasoAggiunta
{
    const char *nome;
    ModoJoin modo;
    int mostraTestata;
    const char *condTestata;
};
// Prints only the case name when gtest shows a parameter.
void PrintTo(const CasoAggiunta &c, std::ostream *os)
{
    *os << c.nome;
}

class Aggiunta : public ::testing::TestWithParam<CasoAggiunta>
{ };
// The header row ZONE = A follows the existing rows. Next comes one row with value 8 per link: the
// joined column with its alias, and the query column as its condition. Last come the added columns
// with value 1, in the order they were given.
TEST_P(Aggiunta, appendsHeaderLinksAndColumns)
{
    TabIntTmp t;
    t.setRighe(kClienti);
    TabellaDaAggiungere z = zone(GetParam().modo);
    z.aggiungiCollegamento(q("NOME"), q("NOTE"));
    z.colonne << q("NOTE");
    ASSERT_EQ(aggiungiTabella(t, z), QString());
    EXPECT_EQ(t.righe(), righe({{"CODICE", 1},
                                {"NOME", 1},
                                {"ZONA", 0},
                                {"ZONE = A", GetParam().mostraTestata, GetParam().condTestata},
                                {"A.CODICE", 8, "ZONA"},
                                {"A.NOTE", 8, "NOME"},
                                {"A.DESCR", 1},
                                {"A.NOTE", 1}}));
}
// Left joins give the header 9 and right joins 3. LeftCondizioniPrima keeps 9 but puts P in the
// header's condition.
INSTANTIATE_TEST_SUITE_P(Casi, Aggiunta,
                         ::testing::Values(CasoAggiunta{"left", ModoJoin::Left, 9, ""},
                                           CasoAggiunta{"right", ModoJoin::Right, 3, ""},
                                           CasoAggiunta{"condizioniPrima", ModoJoin::LeftCondizioniPrima, 9, "P"}),
                         [](const auto &info) { return std::string(info.param.nome); });

// messaggio points to one of the message constants, so a case can name the exact text
// aggiungiTabella must return.
struct CasoRiporta
{
    const char *nome;
    bool conTabella, conLink, conColonna;
    const QString *messaggio;
};
void PrintTo(const CasoRiporta &c, std::ostream *os)
{
    *os << c.nome;
}

class Riporta : public ::testing::TestWithParam<CasoRiporta>
{ };
// The checks go table, then link, then column. A refused add returns the first failing message and
// leaves the rows exactly as they were.
TEST_P(Riporta, refusesInOrderAndAddsNothing)
{
    TabellaDaAggiungere z;
    if (GetParam().conTabella)
        z.nome = q("ZONE");
    if (GetParam().conLink)
        z.aggiungiCollegamento(q("ZONA"), q("CODICE"));
    if (GetParam().conColonna)
        z.colonne << q("DESCR");
    TabIntTmp t;
    t.setRighe(kClienti);
    EXPECT_EQ(aggiungiTabella(t, z), *GetParam().messaggio);
    EXPECT_EQ(t.righe(), kClienti);
}
// The nienteTabellaMaAltro case shows the missing table is reported first even when a link and a
// column are set.
INSTANTIATE_TEST_SUITE_P(Casi, Riporta,
                         ::testing::Values(CasoRiporta{"nienteTabella", false, false, false, &kMsgScegliereTabella},
                                           CasoRiporta{"nienteTabellaMaAltro", false, true, true,
                                                       &kMsgScegliereTabella},
                                           CasoRiporta{"nienteLink", true, false, true, &kMsgCreareCollegamento},
                                           CasoRiporta{"nienteColonna", true, true, false, &kMsgScegliereCampo}),
                         [](const auto &info) { return std::string(info.param.nome); });

// A repeated pair is kept once, and a pair with an empty query column is not added, so one link
// remains.
TEST(TabelleAggiunte, aRepeatedPairIsListedOnce)
{
    TabellaDaAggiungere z = zone();
    z.aggiungiCollegamento(q("ZONA"), q("CODICE"));
    z.aggiungiCollegamento(q(""), q("CODICE"));
    EXPECT_EQ(z.collegamenti.size(), 1u);
}

// Aliases are handed out as A., B., C. After removing B, the next free alias is B again, not C.
TEST(TabelleAggiunte, anAliasIsReusedAfterRemoval)
{
    TabIntTmp t;
    t.setRighe(kClienti);
    EXPECT_EQ(prefissoAlias(t), q("A."));
    ASSERT_EQ(aggiungiTabella(t, zone()), QString());
    TabellaDaAggiungere agenti;
    agenti.nome = q("AGENTI");
    agenti.aggiungiCollegamento(q("CODICE"), q("CLIENTE"));
    agenti.colonne << q("NOME");
    ASSERT_EQ(aggiungiTabella(t, agenti), QString());
    EXPECT_EQ(testate(t), (QStringList{q("ZONE = A"), q("AGENTI = B")}));
    // prefissoAlias gives the alias the next added table would get, here after A and B are taken.
    EXPECT_EQ(prefissoAlias(t), q("C."));
    ASSERT_EQ(eliminaTabella(t, q("AGENTI = B")), QString());
    EXPECT_EQ(prefissoAlias(t), q("B."));
    ASSERT_EQ(aggiungiTabella(t, agenti), QString());
    EXPECT_EQ(testate(t), (QStringList{q("ZONE = A"), q("AGENTI = B")}));
}

struct CasoPresente
{
    const char *nome;
    ModoJoin modoPrima;
    bool presente;
};
void PrintTo(const CasoPresente &c, std::ostream *os)
{
    *os << c.nome;
}

class Presente : public ::testing::TestWithParam<CasoPresente>
{ };
// The table is found by its exact name (ZON does not match), and only when it was added with a
// plain left join.
TEST_P(Presente, onlyAPlainLeftJoinCounts)
{
    TabIntTmp t;
    t.setRighe(kClienti);
    EXPECT_FALSE(tabellaGiaPresente(t, q("ZONE")));
    ASSERT_EQ(aggiungiTabella(t, zone(GetParam().modoPrima)), QString());
    EXPECT_EQ(tabellaGiaPresente(t, q("ZONE")), GetParam().presente);
    EXPECT_FALSE(tabellaGiaPresente(t, q("ZON")));
}
INSTANTIATE_TEST_SUITE_P(Casi, Presente,
                         ::testing::Values(CasoPresente{"left", ModoJoin::Left, true},
                                           CasoPresente{"right", ModoJoin::Right, false},
                                           CasoPresente{"condizioniPrima", ModoJoin::LeftCondizioniPrima, false}),
                         [](const auto &info) { return std::string(info.param.nome); });

// Only rows with display values 0 and 1 can be linked, joined columns like A.DESCR included. Rows
// with 5, 9, 8 and 7 are left out.
TEST(TabelleAggiunte, onlyCodes0And1CanBeLinked)
{
    TabIntTmp t = tabella({{"CODICE", 1},
                           {"ZONA", 0},
                           {"X", 5},
                           {"ZONE = A", 9},
                           {"A.CODICE", 8, "ZONA"},
                           {"A.DESCR", 1},
                           {"QUERY BLOCCATA", 7}});
    EXPECT_EQ(colonneCollegabili(t), (QStringList{q("CODICE"), q("ZONA"), q("A.DESCR")}));
}

// REGIONI links through A.DESCR, a column of ZONE, so ZONE cannot be removed while REGIONI is
// there. After both removals the rows equal the starting three again.
TEST(TabelleAggiunte, removalRefusedWhileAnotherTableIsLinked)
{
    TabIntTmp t;
    t.setRighe(kClienti);
    ASSERT_EQ(aggiungiTabella(t, zone()), QString());
    TabellaDaAggiungere regioni;
    regioni.nome = q("REGIONI");
    regioni.aggiungiCollegamento(q("A.DESCR"), q("NOME"));
    regioni.colonne << q("CAPOLUOGO");
    ASSERT_EQ(aggiungiTabella(t, regioni), QString());
    const auto prima = t.righe();
    EXPECT_EQ(eliminaTabella(t, q("ZONE = A")), kMsgTabellaCollegata);
    EXPECT_EQ(t.righe(), prima);
    EXPECT_EQ(eliminaTabella(t, q("REGIONI = B")), QString());
    EXPECT_EQ(eliminaTabella(t, q("ZONE = A")), QString());
    EXPECT_EQ(t.righe(), kClienti);
    // Unknown header: nothing to remove, nothing refused.
    EXPECT_EQ(eliminaTabella(t, q("ZONE = A")), QString());
}

// Removing ZONE drops its header, link and column rows, but the rows left keep their numbers 1, 5,
// 6 and 7 instead of being renumbered.
TEST(TabelleAggiunte, removalLeavesGapsInTheNumbers)
{
    TabIntTmp t = tabella({{"CODICE", 1},
                           {"ZONE = A", 9},
                           {"A.CODICE", 8, "CODICE"},
                           {"A.DESCR", 1},
                           {"AGENTI = B", 3},
                           {"B.CODICE", 8, "CODICE"},
                           {"B.NOME", 1}});
    ASSERT_EQ(eliminaTabella(t, q("ZONE = A")), QString());
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t.at(1).Numero, 5);
    EXPECT_EQ(t.at(3), (RigaInt{7, q("B.NOME"), 1, QString()}));
}

// ---- the advanced-processing menu --------------------------------------

struct CasoVoce
{
    const char *nome;
    VoceElaborazione voce;
    StatoElaborazione stato;
    const char *rifiuto; // "" accepted
};
void PrintTo(const CasoVoce &c, std::ostream *os)
{
    *os << c.nome;
}

class Voce : public ::testing::TestWithParam<CasoVoce>
{ };
// rifiutoVoce returns the refusal text for the menu item in that state, or an empty string when
// the item is allowed.
TEST_P(Voce, refusesWithTheFirstFailedCheck)
{
    EXPECT_EQ(rifiutoVoce(GetParam().voce, GetParam().stato), q(GetParam().rifiuto));
}
using V = VoceElaborazione;
// Builds a state from a level and the chain, union and blocked flags; the fifth field is always
// true in these cases.
StatoElaborazione st(int livello, bool catena, bool unione, bool bloccata)
{
    return StatoElaborazione{livello, catena, unione, bloccata, true};
}
// When chain and blocked are both set, CampiVisibili reports the blocked message. For
// EliminaSuccessiva, a missing chain and level 0 are each reported ahead of blocked.
// PassaSuccessiva and Chiudi are accepted here with union and blocked set.
INSTANTIATE_TEST_SUITE_P(
    Casi, Voce,
    ::testing::Values(CasoVoce{"campiLibera", V::CampiVisibili, st(0, false, false, false), ""},
                      CasoVoce{"campiBloccataECatena", V::CampiVisibili, st(1, true, false, true),
                               "Attenzione: operazione non possibile, la Query è bloccata!"},
                      CasoVoce{"campiCatena", V::CampiVisibili, st(1, true, false, false),
                               "Attenzione: operazione non possibile, la Query è successiva!"},
                      CasoVoce{"bloccaUnione", V::BloccaQuery, st(0, false, true, true),
                               "Attenzione: operazione non possibile, la Query è affiancata!"},
                      CasoVoce{"bloccaLibera", V::BloccaQuery, st(0, false, false, false), ""},
                      CasoVoce{"affiancaNonBloccata", V::AffiancaUnione, st(0, false, false, false),
                               "Attenzione: operazione non possibile, la Query deve essere bloccata!"},
                      CasoVoce{"affiancaBloccata", V::AffiancaUnione, st(0, false, false, true), ""},
                      CasoVoce{"togliSenzaUnione", V::TogliAffiancata, st(0, false, false, true),
                               "Attenzione: operazione non possibile, la Query deve avere almeno un affiancamento!"},
                      CasoVoce{"togliConUnione", V::TogliAffiancata, st(0, false, true, true), ""},
                      CasoVoce{"precedenteSenzaCatena", V::PassaPrecedente, st(1, false, false, false),
                               "Attenzione: operazione non possibile, la Query non è successiva!"},
                      CasoVoce{"precedenteLivello0", V::PassaPrecedente, st(0, true, false, false),
                               "Attenzione: operazione non possibile, nessuna query precedente!"},
                      CasoVoce{"precedenteLivello1", V::PassaPrecedente, st(1, true, false, false), ""},
                      CasoVoce{"successivaSempre", V::PassaSuccessiva, st(0, false, true, true), ""},
                      CasoVoce{"eliminaSenzaCatena", V::EliminaSuccessiva, st(2, false, false, true),
                               "Attenzione: operazione non possibile, nessuna query successiva presente!"},
                      CasoVoce{"eliminaLivello0", V::EliminaSuccessiva, st(0, true, false, true),
                               "Attenzione: operazione non possibile, query iniziale!"},
                      CasoVoce{"eliminaBloccata", V::EliminaSuccessiva, st(2, true, false, true),
                               "Attenzione: operazione non possibile, query bloccata!"},
                      CasoVoce{"eliminaAmmessa", V::EliminaSuccessiva, st(2, true, false, false), ""},
                      CasoVoce{"chiudi", V::Chiudi, st(0, true, true, true), ""}),
    [](const auto &info) { return std::string(info.param.nome); });

// The result texts of AffiancaUnione and TogliAffiancata differ from the item names, and Chiudi
// gives an empty text. Of the items checked, voceCatena is true for the three chain moves only.
TEST(ElaborazioniAvanzate, textsOfTheResult)
{
    EXPECT_EQ(risultatoVoce(V::CampiVisibili), q("CampiVisibili"));
    EXPECT_EQ(risultatoVoce(V::BloccaQuery), q("BloccaQuery"));
    EXPECT_EQ(risultatoVoce(V::AffiancaUnione), q("QueryAffiancata"));
    EXPECT_EQ(risultatoVoce(V::TogliAffiancata), q("TogliQueryAffiancata"));
    EXPECT_EQ(risultatoVoce(V::PassaPrecedente), q("PassaPrecedente"));
    EXPECT_EQ(risultatoVoce(V::PassaSuccessiva), q("PassaSuccessiva"));
    EXPECT_EQ(risultatoVoce(V::EliminaSuccessiva), q("EliminaSuccessiva"));
    EXPECT_EQ(risultatoVoce(V::Chiudi), QString());
    EXPECT_TRUE(voceCatena(V::PassaPrecedente) && voceCatena(V::PassaSuccessiva) && voceCatena(V::EliminaSuccessiva));
    EXPECT_FALSE(voceCatena(V::BloccaQuery) || voceCatena(V::AffiancaUnione) || voceCatena(V::Chiudi));
}

} // namespace
