#pragma once

// The one refusal of the server a user can act on, said in words: someone
// else had the row (a wait that ran out and a row changed meanwhile look the
// same to the server, an update conflict).

#include "db/Error.h"

#include <QString>

namespace vardof::context {

// "record in uso da un altro utente (bloccato o modificato durante
// l'elaborazione, attesa massima 10 secondi)", the wait named when there is
// one; empty when `e` is not such a refusal.
QString recordInUso(const db::Error &e);

} // namespace vardof::context
