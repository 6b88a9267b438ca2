// A chain of queries run on real tables: forward (creating the following
// queries), the answers of each level, back, forward over queries that
// exist, removal of the last link and the refusal of a middle one.

#include "Righe.h"
#include "StoricoDb.h"

#include "db/Catalog.h"
#include "db/Statement.h"
#include "platform/RunFeedback.h"
#include "platform/Services.h"
#include "qbe/Catena.h"
#include "qbe/MotoreCatena.h"
#include "qbe/ValidazioneRisposta.h"
#include "querystore/StoredQueryTables.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::qbe;
using test::R;
using test::righe;

namespace {

// The engine, the history and the chain are all built over the same m_tab, m_risposta and
// m_sessione0, so the tests read m_tab after each chain step to see which level's rows the chain
// has loaded.
class Catena : public test::StoricoDb
{
protected:
    void SetUp() override
    {
        StoricoDb::SetUp();
        m_sessione0.setChiaveStorico(1, 55);
        // The engine runs for user 7, which is why the answer table of level 0 is expected as
        // TMP_RSUCC0007_0000.
        m_motore = std::make_unique<TIBFQuerForm>(7, att(), tra(), att(), tra(), m_tab, QStringLiteral("CLIENTI"),
                                                  m_sessione0, QString(), QStringLiteral("DEMO"), m_avvisi);
        m_storico = std::make_unique<StoricoQuery>(tra());
        m_catena = std::make_unique<MotoreCatena>(*m_motore, *m_storico, tra(), m_tab, m_risposta,
                                                  QStringLiteral("CLIENTI"), m_sessione0);
        // Level 0: customers of zone N, code and city shown.
        m_tab.setRighe(righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 1}, {"ZONA", 0, "(ZONA = 'N')"}}));
        // Level 0 is saved before any step so that going back to level 0 has stored rows to
        // reload. Once a step is taken, those rows also carry the marker of the following query.
        m_storico->SalvaInterrogazioneSuStorico(1, 55, m_tab);
    }
    void TearDown() override
    {
        // Teardown closes the open answer first, then releases the objects in the reverse of their
        // building order, because the chain was built from the engine and the history.
        m_risposta.close();
        m_catena.reset();
        m_storico.reset();
        m_motore.reset();
        StoricoDb::TearDown();
    }

    // The codes of the current level's answer, in order.
    QStringList codici()
    {
        // EXPECT rather than ASSERT, so a failed run still returns a list and the comparison in
        // the test shows what came back.
        EXPECT_TRUE(m_motore->EseguiInterrogazione(m_tab, QStringLiteral("CLIENTI"), m_risposta))
            << m_motore->ultimoErrore().toStdString();
        m_risposta.fetchAll();
        QStringList out;
        const int c = m_risposta.indexOfColonna(QStringLiteral("CODICE"));
        // After fetchAll the fetched count is the whole answer, so every row's CODICE is read.
        for (int r = 0; r < m_risposta.fetchedCount(); ++r)
            out << m_risposta.text(r, c);
        // Closed, so the next run or chain step starts without an open answer.
        m_risposta.close();
        return out;
    }

    void condizione(const QString &nome, const QString &cond)
    {
        const int i = m_tab.indexOfNome(nome);
        // A failed ASSERT here only leaves this helper; the test goes on with the condition unset.
        ASSERT_GE(i, 0) << nome.toStdString();
        m_tab.setCondizione(i, cond);
    }

    platform::ScopedServices m_services;
    platform::MessageBoxFeedback m_avvisi;
    SessioneQuery m_sessione0;
    TabIntTmp m_tab;
    TabRispTmp m_risposta;
    std::unique_ptr<TIBFQuerForm> m_motore;
    std::unique_ptr<StoricoQuery> m_storico;
    std::unique_ptr<MotoreCatena> m_catena;
};

TEST_F(Catena, threeLevelsForwardAndBack)
{
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(m_catena->prossimoNumero(), 1);

    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    EXPECT_EQ(m_catena->livello(), 1);
    EXPECT_EQ(m_catena->sessione().codiceCatena(), 1);
    EXPECT_TRUE(m_catena->sessione().catena());
    EXPECT_TRUE(m_catena->sessione().precedente());
    // Level 1 keeps only the columns level 0 showed (CODICE, CITTA), after a QUERY PRECEDENTE row
    // with code 4 whose condition is the stored key's second part. The hidden RAGIONESOCIALE and
    // ZONA, with its condition, are gone.
    EXPECT_EQ(m_tab.righe(), righe({{"QUERY PRECEDENTE", 4, "55"}, {"CODICE", 1}, {"CITTA", 1}}));
    // The step wrote level 0's answer into this table, and level 1 queries it, so the codes are
    // still 1 and 3.
    EXPECT_TRUE(db::catalog::relationExists(att(), tra(), QStringLiteral("TMP_RSUCC0007_0000")));
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

    condizione(QStringLiteral("CODICE"), QStringLiteral("(CODICE > 1)"));
    // Saved under the chain number just given (kCodice1Catena, 1), so that the later steps forward
    // find this narrowed query rather than the one first created.
    m_storico->SalvaInterrogazioneSuStorico(kCodice1Catena, 1, m_tab);
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("3")}));

    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    EXPECT_EQ(m_catena->livello(), 2);
    EXPECT_EQ(m_catena->sessione().codiceCatena(), 2);
    // The first row of level 2 points back to query 1 with the chain show code.
    EXPECT_EQ(m_tab.at(0), (RigaInt{1, kQueryPrecedente, MostraCatena, QStringLiteral("1")}));
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("3")}));

    // Back to level 1: its rows carry the marker of the query after it.
    ASSERT_TRUE(m_catena->PassaAQueryPrecedente());
    EXPECT_EQ(m_catena->livello(), 1);
    // On the way back, level 1 is reloaded with a marker naming query 2 as its following query.
    EXPECT_EQ(numeroSuccessiva(m_tab), 2.0);
    EXPECT_TRUE(m_catena->sessione().successiva());
    // Back to level 0: the stored query's own rows, marker kept.
    ASSERT_TRUE(m_catena->PassaAQueryPrecedente());
    EXPECT_EQ(m_catena->livello(), 0);
    EXPECT_EQ(m_tab.size(), 5);
    EXPECT_EQ(numeroSuccessiva(m_tab), 1.0);
    // Level 0 has no previous query: the step is refused and the chain stays where it is.
    EXPECT_FALSE(m_catena->PassaAQueryPrecedente());

    // Forward again over the queries that exist: nothing new is created.
    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    EXPECT_EQ(m_catena->livello(), 2);
    // The two steps forward reuse queries 1 and 2, so the next number stays 3. Level 1's stored
    // condition (CODICE > 1) still narrows level 2 to code 3.
    EXPECT_EQ(m_catena->prossimoNumero(), 3);
    EXPECT_EQ(codici(), (QStringList{QStringLiteral("3")}));
}

TEST_F(Catena, removingTheLastLink)
{
    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    ASSERT_TRUE(m_catena->PassaAQueryPrecedente());
    // Level 1 has a following query: it is not the last link.
    const auto prima = m_tab.righe();
    // Only the query with no following query can be removed. The refusal returns this message and
    // leaves the rows and the level as they were.
    EXPECT_EQ(m_catena->EliminaUltimaQuerySuccessiva(), kMsgSoloUltimaSuccessiva);
    EXPECT_EQ(m_tab.righe(), prima);
    EXPECT_EQ(m_catena->livello(), 1);

    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    EXPECT_EQ(m_catena->EliminaUltimaQuerySuccessiva(), QString());
    EXPECT_EQ(m_catena->livello(), 1);
    EXPECT_FALSE(numeroSuccessiva(m_tab).has_value());
    EXPECT_FALSE(m_catena->sessione().successiva());
    TabIntTmp tolta;
    SessioneQuery st;
    EXPECT_FALSE(m_storico->RecuperaInterrogazionedaStorico(kCodice1Catena, 2, tolta, st));

    // Level 1 is now the last link, so it can go too. That ends the chain: level 0 returns to the
    // four rows saved in SetUp, without the marker.
    EXPECT_EQ(m_catena->EliminaUltimaQuerySuccessiva(), QString());
    EXPECT_EQ(m_catena->livello(), 0);
    EXPECT_FALSE(m_catena->sessione().catena());
    EXPECT_EQ(m_tab.righe(), righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 1}, {"ZONA", 0, "(ZONA = 'N')"}}));
    // Stored so too, and the numbers start again from 1.
    TabIntTmp salvata;
    SessioneQuery s;
    ASSERT_TRUE(m_storico->RecuperaInterrogazionedaStorico(1, 55, salvata, s));
    EXPECT_EQ(salvata.righe(), m_tab.righe());
    EXPECT_EQ(m_catena->prossimoNumero(), 1);
}

TEST_F(Catena, validationRefusesTheStepOntoAnExistingFollowingQuery)
{
    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    ASSERT_TRUE(m_catena->PassaAQueryPrecedente());
    // The validator is installed only after going back, so the first step is not checked and only
    // the step onto the existing query 1 calls it.
    int chiamate = 0;
    m_catena->setValidazione([&chiamate](const SessioneQuery &, TabRispTmp &, TabIntTmp &) {
        ++chiamate;
        return false;
    });
    EXPECT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Rifiutato);
    EXPECT_EQ(chiamate, 1);
    EXPECT_EQ(m_catena->livello(), 0);
    // A refused step keeps level 0 and its marker naming query 1.
    EXPECT_EQ(numeroSuccessiva(m_tab), 1.0);
}

TEST_F(Catena, aRunErrorStopsTheStep)
{
    condizione(QStringLiteral("ZONA"), QStringLiteral("(NONESISTE = 1)"));
    platform::ScopedServices zitto;
    // The unknown column in ZONA's condition makes running level 0 fail, so the step stops before
    // any level change.
    EXPECT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::ErroreEsecuzione);
    EXPECT_EQ(m_catena->livello(), 0);
    // The new marker is already saved with the query.
    EXPECT_TRUE(numeroSuccessiva(m_tab).has_value());
}

// A changed first query moved forward over its existing following query
// (CODICE and CITTA shown): the check accepts, adapts or refuses.
struct CasoValidazione
{
    // Printed by PrintTo and used as the suffix of each instance's name.
    const char *nome;
    std::vector<RigaInt> primaQuery; // level 0 as changed by the user
    int mostraCittaSeguente;         // CITTA's code in the following query
    bool rispostaOk;                 // the answer to every question
    // The result expected from the step forward.
    MotoreCatena::Esito esito;
    // Every question the check asks, in the order asked; empty when it asks none.
    QStringList domande;
    std::vector<RigaInt> seguenteDopo; // stored rows of query 1 afterwards
    bool primaRipristinata;            // level 0 back to its stored rows
};
// gtest calls this to print a case's parameter in failure messages, so only its name shows.
void PrintTo(const CasoValidazione &c, std::ostream *os)
{
    *os << c.nome;
}

class Validazione : public Catena, public ::testing::WithParamInterface<CasoValidazione>
{ };
TEST_P(Validazione, weighsTheChangedQueryAgainstTheFollowingOne)
{
    const CasoValidazione &c = GetParam();
    // The first step creates query 1. CITTA's show code is then set there and saved, and the test
    // goes back, so each case starts at level 0 with an existing following query.
    ASSERT_EQ(m_catena->PassaAQuerySuccessiva(), MotoreCatena::Esito::Fatto);
    m_tab.setMostra(m_tab.indexOfNome(QStringLiteral("CITTA")), c.mostraCittaSeguente);
    m_storico->SalvaInterrogazioneSuStorico(kCodice1Catena, 1, m_tab);
    ASSERT_TRUE(m_catena->PassaAQueryPrecedente());
    const auto salvata = m_tab.righe();

    auto righeUtente = c.primaQuery;
    // The user's rows end with the following-query marker numbered after the last row, as the
    // reloaded level 0 carries it.
    righeUtente.push_back(RigaInt{int(righeUtente.size()) + 1, kQuerySuccessiva, MostraCatena, QStringLiteral("1")});
    m_tab.setRighe(righeUtente);
    QStringList domande;
    // The check is ValidazioneNuovaRisposta, run with the session's appearance key and the
    // answer's columns. Each question is recorded and answered with the case's rispostaOk, and
    // only accettata decides the step.
    m_catena->setValidazione([&](const SessioneQuery &s, TabRispTmp &risposta, TabIntTmp &tab) {
        return ValidazioneNuovaRisposta(*m_storico, s.codice1Aspetto(), s.codice2Aspetto(), colonneRisposta(risposta),
                                        tab,
                                        [&](const QString &d) {
                                            domande << d;
                                            return c.rispostaOk;
                                        })
            .accettata;
    });
    EXPECT_EQ(m_catena->PassaAQuerySuccessiva(), c.esito);
    EXPECT_EQ(domande, c.domande);
    TabIntTmp seguente;
    SessioneQuery s;
    ASSERT_TRUE(m_storico->RecuperaInterrogazionedaStorico(kCodice1Catena, 1, seguente, s));
    // Query 1 as the history holds it after the step, whether the check adapted it or not.
    EXPECT_EQ(seguente.righe(), c.seguenteDopo);
    if (c.primaRipristinata) {
        EXPECT_EQ(m_tab.righe(), salvata);
    }
    // An accepted step lands on level 1; any other result leaves level 0.
    if (c.esito == MotoreCatena::Esito::Fatto)
        EXPECT_EQ(m_catena->livello(), 1);
    else
        EXPECT_EQ(m_catena->livello(), 0);
}
// Query 1's rows as the first step built them, before any adaptation.
const auto kSeguente = righe({{"QUERY PRECEDENTE", 4, "55"}, {"CODICE", 1}, {"CITTA", 1}});
const auto kSeguenteCittaNascosta = righe({{"QUERY PRECEDENTE", 4, "55"}, {"CODICE", 1}, {"CITTA", 0}});
// The cases run as follows. An unchanged query asks nothing. A changed condition alone asks once
// whether to update the history. CITTA hidden at level 0 while shown in query 1 is refused after
// asking to restore, and the rows come back only on yes. If query 1 also hides CITTA, CITTA is
// dropped from query 1 without asking. A newly shown RAGIONESOCIALE is added to query 1 hidden, in
// level 0's order.
INSTANTIATE_TEST_SUITE_P(
    Casi, Validazione,
    ::testing::Values(
        CasoValidazione{"invariata",
                        righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 1}, {"ZONA", 0, "(ZONA = 'N')"}}),
                        1,
                        true,
                        MotoreCatena::Esito::Fatto,
                        {},
                        kSeguente,
                        false},
        CasoValidazione{"soloCondizione",
                        righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 1}, {"ZONA", 0, "(ZONA = 'S')"}}),
                        1,
                        true,
                        MotoreCatena::Esito::Fatto,
                        {kMsgAggiornareStorico},
                        kSeguente,
                        false},
        CasoValidazione{"persaMostrataRipristino",
                        righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 0}, {"ZONA", 0, "(ZONA = 'N')"}}),
                        1,
                        true,
                        MotoreCatena::Esito::Rifiutato,
                        {kMsgRipristino},
                        kSeguente,
                        true},
        CasoValidazione{"persaMostrataSenzaRipristino",
                        righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 0}, {"ZONA", 0, "(ZONA = 'N')"}}),
                        1,
                        false,
                        MotoreCatena::Esito::Rifiutato,
                        {kMsgRipristino},
                        kSeguente,
                        false},
        CasoValidazione{"persaNascostaAdattata",
                        righe({{"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 0}, {"ZONA", 0, "(ZONA = 'N')"}}),
                        0,
                        true,
                        MotoreCatena::Esito::Fatto,
                        {},
                        righe({{"QUERY PRECEDENTE", 4, "55"}, {"CODICE", 1}}),
                        false},
        CasoValidazione{"nuovaAdattata",
                        righe({{"CODICE", 1}, {"RAGIONESOCIALE", 1}, {"CITTA", 1}, {"ZONA", 0, "(ZONA = 'N')"}}),
                        1,
                        true,
                        MotoreCatena::Esito::Fatto,
                        {},
                        righe({{"QUERY PRECEDENTE", 4, "55"}, {"CODICE", 1}, {"RAGIONESOCIALE", 0}, {"CITTA", 1}}),
                        false}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
