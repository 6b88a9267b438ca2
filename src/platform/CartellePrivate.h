#pragma once

// The folders of this account that Qt and the embedded Firebird engine need
// before either starts, so that several accounts of one machine work side by
// side whatever another account did before.
//
// - The runtime folder (XDG_RUNTIME_DIR): without a session there is none,
//   and Qt would warn on the user's terminal before falling back to the
//   folder made here (the one Qt itself falls back to, "runtime-" + the
//   account's name in the temporary folder, mode 0700).
// - The embedded engine's lock folder (FIREBIRD_LOCK): Firebird's default
//   ("firebird" in the temporary folder) is made, mode 0770, by the first
//   account that opens a database, and refuses every other account. Each
//   account gets "firebird" inside its runtime folder instead. That is safe
//   because the engine in its default mode (ServerMode Super) holds every
//   database file it opens with an exclusive lock on the file itself: a
//   second process, whatever its lock folder, is refused ("Database already
//   opened with engine instance, incompatible with current"). In the
//   engine's shared modes (Classic, SuperClassic) the processes on one file
//   agree only through one lock folder: then the default is kept.
//
// A variable the caller already set is kept. Nothing is said: a folder that
// cannot be made leaves the variable unset, and the engine's own failure
// then names the folder. POSIX only; elsewhere nothing is done.

#include <QString>

namespace vardof::platform {

// Once per process, before the Firebird client or a Qt GUI application
// starts (they read both variables once); later calls change nothing.
void preparaCartellePrivate();

// The lock folder the embedded engine uses: FIREBIRD_LOCK, else Firebird's
// own default.
QString cartellaBlocchiFirebird();

// Whether `firebirdConf` (the text of a firebird.conf) sets one of the
// engine's shared modes, in which processes on one file share the lock folder.
bool modalitaCondivisa(const QByteArray &firebirdConf);

} // namespace vardof::platform
