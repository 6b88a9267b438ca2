/*
 * Turns a lock-wait timeout or a lock conflict from the server into the user's message, naming the
 * default lock wait when it is above zero. Any other error gives an empty string.
 */
#include "context/RecordInUso.h"

#include "db/Transaction.h"

namespace vardof::context {

QString recordInUso(const db::Error &e)
{
    if (!db::lockWaitExpired(e) && !e.isLockConflict())
        return QString();
    const int attesa = db::Transaction::defaultLockTimeout();
    const QString quanto = attesa > 0 ? QStringLiteral(", attesa massima %1 secondi").arg(attesa) : QString();
    return QStringLiteral("record in uso da un altro utente (bloccato o modificato durante l'elaborazione%1)")
        .arg(quanto);
}

} // namespace vardof::context
