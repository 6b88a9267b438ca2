// Closing a stored query on a real archive: which questions come, in which
// order, what is stored afterwards and whether the window may close, for
// every answer the user can give, with and without a following query.

#include "StoricoDb.h"

#include "platform/RunFeedback.h"
#include "qbe/ChiusuraStorico.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::qbe;
using platform::Answer;

namespace {

// Compared verbatim with what RecordingFeedback records. kSalva is asked for a changed query that
// has no following query, or after kValida once the run and the check have both succeeded.
const QString kSalva = QStringLiteral("Aggiornare lo storico interrogazioni?");
// This is the first question for a changed query that has a following query. Ok leads to
// eseguiInterrogazione and then validaRisposta, while Annulla leads to kSenzaValida instead.
const QString kValida =
    QStringLiteral("La query è stata modificata; Effettuo il controllo di validazione delle query successive ?");
// Asked only after Annulla to kValida. Ok here saves without calling either step; Annulla allows
// closing without saving.
const QString kSenzaValida = QStringLiteral(
    "La query è stata modificata; Effettuo il salvataggio senza il controllo validazione delle query successive ?");

// NonServe means the step must not be called at all, which the counters check. Riesce and Fallisce
// choose what the callback returns.
enum class Esito { NonServe, Riesce, Fallisce };

// The inputs come first, from cambiata to nomeTroppoLungo. Then come the expectations: the
// questions in order, the value esegui returns, whether the screen rows end up stored, and how
// many error messages were shown.
struct Caso
{
    const char *nome;
    bool cambiata;
    bool successiva;
    std::vector<Answer> risposte;
    Esito esecuzione;     // the run of the interrogation, when asked for
    Esito validazione;    // the check of the new answer, when asked for
    bool nomeTroppoLungo; // the save fails on the server
    std::vector<QString> domande;
    bool chiude;
    bool salvata;
    int errori;
};

class Chiusura : public test::StoricoDb, public ::testing::WithParamInterface<Caso>
{
protected:
    // With successiva set, a following-query marker row with chain value 1001 is appended. The
    // stored and the changed interrogation therefore differ only in the CODICE condition.
    static TabIntTmp interrogazione(bool successiva, const QString &condizione)
    {
        TabIntTmp t;
        t.append(QStringLiteral("CODICE"), MostraVisibile, condizione);
        if (successiva)
            t.append(kQuerySuccessiva, MostraCatena, QStringLiteral("1001"));
        return t;
    }
};

TEST_P(Chiusura, asksWhatTheCaseNeedsAndStoresOnlyWhatTheUserConfirmed)
{
    const Caso &c = GetParam();
    StoricoQuery storico(tra());
    const TabIntTmp salvata = interrogazione(c.successiva, QStringLiteral("(CODICE>1)"));
    // The baseline is stored under the same two keys later passed to esegui, so "changed" means
    // differing from this stored copy.
    storico.SalvaInterrogazioneSuStorico(3, 7, salvata);

    // An unchanged case hands over the stored rows themselves, so there is nothing to save and no
    // question may come.
    TabIntTmp aSchermo = c.cambiata ? interrogazione(c.successiva, QStringLiteral("(CODICE>2)")) : salvata;
    // A row named with 41 X characters makes the save fail on the server. Those cases expect one
    // error and a refusal to close.
    if (c.nomeTroppoLungo)
        aSchermo.append(QString(41, QLatin1Char('X')), MostraVisibile);

    // Each step must run exactly once when its outcome is Riesce or Fallisce, and never when it is
    // NonServe.
    int esecuzioni = 0, validazioni = 0;
    PassiChiusura passi;
    passi.eseguiInterrogazione = [&] {
        ++esecuzioni;
        return c.esecuzione == Esito::Riesce;
    };
    passi.validaRisposta = [&] {
        ++validazioni;
        return c.validazione == Esito::Riesce;
    };
    platform::RecordingFeedback avvisi;
    avvisi.answers.assign(c.risposte.begin(), c.risposte.end());

    // esegui returns false in each case where the save, the run or the check failed.
    EXPECT_EQ(ChiusuraStorico(storico, avvisi).esegui(3, 7, aSchermo, passi), c.chiude);

    std::vector<QString> domande;
    int errori = 0;
    // Errors are only counted; the other messages keep their text so that both order and wording
    // can be compared.
    for (const auto &q : avvisi.asked) {
        if (q.kind == platform::Error)
            ++errori;
        else
            domande.push_back(q.text);
    }
    EXPECT_EQ(domande, c.domande);
    EXPECT_EQ(errori, c.errori);
    EXPECT_EQ(esecuzioni, c.esecuzione == Esito::NonServe ? 0 : 1);
    EXPECT_EQ(validazioni, c.validazione == Esito::NonServe ? 0 : 1);
    // The transaction is committed but kept open, so the check below reads what esegui wrote.
    tra().commitRetaining();
    // ControllaInterrogazioneSalvata is true while the given rows differ from the stored ones. Its
    // negation is therefore true exactly when the screen rows were stored.
    EXPECT_EQ(!storico.ControllaInterrogazioneSalvata(3, 7, aSchermo), c.salvata);
    // A refused or failed save leaves the stored rows as they were.
    if (!c.salvata) {
        EXPECT_FALSE(storico.ControllaInterrogazioneSalvata(3, 7, salvata));
    }
}

const Answer Ok = Answer::Ok, Annulla = Answer::Cancel;

// Fields follow Caso's order. For example, salvataSenzaValidare answers Annulla to kValida, so
// neither step runs, then Ok to kSenzaValida, which stores the rows and lets esegui return true.
INSTANTIATE_TEST_SUITE_P(
    Casi, Chiusura,
    ::testing::Values(
        Caso{"invariata", false, false, {}, Esito::NonServe, Esito::NonServe, false, {}, true, true, 0},
        Caso{"invariataConSuccessiva", false, true, {}, Esito::NonServe, Esito::NonServe, false, {}, true, true, 0},
        Caso{"cambiataSalvata", true, false, {Ok}, Esito::NonServe, Esito::NonServe, false, {kSalva}, true, true, 0},
        Caso{"cambiataNonSalvata",
             true,
             false,
             {Annulla},
             Esito::NonServe,
             Esito::NonServe,
             false,
             {kSalva},
             true,
             false,
             0},
        Caso{
            "salvataggioFallito", true, false, {Ok}, Esito::NonServe, Esito::NonServe, true, {kSalva}, false, false, 1},
        Caso{"validataESalvata",
             true,
             true,
             {Ok, Ok},
             Esito::Riesce,
             Esito::Riesce,
             false,
             {kValida, kSalva},
             true,
             true,
             0},
        Caso{"validataNonSalvata",
             true,
             true,
             {Ok, Annulla},
             Esito::Riesce,
             Esito::Riesce,
             false,
             {kValida, kSalva},
             true,
             false,
             0},
        Caso{
            "esecuzioneFallita", true, true, {Ok}, Esito::Fallisce, Esito::NonServe, false, {kValida}, false, false, 0},
        Caso{"validazioneRifiutata",
             true,
             true,
             {Ok},
             Esito::Riesce,
             Esito::Fallisce,
             false,
             {kValida},
             false,
             false,
             0},
        Caso{"salvataSenzaValidare",
             true,
             true,
             {Annulla, Ok},
             Esito::NonServe,
             Esito::NonServe,
             false,
             {kValida, kSenzaValida},
             true,
             true,
             0},
        Caso{"nessunSalvataggio",
             true,
             true,
             {Annulla, Annulla},
             Esito::NonServe,
             Esito::NonServe,
             false,
             {kValida, kSenzaValida},
             true,
             false,
             0},
        Caso{"senzaValidareFallito",
             true,
             true,
             {Annulla, Ok},
             Esito::NonServe,
             Esito::NonServe,
             true,
             {kValida, kSenzaValida},
             false,
             false,
             1}),
    [](const auto &info) { return std::string(info.param.nome); });

// Leaving validaRisposta unset must not block closing. After the interrogation runs and two Ok
// answers are given, the new rows are stored and esegui returns true.
TEST_F(Chiusura, aWindowWithoutAValidationStepSavesAfterRunningTheQuery)
{
    StoricoQuery storico(tra());
    storico.SalvaInterrogazioneSuStorico(3, 8, interrogazione(true, QStringLiteral("(CODICE>1)")));
    const TabIntTmp aSchermo = interrogazione(true, QStringLiteral("(CODICE>5)"));
    PassiChiusura passi;
    passi.eseguiInterrogazione = [] { return true; };
    platform::RecordingFeedback avvisi;
    avvisi.answers = {Ok, Ok};
    EXPECT_TRUE(ChiusuraStorico(storico, avvisi).esegui(3, 8, aSchermo, passi));
    EXPECT_FALSE(storico.ControllaInterrogazioneSalvata(3, 8, aSchermo));
}

} // namespace
