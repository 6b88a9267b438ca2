#include "qbe/ChiusuraStorico.h"

#include "db/Error.h"

namespace vardof::qbe {

namespace {

const QString kDomandaSalva = QStringLiteral("Aggiornare lo storico interrogazioni?");

bool haSuccessiva(const TabIntTmp &tab)
{
    for (const RigaInt &r : tab.righe())
        if (r.Mostra == MostraCatena && r.Nome == kQuerySuccessiva)
            return true;
    return false;
}

} // namespace

bool ChiusuraStorico::chiedi(const QString &domanda)
{
    return m_avvisi.ask(platform::Confirmation, domanda, platform::Buttons::OkCancel) == platform::Answer::Ok;
}

std::optional<bool> ChiusuraStorico::cambiata(int codice1, double codice2, const TabIntTmp &tab)
{
    try {
        return m_storico.ControllaInterrogazioneSalvata(codice1, codice2, tab);
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, QStringLiteral("Errore durante la lettura della query memorizzata")
                                           + QLatin1Char('\r') + e.message());
        return std::nullopt;
    }
}

bool ChiusuraStorico::salva(int codice1, double codice2, const TabIntTmp &tab)
{
    try {
        m_storico.SalvaInterrogazioneSuStorico(codice1, codice2, tab);
        return true;
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error,
                      QStringLiteral("Errore durante il salvataggio della query") + QLatin1Char('\r') + e.message());
        return false;
    }
}

bool ChiusuraStorico::esegui(int codice1, double codice2, const TabIntTmp &tab, const PassiChiusura &passi)
{
    // Stored rows that cannot be read cannot be compared: the window closes
    // as it would with nothing changed, the error told.
    if (cambiata(codice1, codice2, tab).value_or(false) == false)
        return true;
    if (!haSuccessiva(tab))
        return !chiedi(kDomandaSalva) || salva(codice1, codice2, tab);

    if (chiedi(QStringLiteral(
            "La query è stata modificata; Effettuo il controllo di validazione delle query successive ?"))) {
        if (!passi.eseguiInterrogazione())
            return false;
        // The check comes before the save: a refused change must still find
        // the stored rows to go back to.
        if (passi.validaRisposta && !passi.validaRisposta())
            return false;
        // Unreadable now, the rows are offered for saving all the same.
        return !cambiata(codice1, codice2, tab).value_or(true) || !chiedi(kDomandaSalva)
               || salva(codice1, codice2, tab);
    }
    if (chiedi(QStringLiteral("La query è stata modificata; Effettuo il salvataggio senza il controllo validazione "
                              "delle query successive ?")))
        return salva(codice1, codice2, tab);
    return true;
}

} // namespace vardof::qbe
