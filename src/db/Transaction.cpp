/*
 * Builds a transaction parameter buffer from a list of names and runs a transaction's life on a
 * shared TransactionImpl, which holds the attachment, the names and the live handle. A Transaction
 * only forwards to its impl. start(), or the first current(), turns the names into bytes through
 * buildTpb, starts the handle and registers the impl in the attachment's list. commit, rollback or
 * the impl's destructor take it out again. The default lock timeout comes first from
 * setDefaultLockTimeout, then from the environment, which is read once per process.
 * TransactionOptions turns typed choices into the same names, and TransactionGuard wraps a piece
 * of retained work around commitRetaining and rollbackRetaining.
 */
#include "db/Transaction.h"
#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Internal.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace vardof::db {

using namespace detail;

namespace {

// Code n (1..20) is the client's isc_tpb_<name> constant of the same value.
const char *const kNames[] = {
    "consistency",      "concurrency",  "shared",         "protected",  "exclusive",   "wait",
    "nowait",           "read",         "write",          "lock_read",  "lock_write",  "verb_time",
    "commit_time",      "ignore_limbo", "read_committed", "autocommit", "rec_version", "no_rec_version",
    "restart_requests", "no_auto_undo",
};

// -1: not chosen by the program, the environment (or the built-in value) holds.
std::atomic<int> g_lockTimeout{-1};

int environmentLockTimeout()
{
    // Read on the first call and kept for the life of the process, so a later change of the
    // variable is not seen. Trailing characters, a negative number or one above 86400 fall back to
    // the built-in value: "30" gives 30, "30s" gives kBuiltInLockTimeout.
    static const int seconds = [] {
        const char *text = std::getenv("VARDOF_LOCK_TIMEOUT");
        if (!text || !*text)
            return int(Transaction::kBuiltInLockTimeout);
        char *end = nullptr;
        const long n = std::strtol(text, &end, 10);
        if (*end != '\0' || n < 0 || n > 86400)
            return int(Transaction::kBuiltInLockTimeout);
        return int(n);
    }();
    return seconds;
}

void pushLockTimeout(std::vector<unsigned char> &tpb, int seconds)
{
    // Tag, length 4, then the seconds with the least significant byte first: 10 seconds becomes
    // 0x0A, 0, 0, 0.
    tpb.push_back(isc_tpb_lock_timeout);
    tpb.push_back(4);
    for (int i = 0; i < 4; ++i)
        tpb.push_back(static_cast<unsigned char>((unsigned(seconds) >> (8 * i)) & 0xFF));
}

std::vector<unsigned char> buildTpb(const QStringList &params)
{
    std::vector<unsigned char> tpb;
    // Read at each build, so every start uses the default in force at that moment.
    const int timeout = Transaction::defaultLockTimeout();
    if (params.isEmpty()) {
        // The client's default, with the wait bounded.
        if (timeout == 0)
            return tpb;
        // The client's default is spelled out here so that the timeout has a buffer to follow.
        tpb = {isc_tpb_version3, isc_tpb_concurrency, isc_tpb_wait, isc_tpb_write};
        pushLockTimeout(tpb, timeout);
        return tpb;
    }
    // Only the version byte is fixed; isolation, wait mode and access come from the list alone.
    tpb.push_back(isc_tpb_version3);
    bool nowait = false;
    bool timeoutGiven = false;
    for (const QString &raw : params) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // lock_read=TABLE / lock_write=TABLE reserve a table.
        const int eq = line.indexOf(QLatin1Char('='));
        // The name is the part before '='. The part after it is read only for lock_timeout and the
        // two table reservations, and is ignored for every other name.
        const QString name = eq < 0 ? line : line.left(eq).trimmed();
        QString bare = name.toLower();
        if (bare.startsWith(QLatin1String("isc_tpb_")))
            bare = bare.mid(8);
        // Handled here because parameterCode does not know this name. A missing, non-numeric or
        // negative value is rejected. "lock_timeout=0" is accepted and only marks the timeout as
        // given, so no default is added and the wait has no limit.
        if (bare == QLatin1String("lock_timeout")) {
            bool ok = false;
            const int seconds = eq > 0 ? line.mid(eq + 1).trimmed().toInt(&ok) : 0;
            if (!ok || seconds < 0)
                throw Error(QStringLiteral("Parametro di transazione sconosciuto: ") + line);
            timeoutGiven = true;
            if (seconds > 0)
                pushLockTimeout(tpb, seconds);
            continue;
        }
        const int code = Transaction::parameterCode(name);
        if (code == 0)
            throw Error(QStringLiteral("Parametro di transazione sconosciuto: ") + line);
        // Remembered so that a no-wait transaction does not get the default timeout added at the
        // end.
        nowait = nowait || code == isc_tpb_nowait;
        tpb.push_back(static_cast<unsigned char>(code));
        // The table follows the code as a length byte and its upper-cased Latin-1 bytes:
        // "lock_write=orders" gives the lock_write code, 6, then ORDERS. Without '=' only the code
        // goes in.
        if ((code == isc_tpb_lock_read || code == isc_tpb_lock_write) && eq > 0) {
            const QByteArray table = line.mid(eq + 1).trimmed().toUpper().toLatin1();
            tpb.push_back(static_cast<unsigned char>(table.size()));
            tpb.insert(tpb.end(), table.begin(), table.end());
        }
    }
    // Waiting is the server's choice when neither is named.
    if (!nowait && !timeoutGiven && timeout > 0)
        pushLockTimeout(tpb, timeout);
    return tpb;
}

} // namespace

namespace detail {

// An impl that still holds a live transaction when its last owner goes is rolled back, and a
// failure of that rollback is not reported.
TransactionImpl::~TransactionImpl()
{
    rollbackQuietly();
}

// The params are read at each start, which is why setParams takes effect only from the next one.
// The handle is stored only after check() passes, so a failed start leaves the impl inactive and
// unregistered. The find keeps the impl in the list once, however many times it is started.
void TransactionImpl::start()
{
    if (transaction)
        throw Error(QStringLiteral("Transazione già attiva"));
    if (!attachment || !attachment->attachment)
        throw Error(QStringLiteral("Database non connesso"));
    const std::vector<unsigned char> tpb = buildTpb(params);
    Status st;
    Firebird::ITransaction *t =
        attachment->attachment->startTransaction(&st, unsigned(tpb.size()), tpb.empty() ? nullptr : tpb.data());
    st.check();
    transaction.reset(t);
    auto &list = attachment->transactions;
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

// Starts lazily, so a caller that needs a handle always gets one started with the current params.
Firebird::ITransaction *TransactionImpl::current()
{
    if (!transaction)
        start();
    return transaction.get();
}

// Empties the handle and removes this impl from the attachment's list. It also runs after a
// successful commit or rollback, where the handle has already been forgotten.
void TransactionImpl::dropAfterFailure() noexcept
{
    transaction.reset();
    if (attachment) {
        auto &list = attachment->transactions;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

// The status is never checked, so a failed rollback is dropped; the impl is unregistered either
// way.
void TransactionImpl::rollbackQuietly() noexcept
{
    Status st;
    transaction.finish([](Firebird::ITransaction *t, Firebird::CheckStatusWrapper *s) { t->rollback(s); }, st);
    dropAfterFailure();
}

} // namespace detail

// Nothing is started here; the impl only records the attachment's impl and the names.
Transaction::Transaction(Attachment &attachment, const QStringList &params) : d(std::make_shared<TransactionImpl>())
{
    d->attachment = attachment.impl();
    d->params = params;
}

Transaction::Transaction(Attachment &attachment, const TransactionOptions &options)
    : Transaction(attachment, options.params())
{
}

// Shares the attachment impl of other but not its transaction. The new impl is started separately
// and is listed beside the other one once it starts.
Transaction Transaction::onSameAttachment(const Transaction &other, const TransactionOptions &options)
{
    Transaction t;
    t.d = std::make_shared<TransactionImpl>();
    t.d->attachment = other.d->attachment;
    t.d->params = options.params();
    return t;
}

Transaction::~Transaction() = default;
Transaction::Transaction(Transaction &&) noexcept = default;
Transaction &Transaction::operator=(Transaction &&) noexcept = default;

void Transaction::setParams(const QStringList &params)
{
    d->params = params;
}

QStringList Transaction::params() const
{
    return d->params;
}

void Transaction::start()
{
    d->start();
}

void Transaction::ensureStarted()
{
    d->current();
}

void Transaction::commit()
{
    if (!d->transaction)
        throw Error(QStringLiteral("Transazione non attiva"));
    Status st;
    d->transaction->commit(&st);
    // A failed commit stops here, before forget and the drop, so the transaction stays active and
    // can still be rolled back.
    st.check();
    d->transaction.forget(); // released by a successful commit
    d->dropAfterFailure();
}

// The retaining variants keep both the handle and the registration, so the same transaction goes
// on after the commit or rollback.
void Transaction::commitRetaining()
{
    if (!d->transaction)
        throw Error(QStringLiteral("Transazione non attiva"));
    Status st;
    d->transaction->commitRetaining(&st);
    st.check();
}

void Transaction::rollback()
{
    if (!d->transaction)
        throw Error(QStringLiteral("Transazione non attiva"));
    Status st;
    d->transaction->rollback(&st);
    st.check();
    d->transaction.forget();
    d->dropAfterFailure();
}

void Transaction::rollbackRetaining()
{
    if (!d->transaction)
        throw Error(QStringLiteral("Transazione non attiva"));
    Status st;
    d->transaction->rollbackRetaining(&st);
    st.check();
}

// Also false for a moved-from Transaction, whose impl pointer is empty.
bool Transaction::isActive() const
{
    return d && d->transaction.get();
}

Firebird::ITransaction *Transaction::raw() const
{
    return d ? d->transaction.get() : nullptr;
}

QString Transaction::parameterName(int code)
{
    // Codes outside 1..20 give an empty string.
    if (code < 1 || code > 20)
        return QString();
    return QString::fromLatin1(kNames[code - 1]);
}

int Transaction::defaultLockTimeout()
{
    // A value set by the program wins, 0 included; only -1 falls through to the environment.
    const int chosen = g_lockTimeout.load();
    return chosen >= 0 ? chosen : environmentLockTimeout();
}

void Transaction::setDefaultLockTimeout(int seconds)
{
    // Every negative value becomes -1, the mark for "not chosen".
    g_lockTimeout.store(seconds < 0 ? -1 : seconds);
}

TransactionOptions TransactionOptions::noWait()
{
    TransactionOptions o;
    o.wait = LockWait::NoWait;
    return o;
}

TransactionOptions TransactionOptions::readCommitted(LockWait wait)
{
    TransactionOptions o;
    o.isolation = Isolation::ReadCommitted;
    o.wait = wait;
    return o;
}

QStringList TransactionOptions::params() const
{
    QStringList out;
    switch (isolation) {
    case Isolation::Concurrency: out << QStringLiteral("isc_tpb_concurrency"); break;
    case Isolation::ReadCommitted:
        // Read committed is always paired with rec_version. No write name is ever added here;
        // readOnly adds the read name.
        out << QStringLiteral("isc_tpb_read_committed") << QStringLiteral("isc_tpb_rec_version");
        break;
    case Isolation::Consistency: out << QStringLiteral("isc_tpb_consistency"); break;
    }
    out << (wait == LockWait::Wait ? QStringLiteral("isc_tpb_wait") : QStringLiteral("isc_tpb_nowait"));
    if (readOnly)
        out << QStringLiteral("isc_tpb_read");
    // A timeout is dropped for no-wait. With wait, lockTimeout 0 becomes "lock_timeout=0", which
    // turns off the default limit in buildTpb.
    if (lockTimeout && wait == LockWait::Wait)
        out << QStringLiteral("lock_timeout=") + QString::number(*lockTimeout);
    return out;
}

TransactionGuard::TransactionGuard(Transaction &transaction) : m_transaction(transaction)
{
    // Started here so that the guarded work runs in a started transaction.
    m_transaction.ensureStarted();
}

// Every exception is swallowed, because a destructor that threw while unwinding from another error
// would end the program. Only an active transaction is rolled back.
TransactionGuard::~TransactionGuard()
{
    if (m_done)
        return;
    try {
        if (m_transaction.isActive())
            m_transaction.rollbackRetaining();
    } catch (...) {
    }
}

void TransactionGuard::confirm()
{
    if (m_done)
        return;
    // If the commit throws, m_done stays false and the destructor rolls the work back.
    m_transaction.commitRetaining();
    m_done = true;
}

void TransactionGuard::undo()
{
    if (m_done)
        return;
    // A transaction that is no longer active counts as undone without a rollback.
    if (m_transaction.isActive())
        m_transaction.rollbackRetaining();
    m_done = true;
}

bool lockWaitExpired(const Error &error)
{
    return error.hasGdsCode(isc_lock_timeout);
}

int Transaction::parameterCode(const QString &name)
{
    // Case and surrounding blanks do not matter, and the isc_tpb_ prefix is optional:
    // "ISC_TPB_NOWAIT" gives 7, the position of nowait in kNames plus one.
    QString n = name.trimmed().toLower();
    if (n.startsWith(QLatin1String("isc_tpb_")))
        n = n.mid(8);
    for (int i = 0; i < 20; ++i)
        if (n == QLatin1String(kNames[i]))
            return i + 1;
    return 0;
}

} // namespace vardof::db
