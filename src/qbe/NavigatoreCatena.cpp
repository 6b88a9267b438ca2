/*
 * Wraps MotoreCatena's moves with what the window needs around them. Each move first commits and
 * restarts the history transaction, and a db::Error becomes an error message told through the lent
 * run feedback. Going back or removing releases the user's chain semaphore once the chain is at
 * level 0. The semaphore object is created on the first prendiSemaforo call and kept for later
 * calls. A forward move does not take the semaphore itself, so the caller calls prendiSemaforo
 * first.
 */
#include "qbe/NavigatoreCatena.h"

#include "db/Error.h"
#include "qbe/SemaforoCatena.h"
#include "qbe/ValidazioneRisposta.h"

namespace vardof::qbe {

NavigatoreCatena::NavigatoreCatena(int utente, TIBFQuerForm &motore, StoricoQuery &storico, db::Attachment &lavoro,
                                   db::Transaction &traStorico, TabIntTmp &tab, TabRispTmp &risposta,
                                   const QString &tabellaSorgente, SessioneQuery &sessione0,
                                   platform::RunFeedback &avvisi)
    : m_utente(utente)
    , m_lavoro(lavoro)
    , m_traStorico(traStorico)
    , m_avvisi(avvisi)
    , m_catena(motore, storico, traStorico, tab, risposta, tabellaSorgente, sessione0)
{
}

NavigatoreCatena::~NavigatoreCatena() = default;

void NavigatoreCatena::setValidazione(MotoreCatena::Validazione v)
{
    m_catena.setValidazione(std::move(v));
}

SessioneQuery &NavigatoreCatena::sessione()
{
    return m_catena.sessione();
}

int NavigatoreCatena::livello() const
{
    return m_catena.livello();
}

bool NavigatoreCatena::semaforoPreso() const
{
    // With no semaphore object yet, the semaphore counts as not held.
    return m_semaforo && m_semaforo->preso();
}

bool NavigatoreCatena::prendiSemaforo()
{
    // The object is built once from the user and the work attachment, then reused.
    if (!m_semaforo)
        m_semaforo = std::make_unique<SemaforoCatena>(m_utente, m_lavoro);
    QString messaggio;
    // prendi fills the message. Busy is told as a warning and a failure as an error, and both
    // return false.
    switch (m_semaforo->prendi(messaggio)) {
    case SemaforoCatena::Esito::Preso: return true;
    case SemaforoCatena::Esito::Occupato: m_avvisi.tell(platform::Warning, messaggio); return false;
    case SemaforoCatena::Esito::Errore: m_avvisi.tell(platform::Error, messaggio); return false;
    }
    // This is reached only for a value other than the three listed.
    return false;
}

void NavigatoreCatena::nuovaTransazioneStorico()
{
    // A move rewrites stored rows: the rows deleted are the ones there now,
    // not a conflict with what another session of the user wrote meanwhile.
    if (m_traStorico.isActive())
        m_traStorico.commit();
    m_traStorico.start();
}

void NavigatoreCatena::erroreServer(const QString &lead, const QString &serverMessage)
{
    // The lead text and the server's text are separated by a carriage return.
    m_avvisi.tell(platform::Error, lead + QLatin1Char('\r') + serverMessage);
}

void NavigatoreCatena::liberaSeAlPrimoLivello()
{
    // Without a semaphore object there is nothing to release.
    if (m_semaforo && m_catena.livello() == 0)
        m_semaforo->libera();
}

void NavigatoreCatena::passaASuccessiva()
{
    try {
        nuovaTransazioneStorico();
        // The returned Esito is not used here.
        m_catena.PassaAQuerySuccessiva();
    } catch (const db::Error &e) {
        erroreServer(QStringLiteral("Errore durante il passaggio alla query successiva"), e.message());
    }
}

void NavigatoreCatena::passaAPrecedente(bool chiedi)
{
    std::function<bool()> domanda;
    // When chiedi is false, ask stays empty and a changed interrogation is not offered for saving.
    if (chiedi)
        domanda = [this] {
            return m_avvisi.ask(platform::Confirmation, kMsgAggiornareStorico, platform::Buttons::OkCancel)
                   == platform::Answer::Ok;
        };
    bool tornata = false;
    try {
        nuovaTransazioneStorico();
        tornata = m_catena.PassaAQueryPrecedente(domanda);
    } catch (const db::Error &e) {
        erroreServer(QStringLiteral("Errore durante il ritorno alla query precedente"), e.message());
    }
    // The release happens only after a successful move back; an error or a refusal keeps the
    // semaphore.
    if (tornata)
        liberaSeAlPrimoLivello();
}

void NavigatoreCatena::eliminaUltimaSuccessiva()
{
    QString rifiuto;
    try {
        nuovaTransazioneStorico();
        rifiuto = m_catena.EliminaUltimaQuerySuccessiva();
    } catch (const db::Error &e) {
        erroreServer(QStringLiteral("Errore durante l'eliminazione della query successiva"), e.message());
    }
    // An empty string means the query was removed or there was nothing to remove.
    if (!rifiuto.isEmpty())
        m_avvisi.tell(platform::Warning, rifiuto);
    // The release is tried even after an error or a refusal, and takes effect whenever the level
    // is 0.
    liberaSeAlPrimoLivello();
}

} // namespace vardof::qbe
