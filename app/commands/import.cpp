// vardof import FILEDATI [--salta-prima-riga] [--foglio NOME|N] [--scarti FILE] [--max-errori N] [--utente N]
//
// FILEDATI may be a spreadsheet (.xlsx, .ods, .xls): its sheet (the first,
// or --foglio) is read as the data file, a row a line, a column a field.
// The import of the window, unattended, on the user's archive: the script
// beside the data file is read and checked with the window's own loader,
// the summary is printed, and the run is started with its confirmation
// answered yes. The lines the window writes in its two memos go to standard
// output; the boxes it would show go to standard error.
//
// Exit status: 0 every line stored (or left alone as the script asks),
// 1 the script or the run refused or failed, or some line was not stored
// (failed, or skipped for its key), 2 bad usage, 130/143 stopped by
// SIGINT/SIGTERM (the run's own interruption: its work is rolled back).

#include "commands/Commands.h"
#include "commands/Help.h"

#include "db/Error.h"
#include "entry/Context.h"
#include "import/ImportRun.h"
#include "import/ScriptLoader.h"
#include "platform/Messages.h"
#include "platform/RunFeedback.h"
#include "platform/Signals.h"

namespace vardof::app {

namespace {

// Lines on standard output, boxes on standard error; SIGINT/SIGTERM take
// the run's own interruption path at the next line.
class ImportFeedback : public TerminalFeedback
{
public:
    platform::Answer ask(platform::MessageKind kind, const QString &testo, platform::Buttons buttons) override
    {
        if (buttons == platform::Buttons::YesNo) {
            // Starting is what the command was asked for. A warning question
            // nobody can answer: say what happened and keep going, as a user
            // who wants the file imported would.
            if (kind == platform::Warning)
                TerminalFeedback::ask(kind, testo, platform::Buttons::Ok);
            return platform::Answer::Yes;
        }
        return TerminalFeedback::ask(kind, testo, buttons);
    }
};

} // namespace

int commandImport(const QStringList &arguments)
{
    installTerminalMessages();
    QStringList args = arguments;
    int user = 1;
    if (!takeUserOption(args, user))
        return usageError("import");
    bool saltaPrimaRiga = false;
    QString fileDati;
    importcsv::OpzioniImport opzioni;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--salta-prima-riga")) {
            saltaPrimaRiga = true;
        } else if (arg == QLatin1String("--scarti")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError("import", QStringLiteral("--scarti vuole il nome di un file"));
            if (!opzioni.fileScarti.isEmpty())
                return usageError("import", QStringLiteral("--scarti indicato due volte"));
            opzioni.fileScarti = args[++i];
        } else if (arg == QLatin1String("--foglio")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError("import", QStringLiteral("--foglio vuole il nome o il numero di un foglio"));
            if (!opzioni.foglio.isEmpty())
                return usageError("import", QStringLiteral("--foglio indicato due volte"));
            opzioni.foglio = args[++i];
        } else if (arg == QLatin1String("--max-errori")) {
            QString motivo;
            const std::optional<qint64> n =
                leggiIntero(arg, args.value(i + 1), motivo, 0, std::numeric_limits<qint64>::max());
            if (!n)
                return usageError("import", motivo);
            if (opzioni.maxErrori >= 0)
                return usageError("import", QStringLiteral("--max-errori indicato due volte"));
            opzioni.maxErrori = *n;
            ++i;
        } else if (arg.startsWith(u'-')) {
            return usageError("import", QStringLiteral("opzione sconosciuta %1").arg(arg));
        } else if (!fileDati.isEmpty()) {
            return usageError("import", argomentoInPiu(arg));
        } else {
            fileDati = arg;
        }
    }
    if (fileDati.isEmpty())
        return usageError("import", mancaArgomento(QStringLiteral("FILEDATI")));

    std::unique_ptr<context::TTabForm> context = openUserContext(user);
    if (!context)
        return 1;

    importcsv::CaricamentoScript script;
    try {
        importcsv::ScriptLoader(context->transaction()).carica(importcsv::percorsoScript(fileDati), script);
    } catch (const importcsv::ScriptFileError &e) {
        platform::error(e.message());
        return 1;
    } catch (const db::Error &e) {
        for (const QString &l : std::as_const(script.memoScript))
            printLine(l);
        platform::error(e.message());
        return 1;
    }
    for (const QString &l : std::as_const(script.memoScript))
        printLine(l);
    for (const QString &l : std::as_const(script.memoRiepilogo))
        printLine(l);
    if (!script.valido) {
        platform::warning(QStringLiteral("Irregolarità nello script"));
        return 1;
    }

    ImportFeedback sink;
    importcsv::ImportRun run(context->transaction(), script.parametri, script.colonne, script.chiavi);
    const importcsv::EsitoImport esito = run.esegui(fileDati, saltaPrimaRiga, sink, opzioni);
    if (esito != importcsv::EsitoImport::Completato && platform::interruptSignal() != 0)
        return platform::interruptExitCode();
    if (esito != importcsv::EsitoImport::Completato)
        return 1;
    // Lines that did not go in make the run a failure for whoever checks
    // the status, even when the summary counts them apart.
    const importcsv::ContatoriImport &n = run.contatori();
    return n.falliti > 0 || n.saltati > 0 ? 1 : 0;
}

} // namespace vardof::app
