#pragma once

#include "context/TTabForm.h"
#include "platform/RunFeedback.h"

#include <memory>

namespace vardof::entry {

using context::TTabForm;

// Builds the work context of a host user: reads the user's archive and
// directories from the parameter store, then connects the archive (telling
// why through `avvisi` when it cannot). nullptr, after telling why, when
// the user database cannot be opened or has no row for the user ("Utente N
// sconosciuto"): there is no archive to open. Throws db::Error when the user
// database cannot be read; the entries catch it.
std::unique_ptr<TTabForm> CreaContestoLavoro(int userNumber, platform::RunFeedback &avvisi);

QString messaggioUtenteSconosciuto(int userNumber);

} // namespace vardof::entry
