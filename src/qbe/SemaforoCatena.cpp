/*
 * Holds the user's chain semaphore and creates it only when first needed. prendi builds the
 * semaphore object once, checks its structures, and then occupies the user's next-query situation.
 * libera and the destructor release the situation only while it is occupied.
 */
#include "qbe/SemaforoCatena.h"

#include "locks/Semafori.h"

namespace vardof::qbe {

SemaforoCatena::SemaforoCatena(int utente, db::Attachment &lavoro) : m_utente(utente), m_lavoro(lavoro) { }

SemaforoCatena::~SemaforoCatena()
{
    libera();
}

bool SemaforoCatena::preso() const
{
    return m_semafori && m_semafori->Occupata();
}

SemaforoCatena::Esito SemaforoCatena::prendi(QString &messaggio)
{
    messaggio.clear();
    if (preso())
        return Esito::Preso;
    if (!m_semafori) {
        auto s = std::make_unique<locks::TSemaforiSituazioni>(m_utente, m_lavoro);
        // When the structure check fails, m_semafori stays null, so the next prendi builds and
        // checks a fresh object.
        if (!s->VerificaStrutture(messaggio))
            return Esito::Errore;
        m_semafori = std::move(s);
    }
    if (!m_semafori->OccupaSituazione(locks::situazioneQuerySuccessiva(m_utente), QStringLiteral("QUERY"))) {
        messaggio = kMsgQuerySuccessiveStessoUtente;
        return Esito::Occupato;
    }
    return Esito::Preso;
}

void SemaforoCatena::libera()
{
    if (m_semafori && m_semafori->Occupata())
        m_semafori->LiberaSituazione();
}

} // namespace vardof::qbe
