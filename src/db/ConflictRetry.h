#pragma once

// Two users' catalogue changes (a table made or dropped) touch shared
// system rows: the second waits for the first and, this server version
// being what it is, is then told of an update conflict even when reading
// committed data. Such a change, in a short transaction of its own, is
// simply done again before the conflict reaches the user: after a wait that
// grows and is drawn at random, so that users who clashed once do not clash
// again in step.

#include "db/Error.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace vardof::db {

// Runs `work` (which starts and commits its own transaction) until it goes
// through, again after a short wait while it fails with a lock conflict, at
// most `attempts` times (about five seconds of waits in all at the most);
// the last failure, or any other, is thrown.
template <class Work>
void retryOnConflict(Work work, int attempts = 25)
{
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const Error &e) {
            if (!e.isLockConflict() || attempt >= attempts)
                throw;
        }
        const quint32 base = std::min(20U * quint32(attempt), 200U);
        QThread::msleep(base / 2 + QRandomGenerator::global()->bounded(base));
    }
}

// The catalogue change `sql` (a CREATE or DROP) in a short read-committed
// transaction of its own on the attachment `beside` works on, committed,
// done again while it clashes with another user's change. A long snapshot
// sees the change only once it starts again.
inline void changeCatalog(const Transaction &beside, const QString &sql, ParamStyle style = ParamStyle::AsWritten)
{
    retryOnConflict([&] {
        Transaction ddl = Transaction::onSameAttachment(beside, TransactionOptions::readCommitted());
        executeSql(ddl, sql, style);
        ddl.commit();
    });
}

// The same on `attachment`: the transaction given only names it and never starts.
inline void changeCatalog(Attachment &attachment, const QString &sql, ParamStyle style = ParamStyle::AsWritten)
{
    changeCatalog(Transaction(attachment, TransactionOptions::readCommitted()), sql, style);
}

} // namespace vardof::db
