#pragma once

// Every connection of the library goes through ApriOCreaDatabase: it
// resolves the database name through dati.ini beside the database and
// connects as the administrator. A database is created only where the user
// meant one to be: a local file that is not there yet (the host's first
// start), or the server and disk the user typed in answer to the question.
// A database that exists but cannot be reached (a server that refuses the
// login or does not answer, a file another program holds, a lock folder the
// engine cannot write) is a failure with its cause, never an empty database
// made somewhere else. What the user is told goes through the caller's
// feedback; the server-and-disk question goes through the seam
// DomandaServerEDisco.

#include "context/RifiutoApertura.h"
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
    // On failure leaves why in `rifiuto` (RifiutoApertura.h); on success
    // clears it.
    virtual bool connect(db::Attachment &c, const QString &name, const QStringList &params);
    virtual bool create(db::Attachment &c, const QString &name, const QStringList &params);

    RifiutoApertura rifiuto;
};

// nullptr puts back the real one. Returns the previous one.
ConnectionAttempts *setConnectionAttempts(ConnectionAttempts *attempts);

// The TZunIn2Form question, a seam of platform/Hooks.h the entries'
// user interface installs: (caption, label) -> (left field, right field)
// on OK, nullopt on Cancel. None installed: the question is cancelled.
struct DomandaServerEDisco
{
    using Funzione =
        std::function<std::optional<std::pair<QString, QString>>(const QString &caption, const QString &label)>;
    static Funzione predefinita() { return {}; }
};

struct EsitoApertura
{
    bool aperto = false;
    // It failed because another program holds the database: the user has
    // been told so, in one message, and nothing else was tried.
    bool inUso = false;
    // It failed and the user has been told why, in one message whose first
    // line names the cause (messaggioRifiuto): nothing needs adding.
    bool causaDetta = false;
    explicit operator bool() const { return aperto; }
};

// What the user must know on the way (a database created, a share that
// cannot be reached, the failure and its cause) is told through `avvisi`.
EsitoApertura ApriOCreaDatabase(db::Attachment &connection, const QString &directory, const QString &fileName,
                                platform::RunFeedback &avvisi);
// One attempt; a database is created only when the connection failed
// because there is none by that name (never in place of one that refused).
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
