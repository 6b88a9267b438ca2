// vardof importa-tabella TABELLA FILE [--salta-prima-riga] [--foglio NOME|N] [--scarti FILE] [--utente N]
// vardof importa-tabella [TABELLA] FILE --crea-tmp [--foglio NOME|N] [--scarti FILE] [--utente N]
//
// FILE may be a spreadsheet (.xlsx, .ods, .xls): its sheet (the first, or
// --foglio) is read, a row a record; a first row skipped as a header that
// names the table's columns maps them by name.
// The table editor's import without a window: the ";" file goes field by
// field into an existing table, or, with --crea-tmp, into the work table
// its header declares ("Import con crea tabella TMP": TMP_ and the file's
// name; made when missing, checked when present; the header is not a row).
// The run's lines and its summary go to standard output; with --scarti the
// records not stored go to FILE as they stand in the data file, with their
// line and reason in FILE.log, as `import --scarti` writes them.
//
// Exit status: 0 every record stored, 1 the import refused or failed, or a
// record not stored, 2 bad usage, 130/143 SIGINT/SIGTERM (nothing of the run
// kept: the rows are rolled back and a work table it made is dropped).

#include "commands/Commands.h"
#include "commands/Help.h"

#include "db/Catalog.h"
#include "db/ConflictRetry.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "entry/Context.h"
#include "import/RigheScartate.h"
#include "platform/Formats.h"
#include "platform/OutputFile.h"
#include "tabletools/ImportTabella.h"

#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <optional>

namespace vardof::app {

namespace {

QString conteggio(qint64 n)
{
    return platform::formatFloat(QStringLiteral("###,##0"), double(n));
}

struct RichiestaImport
{
    int utente = 1;
    bool saltaPrimaRiga = false;
    bool creaTmp = false;
    QString fileScarti;
    QString foglio;
    QString file;
    QString tabella; // as written; empty with --crea-tmp and no name
};

// The command line read into `r`; the status to end with on a bad usage.
std::optional<int> leggiRichiesta(const QStringList &arguments, RichiestaImport &r)
{
    QStringList args = arguments;
    if (!takeUserOption(args, r.utente))
        return usageError("importa-tabella");
    QStringList posizionali;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--salta-prima-riga")) {
            r.saltaPrimaRiga = true;
        } else if (a == QLatin1String("--crea-tmp")) {
            r.creaTmp = true;
        } else if (a == QLatin1String("--scarti")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError("importa-tabella", QStringLiteral("--scarti vuole il nome di un file"));
            if (!r.fileScarti.isEmpty())
                return usageError("importa-tabella", QStringLiteral("--scarti indicato due volte"));
            r.fileScarti = args[++i];
        } else if (a == QLatin1String("--foglio")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty())
                return usageError("importa-tabella", QStringLiteral("--foglio vuole il nome o il numero di un foglio"));
            if (!r.foglio.isEmpty())
                return usageError("importa-tabella", QStringLiteral("--foglio indicato due volte"));
            r.foglio = args[++i];
        } else if (a.startsWith(u'-') && a.size() > 1) {
            return usageError("importa-tabella", QStringLiteral("opzione sconosciuta %1").arg(a));
        } else {
            posizionali << a;
        }
    }
    if (posizionali.size() > 2)
        return usageError("importa-tabella", argomentoInPiu(posizionali.at(2)));
    if (posizionali.size() != 2 && !(r.creaTmp && posizionali.size() == 1))
        return usageError("importa-tabella", mancaArgomento(posizionali.isEmpty() ? QStringLiteral("TABELLA FILE")
                                                                                  : QStringLiteral("FILE")));
    r.file = posizionali.last();
    r.tabella = posizionali.size() == 2 ? posizionali.first() : QString();
    if (r.creaTmp) {
        // The header names the table: a name given must be that one.
        const QString lavoro = tabletools::nomeTabellaLavoro(r.file);
        if (!r.tabella.isEmpty() && r.tabella.compare(lavoro, Qt::CaseInsensitive) != 0)
            return usageError("importa-tabella",
                              QStringLiteral("Con --crea-tmp la tabella prende il nome dal file: %1").arg(lavoro));
        // The header declares the table: it is not a row.
        r.saltaPrimaRiga = true;
    }
    return std::nullopt;
}

// The file to import is there, and the rejects would not overwrite it.
bool fileUtilizzabili(const RichiestaImport &r)
{
    if (!QFileInfo(r.file).isFile()) {
        printError(QStringLiteral("Il file \"%1\" non è stato trovato").arg(r.file));
        return false;
    }
    if (!r.fileScarti.isEmpty())
        for (const QString &uscita : {r.fileScarti, r.fileScarti + QStringLiteral(".log")})
            if (platform::sameFile(uscita, r.file)) {
                printError(
                    QStringLiteral("Il file degli scarti \"%1\" coincide con il file da importare: indicarne un altro")
                        .arg(r.fileScarti));
                return false;
            }
    return true;
}

// The table the rows go into, as the catalogue names it; with --crea-tmp
// the work table, made when missing (`creata` then). Empty, with the
// reason told, when there is none.
QString tabellaDestinazione(db::Transaction &tra, const RichiestaImport &r, bool &creata)
{
    creata = false;
    if (!r.creaTmp) {
        const QString tabella = db::catalog::relationName(tra, r.tabella);
        if (tabella.isEmpty())
            printError(QStringLiteral("Tabella \"%1\" inesistente").arg(r.tabella));
        return tabella;
    }
    const QStringList esistenti = db::catalog::userTables(tra);
    QString tabella;
    try {
        tabella = tabletools::preparaTabellaLavoro(tra, r.file, esistenti, r.foglio, &creata);
    } catch (const tabletools::ErroreTracciato &e) {
        printError(QString(e.messaggio()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        return QString();
    }
    printLine(creata ? QStringLiteral("Creata la tabella %1").arg(tabella)
                     : QStringLiteral("Tabella %1 già presente, con il tracciato del file").arg(tabella));
    if (creata)
        puntoDiProva("tabella-creata");
    return tabella;
}

// The rows of the file into `tabella`: the run's lines, its summary, the
// rejects. A run that does not end well leaves nothing of itself: its rows
// are rolled back by the importer and `annullaTabella` drops a table it made.
int importa(db::Transaction &tra, const RichiestaImport &r, const QString &tabella, platform::RunFeedback &feedback,
            const std::function<void()> &annullaTabella)
{
    tabletools::OpzioniImport o;
    o.tabella = tabella;
    o.file = r.file;
    o.saltaPrimaRiga = r.saltaPrimaRiga;
    o.annullaSeInterrotta = true;
    o.foglio = r.foglio;
    importcsv::RigheScartate scarti;
    std::optional<tabletools::TImportFile> importer(std::in_place, tra, o, feedback);
    // The importer goes first: the server does not drop a table that a
    // statement prepared on it still uses.
    const auto annulla = [&] {
        importer.reset();
        annullaTabella();
    };
    if (importer->VerificaImportazione() != 0) {
        printError(QStringLiteral("Importazione non consentita"));
        annulla();
        return 1;
    }
    if (!r.fileScarti.isEmpty()) {
        if (!scarti.apri(r.fileScarti)) {
            printError(scarti.errore());
            annulla();
            return 1;
        }
        importer->setRigheRifiutate([&scarti](qint64 riga, QByteArrayView grezza, const QString &motivo) {
            scarti.aggiungi(riga, grezza, motivo);
        });
    }
    std::optional<QString> fallita;
    try {
        importer->EseguiImportazione();
    } catch (const db::Error &e) {
        fallita = e.message();
    } catch (const std::exception &e) {
        fallita = QString::fromUtf8(e.what());
    }
    if (fallita) {
        scarti.annulla();
        printError(QStringLiteral("Importazione fallita\n") + *fallita);
        annulla();
        return 1;
    }
    if (importer->interrotta()) {
        scarti.annulla();
        annulla();
        printAnnullata();
        return 1;
    }
    printLine(QStringLiteral("Importazione effettuata"));
    printLine(QStringLiteral("Righe importate: %1").arg(conteggio(importer->righeInserite())));
    printLine(QStringLiteral("Righe non importate: %1").arg(conteggio(importer->righeRifiutate())));
    if (scarti.aperto() && !scarti.chiudi()) {
        printError(scarti.errore());
        return 1;
    }
    return importer->righeRifiutate() > 0 ? 1 : 0;
}

} // namespace

int commandImportaTabella(const QStringList &arguments)
{
    installTerminalMessages();
    RichiestaImport r;
    if (const std::optional<int> status = leggiRichiesta(arguments, r))
        return *status;
    if (!fileUtilizzabili(r))
        return 1;

    std::unique_ptr<context::TTabForm> ctx = openUserContext(r.utente);
    if (!ctx)
        return 1;
    db::Transaction &tra = ctx->transaction();
    TerminalFeedback feedback;
    try {
        bool creata = false;
        const QString tabella = tabellaDestinazione(tra, r, creata);
        if (tabella.isEmpty())
            return 1;
        // The work table was made in a transaction of its own, by this run
        // or by another user's a moment ago: the rows go in through a
        // snapshot begun after it (nothing else is pending).
        if (r.creaTmp && tra.isActive())
            tra.commit();
        // Nothing of an interrupted run stays: not even the table it made.
        const auto annullaTabella = [&] {
            if (!creata)
                return;
            try {
                if (tra.isActive())
                    tra.rollback();
                db::changeCatalog(tra, QStringLiteral("DROP TABLE ") + db::quotedName(tabella));
            } catch (const db::Error &e) {
                printError(QStringLiteral("Impossibile eliminare la tabella %1 creata per l'importazione:\n%2")
                               .arg(tabella, e.message()));
            }
        };
        return importa(tra, r, tabella, feedback, annullaTabella);
    } catch (const db::Error &e) {
        printError(e.message());
    }
    return 1;
}

} // namespace vardof::app
