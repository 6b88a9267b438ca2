#pragma once

// The work an entry does before (or instead of) its window, kept apart from
// the exported functions so it can be run and tested on its own.

#include "platform/RunFeedback.h"

#include <QString>

namespace vardof::context {
class TTabForm;
}

namespace vardof::entry {

using context::TTabForm;

// The question asked before recomputing the index statistics.
QString testoRicalcoloIndici();

// Recomputes the selectivity of every index in one no-wait transaction and
// tells the user how it went ("Operazione effettuata" / "Operazione fallita").
void RicalcolaIndici(TTabForm &context, platform::RunFeedback &avvisi);

// The existence checks before the update-script and synchronisation windows:
// true when the window may open (the table exists, or the user agreed to its
// creation when `avvisi` asked).
bool VerificaTabellaAggiornamenti(TTabForm &context, platform::RunFeedback &avvisi);
bool VerificaTabellaSincronizzazioni(TTabForm &context, platform::RunFeedback &avvisi);

} // namespace vardof::entry
