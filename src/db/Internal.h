#pragma once

// Shared state behind the public handles. Statements and result sets keep
// the impl alive, so moving an Attachment or a Transaction never leaves them
// pointing at a stale object.

#include "db/FbApi.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace vardof::db::detail {

struct TransactionImpl;

struct AttachmentImpl
{
    Ref<Firebird::IAttachment> attachment;
    QString name;
    int dialect = 3;
    std::vector<TransactionImpl *> transactions; // registered while alive
    // A call of a statement (prepare, execute, open, fetch) under way, and
    // how many began: what cancelRunningStatements() looks at from another
    // thread.
    std::atomic<int> calls{0};
    std::atomic<quint64> callsBegun{0};

    ~AttachmentImpl();
    void closeAll() noexcept;
};

// Marks a statement's call to the server for its whole length.
class CallUnderWay
{
public:
    explicit CallUnderWay(AttachmentImpl *a) : m_a(a)
    {
        if (m_a) {
            m_a->callsBegun.fetch_add(1);
            m_a->calls.fetch_add(1);
        }
    }
    ~CallUnderWay()
    {
        if (m_a)
            m_a->calls.fetch_sub(1);
    }
    CallUnderWay(const CallUnderWay &) = delete;
    CallUnderWay &operator=(const CallUnderWay &) = delete;

private:
    AttachmentImpl *m_a;
};

struct TransactionImpl
{
    std::shared_ptr<AttachmentImpl> attachment;
    Ref<Firebird::ITransaction> transaction;
    QStringList params;

    ~TransactionImpl();
    Firebird::ITransaction *current(); // starts it when not active
    void start();
    void dropAfterFailure() noexcept;
    void rollbackQuietly() noexcept;
};

} // namespace vardof::db::detail
