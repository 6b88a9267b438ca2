#pragma once

// Closing a stored query: what was changed on screen is offered for saving
// before the window goes. With a following query in the chain the user may
// first check that the new answer still feeds it; a refused check, or a save
// that fails, keeps the window open so that nothing typed is lost.
//
// The questions and the errors go through the run feedback; running the
// query and validating the new answer are the window's, lent as steps.

#include "platform/RunFeedback.h"
#include "qbe/Interrogazione.h"
#include "qbe/StoricoQuery.h"

#include <functional>
#include <optional>

namespace vardof::qbe {

struct PassiChiusura
{
    // Runs the interrogation and shows its answer; false when it did not run.
    std::function<bool()> eseguiInterrogazione;
    // Checks the new answer against the queries that follow; may be empty.
    std::function<bool()> validaRisposta;
};

class ChiusuraStorico
{
public:
    ChiusuraStorico(StoricoQuery &storico, platform::RunFeedback &avvisi) : m_storico(storico), m_avvisi(avvisi) { }

    // Whether the window may close.
    bool esegui(int codice1, double codice2, const TabIntTmp &tab, const PassiChiusura &passi);

private:
    bool salva(int codice1, double codice2, const TabIntTmp &tab);
    // nullopt when the stored rows could not be read (the error told).
    std::optional<bool> cambiata(int codice1, double codice2, const TabIntTmp &tab);
    bool chiedi(const QString &domanda);

    StoricoQuery &m_storico;
    platform::RunFeedback &m_avvisi;
};

} // namespace vardof::qbe
