// vardof importa-tabella TABELLA FILE [--salta-prima-riga] [--scarti FILE] [--utente N]
// vardof importa-tabella [TABELLA] FILE --crea-tmp [--scarti FILE] [--utente N]
//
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
#include "db/Error.h"
#include "db/Statement.h"
#include "entry/Context.h"
#include "import/RigheScartate.h"
#include "platform/Formats.h"
#include "platform/OutputFile.h"
#include "tabletools/ImportTabella.h"

#include <QFileInfo>

#include <cstdio>

namespace vardof::app {

namespace {

QString conteggio(qint64 n)
{
    return platform::formatFloat(QStringLiteral("###,##0"), double(n));
}

} // namespace

int commandImportaTabella(const QStringList &arguments)
{
    installTerminalMessages();
    QStringList args = arguments;
    int utente = 1;
    if (!takeUserOption(args, utente))
        return usageError("importa-tabella");
    bool saltaPrimaRiga = false;
    bool creaTmp = false;
    QString fileScarti;
    QStringList posizionali;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--salta-prima-riga")) {
            saltaPrimaRiga = true;
        } else if (a == QLatin1String("--crea-tmp")) {
            creaTmp = true;
        } else if (a == QLatin1String("--scarti")) {
            if (i + 1 >= args.size() || args[i + 1].isEmpty() || !fileScarti.isEmpty())
                return usageError("importa-tabella");
            fileScarti = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError("importa-tabella");
        } else {
            posizionali << a;
        }
    }
    if (posizionali.size() != 2 && !(creaTmp && posizionali.size() == 1))
        return usageError("importa-tabella");
    const QString file = posizionali.last();
    const QString scritta = posizionali.size() == 2 ? posizionali.first() : QString();
    if (creaTmp) {
        // The header names the table: a name given must be that one.
        const QString lavoro = tabletools::nomeTabellaLavoro(file);
        if (!scritta.isEmpty() && scritta.compare(lavoro, Qt::CaseInsensitive) != 0)
            return usageError("importa-tabella", QStringLiteral("Con --crea-tmp la tabella prende il nome dal file: %1").arg(lavoro));
        // The header declares the table: it is not a row.
        saltaPrimaRiga = true;
    }
    if (!QFileInfo(file).isFile()) {
        printError(QStringLiteral("Il file \"%1\" non è stato trovato").arg(file));
        return 1;
    }
    if (!fileScarti.isEmpty())
        for (const QString &uscita : {fileScarti, fileScarti + QStringLiteral(".log")})
            if (platform::sameFile(uscita, file)) {
                printError(QStringLiteral("Il file degli scarti \"%1\" coincide con il file da importare: indicarne un altro")
                               .arg(fileScarti));
                return 1;
            }

    std::unique_ptr<context::TTabForm> ctx = openUserContext(utente);
    if (!ctx)
        return 1;
    db::Transaction &tra = ctx->transaction();
    TerminalFeedback feedback;
    try {
        QString tabella;
        bool creata = false;
        if (creaTmp) {
            const QStringList esistenti = db::catalog::userTables(tra);
            try {
                tabella = tabletools::preparaTabellaLavoro(tra, file, esistenti);
            } catch (const tabletools::ErroreTracciato &e) {
                printError(QString(e.messaggio()).replace(QLatin1Char('\r'), QLatin1Char('\n')));
                return 1;
            }
            creata = !esistenti.contains(tabella);
            printLine(creata ? QStringLiteral("Creata la tabella %1").arg(tabella)
                             : QStringLiteral("Tabella %1 già presente, con il tracciato del file").arg(tabella));
        } else {
            tabella = db::catalog::relationName(tra, scritta);
            if (tabella.isEmpty()) {
                printError(QStringLiteral("Tabella \"%1\" inesistente").arg(scritta));
                return 1;
            }
        }
        // Nothing of an interrupted run stays: not even the table it made.
        const auto annullaTabella = [&] {
            if (!creata)
                return;
            try {
                db::executeSql(tra, QStringLiteral("DROP TABLE ") + db::quotedName(tabella));
                tra.commitRetaining();
            } catch (const db::Error &) {
            }
        };

        tabletools::OpzioniImport o;
        o.tabella = tabella;
        o.file = file;
        o.saltaPrimaRiga = saltaPrimaRiga;
        o.annullaSeInterrotta = true;
        importcsv::RigheScartate scarti;
        tabletools::TImportFile importer(tra, o, feedback);
        if (importer.VerificaImportazione() != 0) {
            printError(QStringLiteral("Importazione non consentita"));
            annullaTabella();
            return 1;
        }
        if (!fileScarti.isEmpty()) {
            if (!scarti.apri(fileScarti)) {
                printError(scarti.errore());
                annullaTabella();
                return 1;
            }
            importer.setRigheRifiutate([&scarti](qint64 riga, QByteArrayView grezza, const QString &motivo) {
                scarti.aggiungi(riga, grezza, motivo);
            });
        }
        try {
            importer.EseguiImportazione();
        } catch (const db::Error &e) {
            scarti.annulla();
            printError(QStringLiteral("Importazione fallita\n") + e.message());
            annullaTabella();
            return 1;
        } catch (const std::exception &e) {
            scarti.annulla();
            printError(QStringLiteral("Importazione fallita\n") + QString::fromUtf8(e.what()));
            annullaTabella();
            return 1;
        }
        if (importer.interrotta()) {
            scarti.annulla();
            annullaTabella();
            printAnnullata();
            return 1;
        }
        printLine(QStringLiteral("Importazione effettuata"));
        printLine(QStringLiteral("Righe importate: %1").arg(conteggio(importer.righeInserite())));
        printLine(QStringLiteral("Righe non importate: %1").arg(conteggio(importer.righeRifiutate())));
        if (scarti.aperto() && !scarti.chiudi()) {
            printError(scarti.errore());
            return 1;
        }
        return importer.righeRifiutate() > 0 ? 1 : 0;
    } catch (const db::Error &e) {
        printError(e.message());
    }
    return 1;
}

} // namespace vardof::app
