/*
 * Walks a chain of linked queries forward and back. Each level above 0 has its own SessioneQuery
 * on a deque, while level 0 stays the lent sessione0. A move restarts the work transaction, runs
 * or saves the interrogation in m_tab through the engine and the history store, and pushes or pops
 * a level. It then lends the engine that level's session and reloads m_tab from STOINT under
 * kCodice1Catena and the chain number. sessione() and livello() read the top of the stack, so
 * every step after a push or pop sees the new level.
 */
#include "qbe/MotoreCatena.h"

#include "db/Statement.h"
#include "db/ValueText.h"
#include "qbe/Catena.h"

#include <QStringList>

namespace vardof::qbe {

MotoreCatena::MotoreCatena(TIBFQuerForm &motore, StoricoQuery &storico, db::Transaction &traStorico, TabIntTmp &tab,
                           TabRispTmp &risposta, const QString &tabellaSorgente, SessioneQuery &sessione0)
    : m_motore(motore)
    , m_storico(storico)
    , m_traStorico(traStorico)
    , m_tab(tab)
    , m_risposta(risposta)
    , m_tabellaSorgente(tabellaSorgente)
    , m_sessione0(sessione0)
{
}

SessioneQuery &MotoreCatena::sessione()
{
    // An empty stack means the window is at level 0.
    return m_pila.empty() ? m_sessione0 : m_pila.back();
}

int MotoreCatena::livello() const
{
    return m_pila.empty() ? m_sessione0.livello() : m_pila.back().livello();
}

double MotoreCatena::prossimoNumero()
{
    const db::FieldValue v =
        db::queryValue(m_traStorico, QStringLiteral("SELECT MAX(Codice2) FROM \"STOINT\"\nWHERE Codice1=")
                                         + QString::number(kCodice1Catena));
    // A NULL maximum (no chained query stored yet) counts as 0, so the first number is 1; with 7
    // stored, the next is 8.
    const double massimo = v ? db::toDouble(*v).value_or(0) : 0;
    return massimo + 1;
}

void MotoreCatena::ricomincia()
{
    // A chain step reads what the previous step committed.
    db::Transaction &t = m_motore.traLavoro();
    // The answer is closed before the work transaction ends, and a new transaction then starts so
    // later reads see what has been committed since.
    m_risposta.close();
    if (t.isActive())
        t.rollback();
    t.start();
}

bool MotoreCatena::esegui()
{
    return m_motore.EseguiInterrogazione(m_tab, m_tabellaSorgente, m_risposta);
}

void MotoreCatena::carica(int codice1, double codice2)
{
    m_tab.clear();
    // The table is cleared first, so the recalled rows replace the current ones instead of adding
    // to them.
    m_storico.RecuperaInterrogazionedaStorico(codice1, codice2, m_tab, sessione());
}

MotoreCatena::Esito MotoreCatena::PassaAQuerySuccessiva()
{
    ricomincia();
    // Only a move out of level 0 removes the engine's answer tables.
    if (livello() == 0)
        m_motore.EliminaTabelleRisposta();

    SessioneQuery &corrente = sessione();
    // A marker already in m_tab means the following query was made before, and its number is
    // reused.
    const std::optional<double> esistente = numeroSuccessiva(m_tab);
    double numero = 0;
    if (esistente) {
        numero = *esistente;
        // The answer is run, checked, and run again before the answer table is built from it.
        if (!esegui())
            return Esito::ErroreEsecuzione;
        // With no check installed, the answer is accepted; a refusal leaves the level as it was.
        if (m_validazione && !m_validazione(corrente, m_risposta, m_tab))
            return Esito::Rifiutato;
        if (!esegui())
            return Esito::ErroreEsecuzione;
        m_motore.CreaTabellaRisposta(m_risposta);
    } else {
        // The first time, a new number is taken, a marker is appended, and the interrogation is
        // saved under the current aspect codes before it runs.
        numero = prossimoNumero();
        aggiungiMarcatoreSuccessiva(m_tab, numero);
        m_storico.SalvaInterrogazioneSuStorico(corrente.codice1Aspetto(), corrente.codice2Aspetto(), m_tab);
        if (!esegui())
            return Esito::ErroreEsecuzione;
        m_motore.CreaTabellaRisposta(m_risposta);
    }

    // The answer's column names, with the alias preferred, become the rows of a newly created
    // following query.
    QStringList colonne;
    for (const db::Column &c : m_risposta.columns())
        colonne << (c.alias.isEmpty() ? c.name : c.alias);
    // From level 0 the link back is the session's own codice2; deeper levels point back to their
    // chain number.
    const double codicePrecedente = corrente.livello() > 0 ? corrente.codiceCatena() : corrente.codice2();

    // After this push, sessione() returns the new level for every remaining step.
    m_pila.push_back(corrente.successiva(numero));
    m_motore.setSessione(m_pila.back());
    // The answer table was filled by a transaction of its own: a snapshot
    // taken before it would question an empty table at the next level.
    ricomincia();
    // Only a newly created following query gets fresh rows and is saved; an existing one keeps its
    // stored rows.
    if (!esistente) {
        m_tab.setRighe(righeNuovaSuccessiva(codicePrecedente, colonne));
        m_storico.SalvaInterrogazioneSuStorico(kCodice1Catena, numero, m_tab);
    }
    sessione().azzeraIndicatori();
    // In both cases m_tab is reloaded from STOINT under the new chain number.
    carica(kCodice1Catena, numero);
    return Esito::Fatto;
}

bool MotoreCatena::PassaAQueryPrecedente(const std::function<bool()> &ask)
{
    // At level 0 there is no previous query, so nothing moves.
    if (m_pila.empty())
        return false;
    SessioneQuery &corrente = sessione();
    // ask runs only when the check call returns true, and the save happens only when ask also
    // returns true.
    if (ask && m_storico.ControllaInterrogazioneSalvata(kCodice1Catena, corrente.codiceCatena(), m_tab) && ask())
        m_storico.SalvaInterrogazioneSuStorico(kCodice1Catena, corrente.codiceCatena(), m_tab);
    m_tab.setCurrentRow(m_tab.isEmpty() ? -1 : 0);
    ricomincia();
    // Returning here leaves the level unchanged, but the transaction has already restarted and the
    // current row has been reset.
    if (!numeroPrecedente(m_tab))
        return false;
    m_pila.pop_back();
    m_motore.setSessione(sessione());
    sessione().azzeraIndicatori();
    // Popping to an empty stack reloads the window's own interrogation from sessione0's codes;
    // otherwise the reload uses the chain number of the level now on top.
    if (m_pila.empty())
        carica(m_sessione0.codice1(), m_sessione0.codice2());
    else
        carica(kCodice1Catena, m_pila.back().codiceCatena());
    return true;
}

QString MotoreCatena::EliminaUltimaQuerySuccessiva()
{
    // When ultimaRigaMarcatore finds a marker, the message is returned and nothing changes.
    if (ultimaRigaMarcatore(m_tab))
        return kMsgSoloUltimaSuccessiva;
    // At level 0, or when numeroPrecedente finds nothing, the result is an empty string and
    // nothing is removed.
    if (m_pila.empty() || !numeroPrecedente(m_tab))
        return QString();
    // The number is read before the pop, while sessione() is still the level being removed.
    const double numero = sessione().codiceCatena();
    m_storico.EliminaInterrogazioneDaStorico(kCodice1Catena, numero);
    m_storico.EliminaAspettoDaStorico(kCodice1Catena, numero);
    m_pila.pop_back();
    m_motore.setSessione(sessione());
    SessioneQuery &s = sessione();
    s.azzeraIndicatori();
    carica(s.codice1Aspetto(), s.codice2Aspetto());
    // After reloading the previous level, its marker to the removed query is dropped and its flags
    // are reset; level 0 also loses its chain flags.
    togliUltimoMarcatore(m_tab);
    s.setSuccessiva(false);
    if (s.livello() == 0) {
        s.setCatena(false);
        s.setPrecedente(false);
    }
    // Saving again means the stored rows no longer point to the removed query.
    m_storico.SalvaInterrogazioneSuStorico(s.codice1Aspetto(), s.codice2Aspetto(), m_tab);
    return QString();
}

} // namespace vardof::qbe
