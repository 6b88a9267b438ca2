/*
 * Maps each entry of the advanced-processing menu to three answers: the refusal message for a
 * given query state, the result text handed back when accepted, and whether it is a chain move.
 * The window asks rifiutoVoce first, and only an empty answer lets it use risultatoVoce.
 */
#include "qbe/ElaborazioniAvanzate.h"

namespace vardof::qbe {

namespace {
// Every refusal shares one warning prefix; `resto` is read as UTF-8 so its accented letters
// survive.
QString attenzione(const char *resto)
{
    return QStringLiteral("Attenzione: operazione non possibile, ") + QString::fromUtf8(resto);
}
} // namespace

// Checks run top to bottom and the first failing one is returned, so a query that is both locked
// and in a chain reports only the lock.
QString rifiutoVoce(VoceElaborazione voce, const StatoElaborazione &s)
{
    switch (voce) {
    case VoceElaborazione::CampiVisibili:
        if (s.bloccata)
            return attenzione("la Query è bloccata!");
        if (s.catena)
            return attenzione("la Query è successiva!");
        return QString();
    case VoceElaborazione::BloccaQuery: return s.unione ? attenzione("la Query è affiancata!") : QString();
    case VoceElaborazione::AffiancaUnione: return s.bloccata ? QString() : attenzione("la Query deve essere bloccata!");
    case VoceElaborazione::TogliAffiancata:
        return s.unione ? QString() : attenzione("la Query deve avere almeno un affiancamento!");
    // A level of zero or less is the first query of the chain: there is nothing before it.
    case VoceElaborazione::PassaPrecedente:
        if (!s.catena)
            return attenzione("la Query non è successiva!");
        if (s.livello <= 0)
            return attenzione("nessuna query precedente!");
        return QString();
    case VoceElaborazione::EliminaSuccessiva:
        if (!s.catena)
            return attenzione("nessuna query successiva presente!");
        if (s.livello <= 0)
            return attenzione("query iniziale!");
        if (s.bloccata)
            return attenzione("query bloccata!");
        return QString();
    case VoceElaborazione::PassaSuccessiva:
    case VoceElaborazione::Chiudi: return QString();
    }
    // Reached only for a value outside the enumeration; empty means accepted.
    return QString();
}

QString risultatoVoce(VoceElaborazione voce)
{
    switch (voce) {
    case VoceElaborazione::CampiVisibili: return QStringLiteral("CampiVisibili");
    case VoceElaborazione::BloccaQuery: return QStringLiteral("BloccaQuery");
    // This result text and the next differ from their entries' names.
    case VoceElaborazione::AffiancaUnione: return QStringLiteral("QueryAffiancata");
    case VoceElaborazione::TogliAffiancata: return QStringLiteral("TogliQueryAffiancata");
    case VoceElaborazione::PassaPrecedente: return QStringLiteral("PassaPrecedente");
    case VoceElaborazione::PassaSuccessiva: return QStringLiteral("PassaSuccessiva");
    case VoceElaborazione::EliminaSuccessiva: return QStringLiteral("EliminaSuccessiva");
    case VoceElaborazione::Chiudi: return QString();
    }
    return QString();
}

bool voceCatena(VoceElaborazione voce)
{
    return voce == VoceElaborazione::PassaPrecedente || voce == VoceElaborazione::PassaSuccessiva
           || voce == VoceElaborazione::EliminaSuccessiva;
}

} // namespace vardof::qbe
