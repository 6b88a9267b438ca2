// The stored form of a query on a real archive: interrogations and
// appearances written to STOINT / STOASP and read back, the change tests,
// the flags a load sets, a save that fails part-way, the fit of a saved
// appearance to a new answer; and, on the server, the answers the saved
// order, the aggregate conditions and the procedural functions give.

#include "StoricoDb.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/RunFeedback.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "qbe/Ordinamento.h"
#include "qbe/StoricoQuery.h"
#include "qbe/TIBFQuerForm.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vardof;
using namespace vardof::qbe;
using querystore::RigaStoAsp;

namespace {

// Fixture for the save and load tests. Each test starts with STOINT and STOASP emptied by the base
// fixture, and every call runs through the one transaction tra().
class Storico : public test::StoricoDb
{
protected:
    // One row of every kind, with the widest names and conditions the
    // tables hold and the characters a statement could trip on.
    static TabIntTmp interrogazioneCompleta()
    {
        TabIntTmp t;
        // The chain row comes first, the only place where a load counts a back link (see the
        // precedenteNonPrima case below); its condition holds a number written as text.
        t.append(kQueryPrecedente, MostraCatena, QStringLiteral("12"));
        t.append(QStringLiteral("CODICE"), MostraVisibile, QStringLiteral("(CODICE>=2)"));
        // The single quote in the condition must survive the write and the read unchanged.
        t.append(QStringLiteral("RAGIONESOCIALE"), MostraNascosto, QStringLiteral("D'ANGELO"));
        t.append(QStringLiteral("CITTA"), MostraVisibileGrigio, QStringLiteral("(DATAINSERIMENTO>='01/02/2024')"));
        // Double quotes and a non-ASCII character in the same condition must come back byte for
        // byte.
        t.append(QStringLiteral("FIDO"), MostraVisibileUnione, QStringLiteral("(CALC (SUM(FIDO)) AS \"Tot €\")"));
        // Header rows of joined tables have an empty QString condition, and the equality check
        // after a load compares it too.
        t.append(QStringLiteral("ZONE = A"), MostraTestataLeft, QString());
        t.append(QStringLiteral("A.CODICE"), MostraCollegamento, QStringLiteral("ZONA"));
        t.append(QStringLiteral("AGENTI = B"), MostraTestataRight, QString());
        // A 40-character name with a 1024-character condition of quotes. The failing-save test
        // shows that 41 characters already overflow the name column, so 40 is the widest name that
        // fits.
        t.append(QString(40, QLatin1Char('N')), MostraNascosto, QString(1024, QLatin1Char('\'')));
        t.append(kQueryBloccata, MostraBlocco, QStringLiteral("dati del blocco"));
        t.append(kQuerySuccessiva, MostraCatena, QStringLiteral("1000"));
        return t;
    }

    // Each call builds a new StoricoQuery over the fixture's transaction, so two objects in one
    // test read and write the same rows.
    StoricoQuery storico() { return StoricoQuery(tra()); }
    platform::ScopedServices m_services;
};

TEST_F(Storico, anInterrogationWithEveryRowKindComesBackAsItWent)
{
    // The key is (0, 5); the final check of this test changes only the first number, to 2000.
    const TabIntTmp scritta = interrogazioneCompleta();
    StoricoQuery s = storico();
    s.SalvaInterrogazioneSuStorico(0, 5, scritta);
    TabIntTmp letta;
    // A placeholder row the load must discard: the equality check fails if anything of it stays.
    letta.append(QStringLiteral("DA SOSTITUIRE"), MostraVisibile);
    SessioneQuery sessione;
    ASSERT_TRUE(s.RecuperaInterrogazionedaStorico(0, 5, letta, sessione));
    EXPECT_EQ(letta.righe(), scritta.righe());
    // After a load the cursor sits on the first row.
    EXPECT_EQ(letta.currentRow(), 0);
    // ControllaInterrogazioneSalvata returns true when the table differs from what is stored under
    // the key, so false means the stored rows match exactly.
    EXPECT_FALSE(s.ControllaInterrogazioneSalvata(0, 5, letta));
    // Another key holds nothing of it.
    EXPECT_TRUE(s.ControllaInterrogazioneSalvata(2000, 5, letta));
}

// A load under a key with no stored rows returns false, leaves the one row in place and sets
// neither the blocked nor the chain flag of the session.
TEST_F(Storico, aKeyWithoutRowsLeavesTheInterrogationAsItIs)
{
    TabIntTmp t;
    t.append(QStringLiteral("CODICE"), MostraVisibile);
    SessioneQuery sessione;
    EXPECT_FALSE(storico().RecuperaInterrogazionedaStorico(0, 99, t, sessione));
    ASSERT_EQ(t.size(), 1);
    EXPECT_EQ(t.at(0).Nome, QStringLiteral("CODICE"));
    EXPECT_FALSE(sessione.bloccata() || sessione.catena());
}

// One way to alter a saved interrogation. nome also names the generated test, through the lambda
// passed last to INSTANTIATE_TEST_SUITE_P.
struct CasoModifica
{
    const char *nome;
    std::function<void(TabIntTmp &)> modifica;
};

class Modifiche : public Storico, public ::testing::WithParamInterface<CasoModifica>
{ };

// Each case saves the full interrogation under (0, 6), applies one change and expects the check to
// report a difference.
TEST_P(Modifiche, anyDifferenceCountsAsAChange)
{
    StoricoQuery s = storico();
    TabIntTmp t = interrogazioneCompleta();
    s.SalvaInterrogazioneSuStorico(0, 6, t);
    GetParam().modifica(t);
    EXPECT_TRUE(s.ControllaInterrogazioneSalvata(0, 6, t));
}

// Each case touches one thing: a condition rewritten or emptied, a display value, the case of one
// name, one row added or removed, or only the row number of the last row. So every field of every
// row, and the row count, take part in the comparison.
INSTANTIATE_TEST_SUITE_P(
    Casi, Modifiche,
    ::testing::Values(CasoModifica{"condizione",
                                   [](TabIntTmp &t) { t.setCondizione(1, QStringLiteral("(CODICE>=3)")); }},
                      CasoModifica{"condizioneSvuotata", [](TabIntTmp &t) { t.setCondizione(2, QString()); }},
                      CasoModifica{"mostra", [](TabIntTmp &t) { t.toggle(2); }},
                      CasoModifica{"nome", [](TabIntTmp &t) { t.setNome(3, QStringLiteral("citta")); }},
                      CasoModifica{"rigaInPiu", [](TabIntTmp &t) { t.append(QStringLiteral("NOTE"), MostraNascosto); }},
                      CasoModifica{"rigaInMeno",
                                   [](TabIntTmp &t) {
                                       // The rows are copied, cut by one and set back, which
                                       // shortens the table without touching the rows that remain.
                                       auto r = t.righe();
                                       r.pop_back();
                                       t.setRighe(r);
                                   }},
                      CasoModifica{"numero",
                                   [](TabIntTmp &t) {
                                       auto r = t.righe();
                                       // Only the number of the last row changes; its name,
                                       // display value and condition stay as saved.
                                       r.back().Numero = 50;
                                       t.setRighe(r);
                                   }}),
    [](const auto &info) { return std::string(info.param.nome); });

// Two keys share the second number, 7. Rewriting (0, 7) with one row must leave (2000, 7) holding
// all eleven rows of interrogazioneCompleta.
TEST_F(Storico, aSaveReplacesTheRowsOfItsKeyOnly)
{
    StoricoQuery s = storico();
    TabIntTmp t = interrogazioneCompleta();
    s.SalvaInterrogazioneSuStorico(0, 7, t);
    s.SalvaInterrogazioneSuStorico(2000, 7, t);
    TabIntTmp corta;
    corta.append(QStringLiteral("CODICE"), MostraVisibile);
    // A shorter save replaces the rows of the key instead of merging with them, so the stored rows
    // then match the one-row table.
    s.SalvaInterrogazioneSuStorico(0, 7, corta);
    EXPECT_FALSE(s.ControllaInterrogazioneSalvata(0, 7, corta));
    EXPECT_FALSE(s.ControllaInterrogazioneSalvata(2000, 7, t));
    // The delete touches (0, 7) alone. leggiStoInt reads the raw stored rows of each key to
    // confirm this.
    s.EliminaInterrogazioneDaStorico(0, 7);
    EXPECT_TRUE(querystore::leggiStoInt(tra(), 0, 7).empty());
    EXPECT_EQ(querystore::leggiStoInt(tra(), 2000, 7).size(), size_t(t.size()));
}

TEST_F(Storico, aSaveThatFailsPartWayKeepsTheStoredRows)
{
    StoricoQuery s = storico();
    const TabIntTmp buona = interrogazioneCompleta();
    s.SalvaInterrogazioneSuStorico(0, 8, buona);
    // The good table plus one row whose name is one character too wide for the column.
    TabIntTmp cattiva = buona;
    // A name longer than the column: the insert of that row fails.
    cattiva.append(QString(41, QLatin1Char('X')), MostraVisibile);
    EXPECT_THROW(s.SalvaInterrogazioneSuStorico(0, 8, cattiva), db::Error);
    // Whatever commits next must not make the delete of the failed save final.
    tra().commitRetaining();
    // After the commit the stored rows still equal the good table, so the failed save left them as
    // they were.
    EXPECT_FALSE(s.ControllaInterrogazioneSalvata(0, 8, buona));

    const std::vector<RigaStoAsp> aspetto{{0, QStringLiteral("CODICE"), 6, 1, 0, 100}};
    // An appearance is first stored under the same key, so the failed save below has rows it could
    // lose.
    s.SalvaAspettoSuStorico(0, 8, aspetto);
    // Both rows carry field number 0. The save is expected to throw, and the appearance stored
    // just before must still be there after the next commit.
    EXPECT_THROW(
        s.SalvaAspettoSuStorico(0, 8, {{0, QStringLiteral("A"), 1, 1, 0, 0}, {0, QStringLiteral("B"), 1, 1, 0, 0}}),
        db::Error);
    tra().commitRetaining();
    EXPECT_FALSE(s.ControllaAspettoSalvato(0, 8, aspetto));
}

// One case for impostaIndicatori: the rows as (name, display value) pairs and the five flags the
// session must end with.
struct CasoIndicatori
{
    const char *nome;
    std::vector<std::pair<const char *, int>> righe;
    bool precedente, catena, successiva, bloccata, unione;
};

class Indicatori : public ::testing::TestWithParam<CasoIndicatori>
{ };

TEST_P(Indicatori, aLoadSetsTheFlagsOfItsRows)
{
    const CasoIndicatori &c = GetParam();
    std::vector<RigaInt> righe;
    // Row numbers start at 1 and follow list order. Conditions stay empty, so only names, display
    // values and position can set a flag.
    for (const auto &[nome, mostra] : c.righe)
        righe.push_back(RigaInt{int(righe.size()) + 1, QString::fromUtf8(nome), mostra, QString()});
    SessioneQuery s;
    impostaIndicatori(righe, s);
    EXPECT_EQ(s.precedente(), c.precedente);
    EXPECT_EQ(s.catena(), c.catena);
    EXPECT_EQ(s.successiva(), c.successiva);
    EXPECT_EQ(s.bloccata(), c.bloccata);
    EXPECT_EQ(s.unione(), c.unione);
}

// From the cases, a QUERY SUCCESSIVA row sets catena and successiva. A QUERY PRECEDENTE row sets
// precedente only when it is first, but catena in either position. QUERY BLOCCATA sets bloccata.
// In the unione case the UNION row sets unione, while the blocked rows around it set no chain
// flag.
INSTANTIATE_TEST_SUITE_P(
    Casi, Indicatori,
    ::testing::Values(
        CasoIndicatori{"semplice", {{"CODICE", 1}, {"CITTA", 0}}, false, false, false, false, false},
        CasoIndicatori{"successiva", {{"CODICE", 1}, {"QUERY SUCCESSIVA", 4}}, false, true, true, false, false},
        CasoIndicatori{"precedente", {{"QUERY PRECEDENTE", 4}, {"CODICE", 1}}, true, true, false, false, false},
        // The back link counts only as the first row.
        CasoIndicatori{
            "precedenteNonPrima", {{"CODICE", 1}, {"QUERY PRECEDENTE", 4}}, false, true, false, false, false},
        CasoIndicatori{"bloccata",
                       {{"CODICE", 1}, {"QUERY BLOCCATA", 7}, {"QUERY SUCCESSIVA", 4}},
                       false,
                       true,
                       true,
                       true,
                       false},
        CasoIndicatori{"unione",
                       {{"CODICE", 6}, {"QUERY BLOCCATA", 7}, {"UNION", 9}, {"CODICE", 1}, {"QUERY BLOCCATA", 7}},
                       false,
                       false,
                       false,
                       true,
                       true}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- appearance -----------------------------------------------------------------

TEST_F(Storico, anAppearanceComesBackAsItWentAndGivesItsCodes)
{
    StoricoQuery s = storico();
    // Three rows stored in list order, with positions 2, 0, 1, so a read that sorted by position
    // would not match. The 31-character name must come back whole.
    const std::vector<RigaStoAsp> aspetto{{0, QStringLiteral("CODICE"), 6, 1, 2, 10200},
                                          {1, QString(31, QLatin1Char('C')), 3, 0, 0, 0},
                                          {2, QStringLiteral("FIDO"), 12, 1, 1, 10112}};
    s.SalvaAspettoSuStorico(0, 9, aspetto);
    const auto letto = s.LeggiAspetto(0, 9);
    ASSERT_EQ(letto.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(letto[i].NCampo, aspetto[i].NCampo);
        EXPECT_EQ(letto[i].NomeCampo, aspetto[i].NomeCampo);
        EXPECT_EQ(letto[i].Dim, aspetto[i].Dim);
        EXPECT_EQ(letto[i].Vis, aspetto[i].Vis);
        EXPECT_EQ(letto[i].Pos, aspetto[i].Pos);
        EXPECT_EQ(letto[i].Raggruppa, aspetto[i].Raggruppa);
    }
    // ControllaAspettoSalvato also returns true on a difference, so false means the stored
    // appearance matches what was just saved.
    EXPECT_FALSE(s.ControllaAspettoSalvato(0, 9, aspetto));

    CodiciColonne codici;
    // Column 7 starts with code 2, to show that InizializzaRaggruppa clears columns that have no
    // stored row.
    codici.setCodice(7, 2);
    // Each stored row's Raggruppa lands in the column of its field number (here field number and
    // list order coincide): 0 gets 10200, 1 gets 0, 2 gets 10112, and column 7 is reset to 0.
    s.InizializzaRaggruppa(0, 9, codici);
    EXPECT_EQ(codici.codice(0), 10200);
    EXPECT_EQ(codici.codice(1), 0);
    EXPECT_EQ(codici.codice(2), 10112);
    EXPECT_EQ(codici.codice(7), 0);

    s.EliminaAspettoDaStorico(0, 9);
    EXPECT_TRUE(s.LeggiAspetto(0, 9).empty());
    // With nothing stored under the key, the check reports a change, matching aspettoCambiato on
    // an empty saved list.
    EXPECT_TRUE(s.ControllaAspettoSalvato(0, 9, aspetto));
}

struct CasoAspetto
{
    const char *nome;
    std::function<void(std::vector<RigaStoAsp> &)> modifica;
    bool cambiato;
};

class AspettoCambiato : public ::testing::TestWithParam<CasoAspetto>
{ };

// The saved appearance has two rows; each case changes one value or appends a row, and only the
// unchanged copy counts as equal.
TEST_P(AspettoCambiato, everyValueOfEveryRowCounts)
{
    const std::vector<RigaStoAsp> salvato{{0, QStringLiteral("CODICE"), 6, 1, 0, 0},
                                          {1, QStringLiteral("CITTA"), 20, 1, 1, 100}};
    std::vector<RigaStoAsp> catturato = salvato;
    GetParam().modifica(catturato);
    EXPECT_EQ(aspettoCambiato(salvato, catturato), GetParam().cambiato);
}

// The posizione case swaps the two positions, so the set of positions is the same and the rows
// still differ. This shows positions are compared row by row.
INSTANTIATE_TEST_SUITE_P(
    Casi, AspettoCambiato,
    ::testing::Values(CasoAspetto{"uguale", [](auto &) {}, false},
                      CasoAspetto{"larghezza", [](auto &a) { a[1].Dim = 21; }, true},
                      CasoAspetto{"visibilita", [](auto &a) { a[0].Vis = 0; }, true},
                      CasoAspetto{"posizione", [](auto &a) { std::swap(a[0].Pos, a[1].Pos); }, true},
                      CasoAspetto{"codice", [](auto &a) { a[1].Raggruppa = 101; }, true},
                      CasoAspetto{"nome", [](auto &a) { a[0].NomeCampo = QStringLiteral("CODICE2"); }, true},
                      CasoAspetto{"colonnaInPiu",
                                  [](auto &a) {
                                      a.push_back({2, QStringLiteral("FIDO"), 5, 1, 2, 0});
                                  },
                                  true}),
    [](const auto &info) { return std::string(info.param.nome); });

// An empty saved appearance counts as a change even against an empty capture.
TEST(AspettoCambiato, nothingSavedIsAChange)
{
    EXPECT_TRUE(aspettoCambiato({}, {}));
}

// ---- answers on the server ------------------------------------------------------

class Risposte : public Storico
{
protected:
    // Each call makes a new engine over CLIENTI. All engines share m_tab, m_sessione and m_avvisi,
    // so a session key set before the call is seen by the run.
    std::unique_ptr<TIBFQuerForm> motore()
    {
        return std::make_unique<TIBFQuerForm>(7, att(), tra(), att(), tra(), m_tab, QStringLiteral("CLIENTI"),
                                              m_sessione, QString(), QStringLiteral("DEMO"), m_avvisi);
    }
    QStringList colonna(int c)
    {
        // Every row is fetched first, so fetchedCount is the full size of the answer rather than
        // what was read so far.
        m_risposta.fetchAll();
        QStringList out;
        for (int r = 0; r < m_risposta.fetchedCount(); ++r)
            out << m_risposta.text(r, c);
        return out;
    }
    platform::MessageBoxFeedback m_avvisi;
    SessioneQuery m_sessione;
    TabIntTmp m_tab;
    TabRispTmp m_risposta;
};

// Names stored in a saved appearance, and whether it should fit an answer whose columns are CODICE
// and CITTA.
struct CasoFit
{
    const char *nome;
    std::vector<const char *> salvati;
    bool compatibile;
};

class Compatibilita : public Risposte, public ::testing::WithParamInterface<CasoFit>
{ };

TEST_P(Compatibilita, everySavedNameIsAColumnAndEveryColumnIsSaved)
{
    m_tab.append(QStringLiteral("CODICE"), MostraVisibile);
    m_tab.append(QStringLiteral("CITTA"), MostraVisibile);
    auto m = motore();
    ASSERT_TRUE(m->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta));
    std::vector<RigaStoAsp> aspetto;
    for (const char *nome : GetParam().salvati)
        aspetto.push_back({int(aspetto.size()), QString::fromUtf8(nome), 5, 1, int(aspetto.size()), 0});
    EXPECT_EQ(TIBFQuerForm::aspettoCompatibile(aspetto, m_risposta), GetParam().compatibile);
}

// From the cases, the fit ignores order but fails on a missing name, an extra name, a different
// name or a change of case.
INSTANTIATE_TEST_SUITE_P(Casi, Compatibilita,
                         ::testing::Values(CasoFit{"uguale", {"CODICE", "CITTA"}, true},
                                           CasoFit{"altroOrdine", {"CITTA", "CODICE"}, true},
                                           CasoFit{"colonnaPersa", {"CODICE"}, false},
                                           CasoFit{"colonnaInPiu", {"CODICE", "CITTA", "ZONA"}, false},
                                           CasoFit{"altroNome", {"CODICE", "CITY"}, false},
                                           CasoFit{"maiuscole", {"codice", "CITTA"}, false}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Risposte, theSavedOrderIsPutOnTheAnswerAfterARun)
{
    m_tab.append(QStringLiteral("CODICE"), MostraVisibile);
    m_tab.append(QStringLiteral("CITTA"), MostraVisibile);
    m_tab.append(QStringLiteral("RAGIONESOCIALE"), MostraVisibile);
    // By CITTA, then CODICE, descending (only the last key is).
    storico().SalvaAspettoSuStorico(0, 3,
                                    {{0, QStringLiteral("CODICE"), 6, 1, 0, 10200},
                                     {1, QStringLiteral("CITTA"), 10, 1, 1, 10100},
                                     {2, QStringLiteral("RAGIONESOCIALE"), 20, 1, 2, 0}});
    // The session key points the run at the appearance saved just above under (0, 3).
    m_sessione.setChiaveStorico(0, 3);
    auto m = motore();
    std::vector<RigaStoAsp> applicato;
    // The appearance step is replaced by a capture, so the test can count the rows handed to it
    // after the run.
    m->setApplicaAspetto([&](TabRispTmp &, const std::vector<RigaStoAsp> &a) { applicato = a; });
    ASSERT_TRUE(m->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta));
    // The last four items of the statement. CITTA, with code 10100, comes before CODICE, with
    // 10200, so the order is column 2 then column 1. RAGIONESOCIALE, with code 0, is left out.
    EXPECT_EQ(m_risposta.SQL().mid(m_risposta.SQL().size() - 4), (QStringList{"ORDER BY", "2, ", "1", "DESCENDING"}));
    EXPECT_TRUE(m_sessione.ordinata());
    EXPECT_EQ(applicato.size(), 3u);
    // MILANO sorts before Milano, NAPOLI, ROMA.
    EXPECT_EQ(colonna(0), (QStringList{"1", "3", "2", "4"}));

    // Taking every column out of the key takes the ORDER BY off again.
    AggiornaCodici(m_sessione.codici(), 3, {}, {}, false);
    // With no column in the key, the ORDER BY is dropped, the session is no longer ordered, and
    // the answer still has its four rows.
    m->ApplicaOrdinamento(m_risposta);
    EXPECT_FALSE(m_sessione.ordinata());
    EXPECT_FALSE(m_risposta.testo().contains(QStringLiteral("ORDER BY")));
    EXPECT_EQ(colonna(0).size(), 4);
}

TEST_F(Risposte, anOrderTheServerRefusesLeavesTheAnswerAsItWas)
{
    m_tab.append(QStringLiteral("CODICE"), MostraVisibile);
    auto m = motore();
    ASSERT_TRUE(m->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta));
    // A clause no ORDER BY may follow.
    m_risposta.SQL() << QStringLiteral("ROWS 2");
    m_risposta.reopen();
    const QStringList prima = m_risposta.SQL();
    // A nonzero code on column 0 makes ApplicaOrdinamento add an ORDER BY after the ROWS clause,
    // which the server refuses.
    m_sessione.codici().setCodice(0, 100);
    EXPECT_THROW(m->ApplicaOrdinamento(m_risposta), db::Error);
    // After the refusal the statement is back to its earlier text, the answer is still open and
    // the session is not marked ordered.
    EXPECT_EQ(m_risposta.SQL(), prima);
    EXPECT_TRUE(m_risposta.isOpen());
    EXPECT_FALSE(m_sessione.ordinata());
}

// One server run: rows as (name, display value, condition), the answer column to read and its
// expected texts.
struct CasoEsecuzione
{
    const char *nome;
    std::vector<std::tuple<const char *, int, const char *>> righe;
    int colonna;
    QStringList valori;
};

class Esecuzioni : public Risposte, public ::testing::WithParamInterface<CasoEsecuzione>
{ };

TEST_P(Esecuzioni, theServerAnswers)
{
    for (const auto &[nome, mostra, condizione] : GetParam().righe)
        m_tab.append(QString::fromUtf8(nome), mostra, QString::fromUtf8(condizione));
    auto m = motore();
    // If the run fails, the engine's last error and the statement text are printed to show why.
    ASSERT_TRUE(m->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta))
        << m->ultimoErrore().toStdString() << "\n"
        << m_risposta.testo().toStdString();
    EXPECT_EQ(colonna(GetParam().colonna), GetParam().valori);
}

// Each case runs on the suite's CLIENTI rows, and numbers come back as text with a decimal comma.
// The SOMMAPROG cases check running totals in CODICE order; with CODICE DESC the rows themselves
// come back as 3, 2, 1. SUMNOGROUP puts the total of two rows on each of them: 1000,50 + 250,00 =
// 1250,50.
INSTANTIATE_TEST_SUITE_P(
    Casi, Esecuzioni,
    ::testing::Values(
        CasoEsecuzione{"conteggioPerZona",
                       {{"ZONA", 1, "(ZONA IS NOT NULL)"}, {"CODICE", 0, "(CALC (COUNT(CODICE)) AS TOT)"}},
                       1,
                       {"2", "1"}},
        CasoEsecuzione{"sommaPerZona",
                       {{"ZONA", 1, "(ZONA IS NOT NULL)"}, {"FIDO", 0, "(CALC (SUM(FIDO)) AS VALORE)"}},
                       1,
                       {"1000,50", "250,00"}},
        CasoEsecuzione{"sommaProgressiva",
                       {{"CODICE", 1, ""}, {"FIDO", 0, "(CALC (SOMMAPROG(FIDO,CODICE)) AS PROG)"}},
                       1,
                       // A NULL adds nothing: the sum goes on as it was.
                       {"1000,50", "1250,50", "1250,50", "1250,50"}},
        CasoEsecuzione{"sommaProgressivaDecrescente",
                       {{"CODICE", 1, "(CODICE < 4)"}, {"FIDO", 0, "(CALC (SOMMAPROG(FIDO,CODICE DESC)) AS PROG)"}},
                       0,
                       {"3", "2", "1"}},
        CasoEsecuzione{"parteIntera",
                       {{"CODICE", 1, "(CODICE < 3)"}, {"FIDO", 0, "(CALC (INTEROQMT(FIDO)) AS INTERO)"}},
                       1,
                       {"1000", "250"}},
        CasoEsecuzione{"sommaSenzaRaggruppamento",
                       {{"CODICE", 1, "(CODICE < 3)"}, {"FIDO", 0, "(CALC (SUMNOGROUP(FIDO)) AS TUTTI)"}},
                       1,
                       {"1250,50", "1250,50"}}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
