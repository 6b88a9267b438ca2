// vardof aggiorna CODICE [--utente N]
//
// Runs one stored update script of the user's archive as "Elabora" of the
// update-script window does: check, read, write, recalculations. Questions
// are answered yes; the log the window would show goes to standard output.
// Exit 1 when the check blocks the run, any row or recalculation failed, or
// the destination could not commit what the run wrote; 130/143 when SIGINT
// or SIGTERM stopped it at a row, with everything it wrote rolled back (the
// window commits what an interrupted run wrote; a command keeps nothing).

#include "commands/Commands.h"
#include "commands/Help.h"

#include "db/Error.h"
#include "entry/Context.h"
#include "maintenance/AggiornamentoFDB.h"
#include "maintenance/ArchivioLavori.h"
#include "platform/Messages.h"
#include "platform/RunFeedback.h"
#include "platform/Signals.h"

namespace vardof::app {

int commandAggiorna(const QStringList &arguments)
{
    installTerminalMessages();
    QStringList args = arguments;
    int user = 1;
    if (!takeUserOption(args, user))
        return usageError("aggiorna");
    if (args.isEmpty())
        return usageError("aggiorna", mancaArgomento(QStringLiteral("CODICE")));
    if (args.size() > 1)
        return usageError("aggiorna", argomentoInPiu(args.at(1)));
    QString motivo;
    const std::optional<qint64> numero = leggiIntero(QStringLiteral("CODICE"), args.first(), motivo);
    if (!numero)
        return usageError("aggiorna", motivo);
    const int codice = int(*numero);
    try {
        std::unique_ptr<context::TTabForm> context = openUserContext(user);
        if (!context)
            return 1;
        std::optional<maintenance::ScriptFDB> script;
        maintenance::ArchivioLavori archivio(context->transaction());
        if (archivio.esisteTabella(QStringLiteral("STOAGGFDBFDB")))
            script = archivio.leggiScript(codice);
        if (!script) {
            platform::error(QStringLiteral("Script di aggiornamento n° %1 non trovato").arg(codice));
            return 1;
        }
        maintenance::EsitoAggiornamento esito;
        bool committed = true;
        {
            // SIGINT/SIGTERM take the run's own interruption path at the next row.
            TerminalFeedback feedback;
            maintenance::AggiornamentoFDB engine(context->transaction(), maintenance::aperturaLibreria(feedback));
            esito = engine.esegui(*script, false, feedback);
            // The run's writes are committed here, where a failure is told
            // and changes the exit status; after a signal nothing is kept.
            // Past this point a signal undoes nothing: the commit is what
            // the run reports.
            if (!platform::settleRun()) {
                engine.annullaDestinazione();
                printAnnullata();
                return platform::interruptExitCode();
            }
            committed = engine.chiudiDestinazione(&feedback);
        }
        return committed && esito.eseguito && esito.falliti == 0 && esito.ricalcoliFalliti == 0 ? 0 : 1;
    } catch (const db::Error &e) {
        platform::error(e.message());
        return 1;
    }
}

} // namespace vardof::app
