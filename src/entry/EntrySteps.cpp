/*
 * Runs the steps an entry takes around its windows: the text and the work of recomputing index
 * statistics, and the checks that the update and synchronisation tables exist before their windows
 * open. Each step reports through RunFeedback instead of returning an error, and database failures
 * are caught as db::Error.
 */
#include "entry/EntrySteps.h"
#include "context/TTabForm.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"

namespace vardof::entry {

QString testoRicalcoloIndici()
{
    // The question follows the explanation after a carriage return.
    return QStringLiteral(
               "Ogni query eseguita dal DB Engine si appoggia automaticamente a degli indici, se presenti (PLAN). "
               "Lo scopo è quello di fornire il risultato nel minor tempo possibile, ma per farlo è necessario "
               "individuare quali sono gli indici più utili. La selettività è proprio il grado di \"utilità\" di un "
               "indice: si tratta di un valore assegnato automaticamente dal DB Engine al momento della creazione di "
               "un indice sulla base della qualità dei dati presenti nelle colonne coinvolte. E' quindi utile "
               "ricalcolare la selettività degli indici per incrementare le prestazioni del DB Engine. Dovrebbe "
               "essere un'operazione svolta periodicamente, o comunque dopo l'aggiunta o l'eliminazione di una "
               "quantità rilevante di dati.")
           + QLatin1Char('\r') + QStringLiteral("Effettuare il ricalcolo?");
}

void RicalcolaIndici(TTabForm &context, platform::RunFeedback &avvisi)
{
    // The block loops over every index name in the catalogue and runs SET statistics on each one
    // through EXECUTE STATEMENT, so a single statement covers all indices, however many there are.
    const QStringList lines{
        QStringLiteral("EXECUTE BLOCK"),
        QStringLiteral("AS"),
        QStringLiteral("   DECLARE VARIABLE S VARCHAR(200);"),
        QStringLiteral("BEGIN"),
        QStringLiteral("   FOR select RDB$INDEX_NAME FROM RDB$INDICES INTO :S DO"),
        QStringLiteral("   BEGIN"),
        QStringLiteral("      S = 'SET statistics INDEX ' || s || ';';"),
        QStringLiteral("      EXECUTE STATEMENT :s;"),
        QStringLiteral("   END"),
        QStringLiteral("   SUSPEND;"),
        QStringLiteral("END"),
    };
    try {
        // No-wait, so a lock held by another transaction makes the work fail at once instead of
        // waiting.
        db::Transaction transaction(context.database(), db::TransactionOptions::noWait());
        transaction.start();
        db::Statement statement(transaction, lines.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
        statement.execute();
        // The retaining commit makes the statistics permanent. The transaction itself is rolled
        // back, with nothing left to undo, when the last owner of its impl goes.
        transaction.commitRetaining();
        avvisi.tell(platform::Information, QStringLiteral("Operazione effettuata"));
    } catch (const db::Error &e) {
        // Only db::Error is caught, from any of the steps above; its message follows on a new
        // line.
        avvisi.tell(platform::Error, QStringLiteral("Operazione fallita") + QLatin1Char('\r') + e.message());
    }
}

bool VerificaTabellaAggiornamenti(TTabForm &context, platform::RunFeedback &avvisi)
{
    bool exists = false;
    try {
        // Read through the context's own transaction.
        exists = db::catalog::relationExists(context.transaction(), QStringLiteral("STOAGGFDBFDB"));
    } catch (const db::Error &) {
        // An archive that cannot be read: the window reports its own failures.
        exists = false;
    }
    if (exists)
        return true;
    // This only asks: the table is not created here, and a refusal keeps the window closed.
    return avvisi.confirm(QStringLiteral("Acconsenti alla creazione della tabella STOAGGFDBFDB?"));
}

bool VerificaTabellaSincronizzazioni(TTabForm &context, platform::RunFeedback &avvisi)
{
    bool exists = false;
    try {
        exists = db::catalog::relationExists(context.transaction(), QStringLiteral("STOAGGSINCRODBFAST"));
    } catch (const db::Error &) {
        // As above, an archive that cannot be read counts as a missing table, so the user is
        // asked.
        exists = false;
    }
    if (exists)
        return true;
    return avvisi.confirm(QStringLiteral("Acconsenti alla creazione della tabella STOAGGSINCRODBFAST?"));
}

} // namespace vardof::entry
