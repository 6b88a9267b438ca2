// The chain moves of a query window without the window: the user's chain
// semaphore taken before moving on and let go back at the first query, a
// second session of the same user refused meanwhile, the question before
// going back over a changed query, a refused removal and a server error
// told through the feedback the window lends.

#include "Righe.h"
#include "StoricoDb.h"

#include "db/Statement.h"
#include "platform/RunFeedback.h"
#include "platform/Services.h"
#include "qbe/Catena.h"
#include "qbe/MotoreCatena.h"
#include "qbe/NavigatoreCatena.h"
#include "qbe/SemaforoCatena.h"
#include "qbe/ValidazioneRisposta.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::qbe;
using test::righe;

namespace {

constexpr int kUtente = 7;

// Each test starts from a navigator at level 0 holding no semaphore, over a three-row query table
// whose query is already stored in the history under the key 1, 56.
class Navigatore : public test::StoricoDb
{
protected:
    // Order matters here: the history transaction is started before the engine and the history are
    // built on it, and the table's query is stored before the navigator is made, so the first
    // query already has stored rows.
    void SetUp() override
    {
        StoricoDb::SetUp();
        m_traStorico = std::make_unique<db::Transaction>(att());
        m_traStorico->start();
        // The key 1, 56 is the same one the first query is stored under a few lines below.
        m_sessione0.setChiaveStorico(1, 56);
        m_motore = std::make_unique<TIBFQuerForm>(kUtente, att(), tra(), att(), *m_traStorico, m_tab,
                                                  QStringLiteral("CLIENTI"), m_sessione0, QString(),
                                                  QStringLiteral("DEMO"), m_avvisi);
        m_storico = std::make_unique<StoricoQuery>(*m_traStorico);
        m_tab.setRighe(righe({{"CODICE", 1}, {"CITTA", 1}, {"ZONA", 0, "(ZONA = 'N')"}}));
        m_storico->SalvaInterrogazioneSuStorico(1, 56, m_tab);
        m_navigatore = nuovo(m_avvisi);
    }
    // Teardown goes in reverse order of construction: the answer table and the navigator go before
    // the history and engine they were given, and the history transaction is committed only if it
    // is still active.
    void TearDown() override
    {
        m_risposta.close();
        m_navigatore.reset();
        m_storico.reset();
        m_motore.reset();
        if (m_traStorico->isActive())
            m_traStorico->commit();
        m_traStorico.reset();
        StoricoDb::TearDown();
    }

    // The navigator shares the fixture's engine, history, tables and session, but takes its own
    // feedback, so a second window of the same user can keep its own record of warnings.
    std::unique_ptr<NavigatoreCatena> nuovo(platform::RunFeedback &avvisi)
    {
        return std::make_unique<NavigatoreCatena>(kUtente, *m_motore, *m_storico, att(), *m_traStorico, m_tab,
                                                  m_risposta, QStringLiteral("CLIENTI"), m_sessione0, avvisi);
    }

    // Whether another session of the same user could walk chains now.
    bool semaforoLibero()
    {
        // A fresh semaphore object for the same user on the same attachment; only the result Preso
        // counts as free.
        SemaforoCatena altro(kUtente, att());
        QString m;
        return altro.prendi(m) == SemaforoCatena::Esito::Preso;
    }

    // Returns the texts of every question asked so far, in order; tests use it as a failure
    // message and to compare against the expected questions.
    QStringList testi() const
    {
        QStringList out;
        for (const auto &q : m_avvisi.asked)
            out << q.text;
        return out;
    }

    platform::ScopedServices m_services;
    platform::RecordingFeedback m_avvisi;
    SessioneQuery m_sessione0;
    TabIntTmp m_tab;
    TabRispTmp m_risposta;
    std::unique_ptr<db::Transaction> m_traStorico;
    std::unique_ptr<TIBFQuerForm> m_motore;
    std::unique_ptr<StoricoQuery> m_storico;
    std::unique_ptr<NavigatoreCatena> m_navigatore;
};

TEST_F(Navigatore, theSemaphoreIsHeldWhileTheChainIsAwayFromItsFirstQuery)
{
    ASSERT_TRUE(m_navigatore->prendiSemaforo()) << testi().join(u'|').toStdString();
    EXPECT_TRUE(m_navigatore->semaforoPreso());
    EXPECT_TRUE(m_navigatore->prendiSemaforo()); // held already: kept

    // A second window of the same user is refused with the warning.
    platform::RecordingFeedback secondiAvvisi;
    // The second navigator is the same user's second window, so only its own feedback may receive
    // the refusal, and it must be exactly one warning.
    auto secondo = nuovo(secondiAvvisi);
    EXPECT_FALSE(secondo->prendiSemaforo());
    ASSERT_EQ(secondiAvvisi.asked.size(), 1);
    EXPECT_EQ(secondiAvvisi.asked.front().kind, platform::Warning);
    EXPECT_EQ(secondiAvvisi.asked.front().text, kMsgQuerySuccessiveStessoUtente);
    secondo.reset();

    // Two moves on and one back leave the chain at level 1: the semaphore must still be held there
    // and refused to anyone else.
    m_navigatore->passaASuccessiva();
    m_navigatore->passaASuccessiva();
    EXPECT_EQ(m_navigatore->livello(), 2);
    m_navigatore->passaAPrecedente(false);
    EXPECT_EQ(m_navigatore->livello(), 1);
    EXPECT_TRUE(m_navigatore->semaforoPreso());
    EXPECT_FALSE(semaforoLibero());

    // Only reaching level 0 lets the semaphore go, after which another session can take it.
    m_navigatore->passaAPrecedente(false);
    EXPECT_EQ(m_navigatore->livello(), 0);
    EXPECT_FALSE(m_navigatore->semaforoPreso());
    EXPECT_TRUE(semaforoLibero());
    EXPECT_TRUE(m_avvisi.asked.isEmpty()) << testi().join(u'|').toStdString();
}

TEST_F(Navigatore, goingBackOverAChangedQueryAsksOnlyWhenTheWindowWantsIt)
{
    // chiedi is the flag the window passes when going back, risposta the one prepared answer,
    // domande the questions expected, and salvata whether the changed query should end up in the
    // history.
    struct Caso
    {
        bool chiedi;
        platform::Answer risposta;
        QStringList domande;
        bool salvata;
    };
    // The three cases: no question and nothing saved; the question cancelled and nothing saved;
    // the question confirmed and the change saved.
    const Caso casi[] = {
        {false, platform::Answer::Ok, {}, false},
        {true, platform::Answer::Cancel, {kMsgAggiornareStorico}, false},
        {true, platform::Answer::Ok, {kMsgAggiornareStorico}, true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.chiedi ? (c.salvata ? "salva" : "non salva") : "senza domanda");
        // All cases reuse one navigator, so each must end back at level 0 with the semaphore let
        // go, or the next prendiSemaforo fails.
        m_avvisi.asked.clear();
        m_avvisi.answers = {c.risposta};
        ASSERT_TRUE(m_navigatore->prendiSemaforo());
        m_navigatore->passaASuccessiva();
        ASSERT_EQ(m_navigatore->livello(), 1);
        // The chain number read at level 1 is the one under which a confirmed change would be
        // stored.
        const double numero = m_navigatore->sessione().codiceCatena();
        const int citta = m_tab.indexOfNome(QStringLiteral("CITTA"));
        ASSERT_GE(citta, 0);
        // Changing CITTA's condition makes the level-1 query differ from what was stored; the copy
        // is taken before going back, so it is exactly the changed table.
        m_tab.setCondizione(citta, QStringLiteral("(CITTA <> 'X')"));
        const TabIntTmp cambiata = m_tab;

        m_navigatore->passaAPrecedente(c.chiedi);
        EXPECT_EQ(m_navigatore->livello(), 0);
        EXPECT_EQ(testi(), c.domande);
        // The check's result is negated: the test expects it to be false exactly when the change
        // should have been saved.
        EXPECT_EQ(!m_storico->ControllaInterrogazioneSalvata(kCodice1Catena, numero, cambiata), c.salvata);
    }
}

TEST_F(Navigatore, aMiddleLinkIsNotRemovedAndTheLastOneLetsTheSemaphoreGo)
{
    // Two moves on and one back leave a link at level 2 beyond the current level 1.
    ASSERT_TRUE(m_navigatore->prendiSemaforo());
    m_navigatore->passaASuccessiva();
    m_navigatore->passaASuccessiva();
    m_navigatore->passaAPrecedente(false);
    ASSERT_EQ(m_navigatore->livello(), 1);

    // Removing from a middle level is refused: the level stays at 1, one warning is raised and the
    // semaphore is kept.
    m_navigatore->eliminaUltimaSuccessiva();
    EXPECT_EQ(m_navigatore->livello(), 1);
    ASSERT_EQ(m_avvisi.asked.size(), 1);
    EXPECT_EQ(m_avvisi.asked.front().kind, platform::Warning);
    EXPECT_EQ(m_avvisi.asked.front().text, kMsgSoloUltimaSuccessiva);
    EXPECT_TRUE(m_navigatore->semaforoPreso());

    // Back at the last link, two removals reach level 0 without any new question, and the
    // semaphore is let go.
    m_navigatore->passaASuccessiva();
    m_navigatore->eliminaUltimaSuccessiva();
    m_navigatore->eliminaUltimaSuccessiva();
    EXPECT_EQ(m_navigatore->livello(), 0);
    EXPECT_EQ(m_avvisi.asked.size(), 1);
    EXPECT_FALSE(m_navigatore->semaforoPreso());
    EXPECT_TRUE(semaforoLibero());
}

TEST_F(Navigatore, aServerErrorIsToldWithWhatWasBeingDone)
{
    ASSERT_TRUE(m_navigatore->prendiSemaforo());
    // The stored rows' table gone: moving on cannot read nor write them.
    m_traStorico->commit();
    db::executeSql(tra(), QStringLiteral("DROP TABLE STOINT"));
    tra().commitRetaining();
    m_traStorico->start();

    // Moving on fails: the level stays at 0, and the last message is an error whose text starts
    // with the heading and a carriage return; the rest of the text is not checked.
    m_navigatore->passaASuccessiva();
    EXPECT_EQ(m_navigatore->livello(), 0);
    ASSERT_FALSE(m_avvisi.asked.isEmpty());
    EXPECT_EQ(m_avvisi.asked.back().kind, platform::Error);
    EXPECT_TRUE(
        m_avvisi.asked.back().text.startsWith(QStringLiteral("Errore durante il passaggio alla query successiva\r")))
        << m_avvisi.asked.back().text.toStdString();
}

} // namespace
