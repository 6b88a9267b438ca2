/*
 * Moves a query between the interrogation table and its stored rows under one key pair:
 * interrogation rows go through STOINT and the answer's appearance through STOASP. Loading
 * rebuilds RigaInt rows and derives the session flags from them. Saving copies the rows back field
 * for field. The check methods re-read the store and compare it with what is given.
 * InizializzaRaggruppa refills the column codes from the saved appearance.
 */
#include "qbe/StoricoQuery.h"

namespace vardof::qbe {

void impostaIndicatori(const std::vector<RigaInt> &righe, SessioneQuery &sessione)
{
    for (size_t i = 0; i < righe.size(); ++i) {
        const RigaInt &r = righe[i];
        if (r.Mostra == MostraCatena) {
            sessione.setCatena(true);
            // A chain row counts as the previous-query link only when it comes first; a successor
            // row counts wherever it is.
            if (i == 0 && r.Nome == kQueryPrecedente)
                sessione.setPrecedente(true);
            if (r.Nome == kQuerySuccessiva)
                sessione.setSuccessiva(true);
        }
        // Order matters: once a block row is met, any later row that is neither block nor chain
        // marks a union. For example, visible, block, visible sets bloccata at the second row and
        // unione at the third.
        if (r.Mostra == MostraBlocco)
            sessione.setBloccata(true);
        else if (sessione.bloccata() && r.Mostra != MostraCatena)
            sessione.setUnione(true);
    }
}

bool interrogazioneCambiata(const std::vector<querystore::RigaStoInt> &salvate, const TabIntTmp &tab)
{
    // An empty store counts as changed, so a query never saved always reads as different.
    if (salvate.empty() || int(salvate.size()) != tab.size())
        return true;
    for (int i = 0; i < tab.size(); ++i) {
        const RigaInt &r = tab.at(i);
        const querystore::RigaStoInt &s = salvate[size_t(i)];
        if (s.Numero != r.Numero || s.Nome != r.Nome || s.Mostra != r.Mostra || s.Condizione != r.Condizione)
            return true;
    }
    return false;
}

bool aspettoCambiato(const RigheAspetto &salvato, const RigheAspetto &catturato)
{
    if (salvato.empty() || salvato.size() != catturato.size())
        return true;
    for (size_t i = 0; i < salvato.size(); ++i) {
        const auto &s = salvato[i];
        const auto &c = catturato[i];
        // Rows are compared by position, so the same rows in another order count as changed.
        if (s.NCampo != c.NCampo || s.NomeCampo != c.NomeCampo || s.Dim != c.Dim || s.Vis != c.Vis || s.Pos != c.Pos
            || s.Raggruppa != c.Raggruppa)
            return true;
    }
    return false;
}

bool StoricoQuery::RecuperaInterrogazionedaStorico(int codice1, double codice2, TabIntTmp &tab, SessioneQuery &sessione)
{
    const auto salvate = querystore::leggiStoInt(m_tra, codice1, codice2);
    if (salvate.empty())
        return false;
    std::vector<RigaInt> righe;
    righe.reserve(salvate.size());
    for (const auto &s : salvate)
        righe.push_back(RigaInt{s.Numero, s.Nome, s.Mostra, s.Condizione});
    // The flags are read before the rows move into tab; flags already set in sessione stay set.
    impostaIndicatori(righe, sessione);
    tab.setRighe(std::move(righe));
    tab.setCurrentRow(0);
    return true;
}

void StoricoQuery::SalvaInterrogazioneSuStorico(int codice1, double codice2, const TabIntTmp &tab)
{
    std::vector<querystore::RigaStoInt> righe;
    righe.reserve(size_t(tab.size()));
    for (const RigaInt &r : tab.righe())
        righe.push_back(querystore::RigaStoInt{r.Numero, r.Nome, r.Mostra, r.Condizione});
    querystore::scriviStoInt(m_tra, codice1, codice2, righe);
}

bool StoricoQuery::ControllaInterrogazioneSalvata(int codice1, double codice2, const TabIntTmp &tab)
{
    // True means the interrogation differs from the stored rows.
    return interrogazioneCambiata(querystore::leggiStoInt(m_tra, codice1, codice2), tab);
}

void StoricoQuery::EliminaInterrogazioneDaStorico(int codice1, double codice2)
{
    // Removes only the key's STOINT rows; its STOASP appearance is left in place.
    querystore::eliminaChiave(m_tra, QStringLiteral("STOINT"), codice1, codice2);
}

RigheAspetto StoricoQuery::LeggiAspetto(int codice1, double codice2)
{
    return querystore::leggiStoAsp(m_tra, codice1, codice2);
}

bool StoricoQuery::ControllaAspettoSalvato(int codice1, double codice2, const RigheAspetto &catturato)
{
    return aspettoCambiato(LeggiAspetto(codice1, codice2), catturato);
}

void StoricoQuery::SalvaAspettoSuStorico(int codice1, double codice2, const RigheAspetto &catturato)
{
    querystore::scriviStoAsp(m_tra, codice1, codice2, catturato);
}

void StoricoQuery::EliminaAspettoDaStorico(int codice1, double codice2)
{
    querystore::eliminaChiave(m_tra, QStringLiteral("STOASP"), codice1, codice2);
}

void StoricoQuery::InizializzaRaggruppa(int codice1, double codice2, CodiciColonne &codici)
{
    const RigheAspetto salvato = LeggiAspetto(codice1, codice2);
    // Cleared first so that columns without a saved row end at 0 and keep no earlier code; a saved
    // NCampo that setCodice finds invalid is skipped.
    codici.azzera();
    for (const auto &a : salvato)
        codici.setCodice(a.NCampo, a.Raggruppa);
}

} // namespace vardof::qbe
