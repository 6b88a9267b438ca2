#pragma once

// A transaction on one attachment, described by a list of parameter names
// ("isc_tpb_concurrency", "isc_tpb_nowait", ... or without the prefix).
// An empty list starts the client's default (concurrency, wait, write).
// Not started at construction; statements start it on first use.
// Destroying an active transaction rolls it back.
//
// A transaction that waits on locks (the default, or "wait") waits at most
// the lock timeout: another user's uncommitted row then makes the statement
// fail with the server's lock time-out instead of hanging the tool without
// a word. The timeout is 10 seconds unless the environment variable
// VARDOF_LOCK_TIMEOUT gives another number of seconds (0: wait without
// limit) or setDefaultLockTimeout() was called; "lock_timeout=N" in the
// parameter list sets it for one transaction. No-wait transactions fail at
// once, as before.
//
// The program's own transactions say what they are with TransactionOptions;
// the list of names stays for what comes as names (a user's settings, the
// semaphores' parameter codes).

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace Firebird {
class ITransaction;
}

namespace vardof::db {

class Attachment;
namespace detail {
struct TransactionImpl;
}

enum class Isolation {
    Concurrency,   // a snapshot of the database as it was at the start
    ReadCommitted, // each statement sees what others committed (record versions)
    Consistency,   // the snapshot, and the tables it reads reserved
};

enum class LockWait { Wait, NoWait };

struct TransactionOptions
{
    Isolation isolation = Isolation::Concurrency;
    LockWait wait = LockWait::Wait;
    // Seconds a waiting transaction waits for a lock (0: without limit);
    // unset, Transaction::defaultLockTimeout().
    std::optional<int> lockTimeout;
    bool readOnly = false;

    // Concurrency that fails at once on another user's lock.
    static TransactionOptions noWait();
    static TransactionOptions readCommitted(LockWait wait = LockWait::Wait);
    // The same transaction as a list of parameter names.
    QStringList params() const;
};

class Transaction
{
public:
    explicit Transaction(Attachment &attachment, const QStringList &params = {});
    Transaction(Attachment &attachment, const TransactionOptions &options);
    // A transaction of its own on the attachment `other` works on: a short
    // piece of work beside a long one (a table made and filled that the
    // long one's snapshot could neither make nor see).
    static Transaction onSameAttachment(const Transaction &other, const TransactionOptions &options);
    ~Transaction();
    Transaction(Transaction &&) noexcept;
    Transaction &operator=(Transaction &&) noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Replacing the parameters does not touch a running transaction; they
    // apply from the next start.
    void setParams(const QStringList &params);
    QStringList params() const;

    void start();
    void ensureStarted();
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    bool isActive() const;

    Firebird::ITransaction *raw() const;
    std::shared_ptr<detail::TransactionImpl> impl() const { return d; }

    // The twenty parameter names known by code 1..20 (without prefix):
    // consistency, concurrency, shared, ... no_auto_undo.
    static QString parameterName(int code);
    static int parameterCode(const QString &name); // 0 when unknown

    // Seconds a waiting transaction waits for a lock; 0 means no limit.
    static int defaultLockTimeout();
    // Applies to transactions started from now on; negative puts back the
    // environment's (or the built-in) value.
    static void setDefaultLockTimeout(int seconds);
    static constexpr int kBuiltInLockTimeout = 10;

private:
    Transaction() = default;
    std::shared_ptr<detail::TransactionImpl> d;
};

// A piece of work on a transaction that is already running and lives on (the
// work context's, committed "retaining"): confirm() commits it retaining;
// leaving the scope without confirming (an error, an early return, a
// failed commit) rolls it back retaining, so that half of the work does not
// ride along with the next commit. A rollback that fails is not reported:
// the connection is gone and the server undoes the work by itself.
class TransactionGuard
{
public:
    // Starts the transaction when it is not running yet.
    explicit TransactionGuard(Transaction &transaction);
    ~TransactionGuard();
    TransactionGuard(const TransactionGuard &) = delete;
    TransactionGuard &operator=(const TransactionGuard &) = delete;

    // Throws db::Error when the commit fails (the work is then rolled back
    // when the guard goes).
    void confirm();
    // Gives the work back now (a run stopped on purpose). Throws db::Error
    // when the rollback fails (the guard tries again when it goes).
    void undo();

private:
    Transaction &m_transaction;
    bool m_done = false;
};

class Error;
// The statement failed because a lock it waited for was still held when the
// lock timeout ran out (another user's transaction kept the row).
bool lockWaitExpired(const Error &error);

} // namespace vardof::db
