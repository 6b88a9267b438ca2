// vardof sync [--utente N]
//
// Every enabled synchronisation of the user's archive, as "Elabora" of the
// synchronisation window runs them: the checking pass first, then the copy.
// The confirmation is answered yes; one line per synchronisation goes to
// standard output, messages to standard error. SIGINT/SIGTERM stop the copy
// at its next row: that synchronisation is rolled back (those committed
// before it stay, each being whole), exit 130/143. From the last one's
// commit on a signal undoes nothing: the run ends as it went.

#include "commands/Commands.h"
#include "commands/Help.h"

#include "entry/Context.h"
#include "maintenance/ArchivioLavori.h"
#include "maintenance/TSincroDB.h"
#include "platform/Messages.h"
#include "platform/RunFeedback.h"
#include "platform/Signals.h"

#include "db/Error.h"

namespace vardof::app {

namespace {

// One line per synchronisation, through the feedback so that its progress
// line is out of the way first.
class SyncPrinter : public maintenance::FasiSincro
{
public:
    explicit SyncPrinter(platform::RunFeedback &feedback) : m_feedback(feedback) { }
    void elaborazione(int i, int n, int) override
    {
        m_feedback.line(QStringLiteral("Elaborazione %1 di %2").arg(i).arg(n));
    }
    void elaborazioneCompletata(const maintenance::SincroFDB &s, qint64 righe) override
    {
        m_feedback.line(QStringLiteral("Elaborazione cod. %1 %2.%3 -> %4.%5: record copiati %6")
                            .arg(s.codice)
                            .arg(s.dbOrigine, s.tabellaOrigine, s.dbDestinazione, s.tabellaDestinazione)
                            .arg(righe));
    }

private:
    platform::RunFeedback &m_feedback;
};

} // namespace

int commandSync(const QStringList &arguments)
{
    installTerminalMessages();
    QStringList args = arguments;
    int user = 1;
    if (!takeUserOption(args, user))
        return usageError("sync");
    if (!args.isEmpty())
        return usageError("sync", argomentoInPiu(args.first()));
    try {
        std::unique_ptr<context::TTabForm> context = openUserContext(user);
        if (!context)
            return 1;
        if (!maintenance::ArchivioLavori(context->transaction()).esisteTabella(QStringLiteral("STOAGGSINCRODBFAST"))) {
            platform::warning(QStringLiteral("Nessuna elaborazione da eseguire"));
            return 0;
        }
        TerminalFeedback feedback;
        SyncPrinter printer(feedback);
        const maintenance::EsitoSincro esito = maintenance::eseguiSincronizzazioni(
            context->transaction(), maintenance::aperturaLibreria(feedback), feedback, &printer);
        puntoDiProva("sincronizzato");
        return esito == maintenance::EsitoSincro::Completata || esito == maintenance::EsitoSincro::Nessuna ? 0 : 1;
    } catch (const db::Error &e) {
        platform::error(e.message());
        return 1;
    }
}

} // namespace vardof::app
