/*
 * Decides whether a changed query's new answer columns still suit the query that follows it in its
 * chain, reading and writing both queries through StoricoQuery. Both entry points get the
 * following query's number from numeroSuccessiva and share confronta. confronta loads that query
 * and weighs it with confrontaSuccessiva. It then accepts the change, refuses it (optionally
 * putting the stored rows back into tab), or adapts the following query and saves both.
 * ValidazioneNuovaRisposta asks nothing and saves nothing when ControllaInterrogazioneSalvata
 * returns false.
 */
#include "qbe/ValidazioneRisposta.h"

#include "qbe/Catena.h"

namespace vardof::qbe {

QStringList colonneRisposta(const TabRispTmp &risposta)
{
    QStringList out;
    // The alias is used when it is set, otherwise the name, which is the same rule
    // TabRispTmp::nomeColonna follows.
    for (const db::Column &c : risposta.columns())
        out << (c.alias.isEmpty() ? c.name : c.alias);
    return out;
}

namespace {

enum class Confronto { Adatta, Rifiutata, Adattata };

// The following query `successiva` weighed against the new columns; a lesser
// change rewrites it and saves both queries.
Confronto confronta(StoricoQuery &storico, int codice1, double codice2, double successiva, const QStringList &colonne,
                    TabIntTmp &tab, const std::function<bool(const QString &)> &chiedi)
{
    TabIntTmp seguente;
    SessioneQuery nessuna;
    // The following query is read under kCodice1Catena, and the session filled by that read is not
    // used.
    storico.RecuperaInterrogazionedaStorico(kCodice1Catena, successiva, seguente, nessuna);
    const ConfrontoSuccessiva confronto = confrontaSuccessiva(seguente.righe(), colonne);
    if (confronto.adatta())
        return Confronto::Adatta;
    if (confronto.perditaGrave) {
        // Without chiedi, or when Cancel is chosen, tab keeps its changed rows but the change is
        // still refused.
        if (chiedi && chiedi(kMsgRipristino)) {
            TabIntTmp salvata;
            SessioneQuery s;
            if (storico.RecuperaInterrogazionedaStorico(codice1, codice2, salvata, s))
                tab.setRighe(salvata.righe());
        }
        return Confronto::Rifiutata;
    }
    // The following query is rewritten for the new columns so that it never
    // names a column its source no longer has.
    TabIntTmp adattata;
    adattata.setRighe(adattaSuccessiva(seguente.righe(), colonne));
    // The following query is saved first and the changed query second.
    storico.SalvaInterrogazioneSuStorico(kCodice1Catena, successiva, adattata);
    storico.SalvaInterrogazioneSuStorico(codice1, codice2, tab);
    return Confronto::Adattata;
}

} // namespace

EsitoValidazione ValidazioneNuovaRisposta(StoricoQuery &storico, int codice1, double codice2,
                                          const QStringList &colonne, TabIntTmp &tab,
                                          const std::function<bool(const QString &)> &chiedi)
{
    EsitoValidazione esito;
    esito.successiva = numeroSuccessiva(tab);
    if (!storico.ControllaInterrogazioneSalvata(codice1, codice2, tab))
        return esito;

    auto chiediESalva = [&] {
        if (chiedi && chiedi(kMsgAggiornareStorico))
            storico.SalvaInterrogazioneSuStorico(codice1, codice2, tab);
    };
    if (!esito.successiva) {
        chiediESalva();
        return esito;
    }
    switch (confronta(storico, codice1, codice2, *esito.successiva, colonne, tab, chiedi)) {
    // For Adattata, confronta has already saved both queries, so the save question is not asked.
    case Confronto::Adatta: chiediESalva(); break;
    case Confronto::Rifiutata: esito.accettata = false; break;
    case Confronto::Adattata: break;
    }
    return esito;
}

EsitoValidazione ValidazioneSuccessiva(StoricoQuery &storico, int codice1, double codice2, const QStringList &colonne,
                                       TabIntTmp &tab, const std::function<bool(const QString &)> &chiedi)
{
    EsitoValidazione esito;
    esito.successiva = numeroSuccessiva(tab);
    // When there is no following query, nothing is compared and the result stays accepted.
    if (esito.successiva)
        esito.accettata =
            confronta(storico, codice1, codice2, *esito.successiva, colonne, tab, chiedi) != Confronto::Rifiutata;
    return esito;
}

} // namespace vardof::qbe
