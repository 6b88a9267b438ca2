/*
 * Opens, creates and drops Firebird databases and keeps a process-wide list of open connections,
 * so that another thread can cancel statements under way. Connection parameters arrive as text
 * lines, either "key=value" lines or creation-style "WORD value" lines, and DpbBuilder turns them
 * into the database parameter block. fillCommon then adds WIN1252 as the character set and, for a
 * local name, a config line naming the Engine12 provider, unless the lines already set them. An
 * Attachment shares an AttachmentImpl. Closing one rolls back its transactions, takes it off the
 * live list under the lock, and only then detaches it.
 */
#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Internal.h"

#include "core/Cp1252.h"

#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vardof::db {

using namespace detail;

namespace {

// The open connections, for a cancellation asked from another thread; a
// connection leaves the list before it is detached, under the same lock, so
// that a cancellation never meets one being released. Never destroyed: the
// thread that cancels may still look at it while the process ends.
std::mutex &liveMutex()
{
    static auto *m = new std::mutex;
    return *m;
}

std::vector<AttachmentImpl *> &live()
{
    static auto *v = new std::vector<AttachmentImpl *>;
    return *v;
}

void addLive(AttachmentImpl *a)
{
    const std::lock_guard lock(liveMutex());
    live().push_back(a);
}

void removeLive(AttachmentImpl *a)
{
    const std::lock_guard lock(liveMutex());
    live().erase(std::remove(live().begin(), live().end(), a), live().end());
}

} // namespace

// Takes the snapshot and makes the later check under the lock, but sleeps without it, so
// connections can open and close during the wait.
void cancelRunningStatements() noexcept
{
    // Only a call that is still the same call a moment later is cancelled:
    // the short statements of a run going row by row end by themselves and
    // the run stops at its next row, and a cancellation asked of a
    // connection with nothing running would fail its next statement.
    struct UnderWay
    {
        AttachmentImpl *attachment;
        quint64 call;
    };
    std::vector<UnderWay> seen;
    {
        const std::lock_guard lock(liveMutex());
        for (AttachmentImpl *a : live())
            if (a->calls.load() > 0)
                seen.push_back({a, a->callsBegun.load()});
    }
    if (seen.empty())
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::lock_guard lock(liveMutex());
    for (const UnderWay &u : seen) {
        const auto &now = live();
        if (std::find(now.begin(), now.end(), u.attachment) == now.end())
            continue;
        // Skips a connection that has left the list, has finished its call, has begun a different
        // call since the snapshot, or has no handle any more.
        if (u.attachment->calls.load() == 0 || u.attachment->callsBegun.load() != u.call || !u.attachment->attachment)
            continue;
        Status st;
        // The status is dropped, so a cancellation that fails leaves the statement to end by
        // itself.
        u.attachment->attachment->cancelOperation(&st, fb_cancel_raise);
    }
}

namespace detail {

AttachmentImpl::~AttachmentImpl()
{
    closeAll();
}

void AttachmentImpl::closeAll() noexcept
{
    // Loops over a copy of the list, so the loop still holds if a rollback changes `transactions`;
    // the transactions go before the detach, and the list entry goes before the handle.
    for (TransactionImpl *t : std::vector<TransactionImpl *>(transactions))
        t->rollbackQuietly();
    removeLive(this);
    Status st;
    attachment.finish([](Firebird::IAttachment *a, Firebird::CheckStatusWrapper *s) { a->detach(s); }, st);
}

} // namespace detail

namespace {

// Trims, then strips one pair of matching quotes: "'SYSDBA'" gives SYSDBA, while "'x\"" is kept as
// it is, quotes included.
QString unquote(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return v;
}

// Both parameter values and the database name reach the client as CP1252 bytes.
QByteArray bytes(const QString &s)
{
    return core::toCp1252(s);
}

// Builds the database parameter block from parameter lines.
class DpbBuilder
{
public:
    // One status is shared by every call, and check() follows each builder call at once.
    DpbBuilder()
    {
        m_builder = util()->getXpbBuilder(&m_status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        m_status.check();
    }
    ~DpbBuilder() { m_builder->dispose(); }

    void string(unsigned char tag, const QString &value)
    {
        m_builder->insertString(&m_status, tag, bytes(value).constData());
        m_status.check();
    }
    void integer(unsigned char tag, int value)
    {
        m_builder->insertInt(&m_status, tag, value);
        m_status.check();
    }
    // Lets fillCommon add a default only where the caller's lines gave none.
    bool has(unsigned char tag)
    {
        const bool found = m_builder->findFirst(&m_status, tag);
        m_status.check();
        return found;
    }
    const unsigned char *buffer()
    {
        auto b = m_builder->getBuffer(&m_status);
        m_status.check();
        return b;
    }
    unsigned length()
    {
        auto l = m_builder->getBufferLength(&m_status);
        m_status.check();
        return l;
    }

    // A line is "key=value" when '=' comes after at least one character. The key is lowercased and
    // loses an "isc_dpb_" prefix, so "ISC_DPB_USER_NAME=SYSDBA" sets the user. The value is
    // everything after the first '=' and is not trimmed. Unknown keys are ignored, and numbers go
    // through toInt(), so bad text gives 0.
    void addLines(const QStringList &lines)
    {
        for (const QString &raw : lines) {
            const QString line = raw.trimmed();
            if (line.isEmpty())
                continue;
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0) {
                QString key = line.left(eq).trimmed().toLower();
                if (key.startsWith(QLatin1String("isc_dpb_")))
                    key = key.mid(8);
                const QString value = line.mid(eq + 1);
                if (key == QLatin1String("user_name") || key == QLatin1String("user"))
                    string(isc_dpb_user_name, value);
                else if (key == QLatin1String("password"))
                    string(isc_dpb_password, value);
                else if (key == QLatin1String("lc_ctype"))
                    string(isc_dpb_lc_ctype, value);
                else if (key == QLatin1String("sql_role_name"))
                    string(isc_dpb_sql_role_name, value);
                else if (key == QLatin1String("sql_dialect"))
                    integer(isc_dpb_sql_dialect, value.toInt());
                else if (key == QLatin1String("page_size"))
                    integer(isc_dpb_page_size, value.toInt());
                else if (key == QLatin1String("set_db_charset"))
                    string(isc_dpb_set_db_charset, value);
                else if (key == QLatin1String("config"))
                    string(isc_dpb_config, value);
                continue;
            }
            // Creation lines: WORD value
            const int sp = line.indexOf(QLatin1Char(' '));
            // "DEFAULT CHARACTER SET WIN1252" gives the word DEFAULT and the rest "CHARACTER SET
            // WIN1252"; mid(13) skips the 13 characters of "CHARACTER SET", which leaves WIN1252.
            const QString word = (sp < 0 ? line : line.left(sp)).toUpper();
            const QString rest = sp < 0 ? QString() : line.mid(sp + 1).trimmed();
            if (word == QLatin1String("USER"))
                string(isc_dpb_user_name, unquote(rest));
            else if (word == QLatin1String("PASSWORD"))
                string(isc_dpb_password, unquote(rest));
            else if (word == QLatin1String("PAGE_SIZE"))
                integer(isc_dpb_page_size, unquote(rest).toInt());
            else if (word == QLatin1String("DEFAULT") && rest.toUpper().startsWith(QLatin1String("CHARACTER SET")))
                string(isc_dpb_set_db_charset, rest.mid(13).trimmed());
        }
    }

private:
    Status m_status;
    Firebird::IXpbBuilder *m_builder = nullptr;
};

QString clientName(const QString &name)
{
#ifdef Q_OS_WIN
    return name;
#else
    // Stored names use backslashes; a local path here needs slashes.
    if (Attachment::isLocalName(name)) {
        QString n = name;
        n.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return n;
    }
    return name;
#endif
}

// The caller's lines go in first, so has() sees them before any default is added.
void fillCommon(DpbBuilder &dpb, const QString &name, const QStringList &params)
{
    dpb.addLines(params);
    if (!dpb.has(isc_dpb_lc_ctype))
        dpb.string(isc_dpb_lc_ctype, QStringLiteral("WIN1252"));
    if (Attachment::isLocalName(name) && !dpb.has(isc_dpb_config))
        dpb.string(isc_dpb_config, QStringLiteral("Providers=Engine12"));
}

} // namespace

Attachment::Attachment() : d(std::make_shared<AttachmentImpl>()) { }

Attachment::~Attachment() = default;
Attachment::Attachment(Attachment &&) noexcept = default;
Attachment &Attachment::operator=(Attachment &&) noexcept = default;

// "\\\\srv\\db" and "//srv/db" are remote. "db.fdb" has no colon and is local. "C:\\db.fdb" is
// local with its colon at 1. "srv:/db" is remote with its colon at 3.
bool Attachment::isLocalName(const QString &name)
{
    if (name.startsWith(QLatin1String("\\\\")) || name.startsWith(QLatin1String("//")))
        return false;
    const int colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return true;
    // A drive letter: C:\ or C:/ (or a bare "C:name" on Windows).
    return colon == 1 && name.at(0).isLetter();
}

// Reuses the current impl after closing it. If check() does not return, the impl stays closed and
// off the live list. The dialect is set to 3 rather than read from the database.
void Attachment::connect(const QString &databaseName, const QStringList &params)
{
    if (!d)
        d = std::make_shared<AttachmentImpl>();
    disconnect();
    DpbBuilder dpb;
    fillCommon(dpb, databaseName, params);
    Status st;
    const QByteArray name = bytes(clientName(databaseName));
    Firebird::IAttachment *att = provider()->attachDatabase(&st, name.constData(), dpb.length(), dpb.buffer());
    st.check();
    d->attachment.reset(att);
    // Listed only once the handle is in place.
    addLive(d.get());
    d->name = databaseName;
    d->dialect = 3;
}

// The dialect argument is inserted after the caller's lines and the defaults.
void Attachment::create(const QString &databaseName, const QStringList &params, int dialect)
{
    if (!d)
        d = std::make_shared<AttachmentImpl>();
    disconnect();
    DpbBuilder dpb;
    fillCommon(dpb, databaseName, params);
    dpb.integer(isc_dpb_sql_dialect, dialect);
    Status st;
    const QByteArray name = bytes(clientName(databaseName));
    Firebird::IAttachment *att = provider()->createDatabase(&st, name.constData(), dpb.length(), dpb.buffer());
    st.check();
    d->attachment.reset(att);
    addLive(d.get());
    d->name = databaseName;
    d->dialect = dialect;
}

Attachment Attachment::attach(const QString &databaseName, const QStringList &params)
{
    Attachment a;
    a.connect(databaseName, params);
    return a;
}

void Attachment::disconnect() noexcept
{
    if (d)
        d->closeAll();
}

// Leaves the live list before the drop, so a cancellation never meets a handle being released. If
// the drop fails, the connection is still open and rejoins the list before check() reports the
// failure.
void Attachment::dropDatabase()
{
    if (!d || !d->attachment)
        throw Error(QStringLiteral("Database non connesso"));
    for (TransactionImpl *t : std::vector<TransactionImpl *>(d->transactions))
        t->rollbackQuietly();
    removeLive(d.get());
    Status st;
    d->attachment->dropDatabase(&st);
    if (st.failed())
        addLive(d.get());
    st.check();
    // forget() lets go of the handle without detaching it a second time.
    d->attachment.forget(); // the drop released it
}

bool Attachment::isConnected() const
{
    return d && d->attachment.get();
}

QString Attachment::databaseName() const
{
    return d ? d->name : QString();
}

int Attachment::dialect() const
{
    // With no impl, the same dialect connect() assumes.
    return d ? d->dialect : 3;
}

Firebird::IAttachment *Attachment::raw() const
{
    return d ? d->attachment.get() : nullptr;
}

// Gives "key=value" lines for addLines. Only the first '=' splits a line, so a password holding
// '=' or spaces reaches the block as typed.
QStringList loginParams(const QString &user, const QString &password)
{
    return {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
}

} // namespace vardof::db
