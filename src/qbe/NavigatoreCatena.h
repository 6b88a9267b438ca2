#pragma once

// The chain moves of a query window, without widgets: forward, back and
// removing the last chained query, with what goes around each move. The
// user's chain semaphore is taken before a forward move and let go when
// the chain is back at its first query; the stored rows are read in a fresh
// snapshot of the history transaction, since another session of the user may
// have rewritten them since the window read them. Failures (a refused
// semaphore, an error of the server, a removal refused) are told through
// the run feedback the window lends; the move itself is MotoreCatena's.

#include "db/Attachment.h"
#include "db/Transaction.h"
#include "platform/RunFeedback.h"
#include "qbe/MotoreCatena.h"

#include <memory>

namespace vardof::qbe {

class SemaforoCatena;

class NavigatoreCatena
{
public:
    // `lavoro` holds the semaphore; `traStorico` the stored rows' transaction
    // (committed and started again before each move). The rest as
    // MotoreCatena takes it.
    NavigatoreCatena(int utente, TIBFQuerForm &motore, StoricoQuery &storico, db::Attachment &lavoro,
                     db::Transaction &traStorico, TabIntTmp &tab, TabRispTmp &risposta, const QString &tabellaSorgente,
                     SessioneQuery &sessione0, platform::RunFeedback &avvisi);
    ~NavigatoreCatena();
    NavigatoreCatena(const NavigatoreCatena &) = delete;
    NavigatoreCatena &operator=(const NavigatoreCatena &) = delete;

    void setValidazione(MotoreCatena::Validazione v);
    // The session of the level reached.
    SessioneQuery &sessione();
    int livello() const;

    // The user's chain semaphore: true when held (taken now or before); a
    // refusal is told.
    bool prendiSemaforo();
    bool semaforoPreso() const;

    void passaASuccessiva();
    // `chiedi`: a changed interrogation is offered for saving first.
    void passaAPrecedente(bool chiedi);
    void eliminaUltimaSuccessiva();

private:
    void nuovaTransazioneStorico();
    void erroreServer(const QString &lead, const QString &serverMessage);
    // Back at the first query the chain is left: another session of the
    // user may walk chains now.
    void liberaSeAlPrimoLivello();

    int m_utente;
    db::Attachment &m_lavoro;
    db::Transaction &m_traStorico;
    platform::RunFeedback &m_avvisi;
    MotoreCatena m_catena;
    std::unique_ptr<SemaforoCatena> m_semaforo;
};

} // namespace vardof::qbe
