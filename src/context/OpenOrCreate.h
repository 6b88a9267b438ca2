#pragma once

// Every connection of the library goes through ApriOCreaDatabase: it
// resolves the database name through dati.ini beside the database, connects
// as the administrator, and creates an empty database when the connection
// fails. What the user is told goes through the caller's feedback; the
// server-and-disk question goes through the seam DomandaServerEDisco.

#include "db/Attachment.h"
#include "platform/RunFeedback.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace vardof::context {

// The two low-level attempts, replaceable so tests can record the names
// tried without a server.
class ConnectionAttempts
{
public:
    virtual ~ConnectionAttempts() = default;
    // On failure because another program holds the database file (the
    // embedded engine of another process, or a server that cannot share
    // it), leaves the server's text in inUseReason; otherwise clears it.
    virtual bool connect(db::Attachment &c, const QString &name, const QStringList &params);
    virtual bool create(db::Attachment &c, const QString &name, const QStringList &params);

    QString inUseReason;
};

// What the user is told when the database is held by another program:
// creating it or asking for a server would not help and would hide why.
QString messaggioArchivioInUso(const QString &name, const QString &reason);

// nullptr puts back the real one. Returns the previous one.
ConnectionAttempts *setConnectionAttempts(ConnectionAttempts *attempts);

// The TZunIn2Form question, a seam of platform/Hooks.h the entries'
// user interface installs: (caption, label) -> (left field, right field)
// on OK, nullopt on Cancel. None installed: the question is cancelled.
struct DomandaServerEDisco
{
    using Funzione = std::function<std::optional<std::pair<QString, QString>>(const QString &caption,
                                                                              const QString &label)>;
    static Funzione predefinita() { return {}; }
};

struct EsitoApertura
{
    bool aperto = false;
    // It failed because another program holds the database: the user has
    // been told so, in one message, and nothing else was tried.
    bool inUso = false;
    explicit operator bool() const { return aperto; }
};

// What the user must know on the way (a database created, a share that
// cannot be reached, the failure) is told through `avvisi`.
EsitoApertura ApriOCreaDatabase(db::Attachment &connection, const QString &directory, const QString &fileName,
                                platform::RunFeedback &avvisi);
bool ConnettiOCrea(db::Attachment &connection, const QString &name, const QString &server, const QString &drive,
                   platform::RunFeedback &avvisi);

struct PercorsoRete
{
    QString name;
    bool byWord = false;     // the share is named by a word, not by a drive letter
    bool errorShown = false; // the user was already told why nothing can be tried
};
PercorsoRete ConvertiPercorsoRete(const QString &uncDirectory, const QString &percorsoNelServer,
                                  platform::RunFeedback &avvisi);

struct ServerEDisco
{
    QString server;
    QString drive;
};
ServerEDisco ChiediServerEDisco(const QString &directory, platform::RunFeedback &avvisi);

} // namespace vardof::context
