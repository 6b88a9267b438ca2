/*
 * Opens the query window on one table over a connection and transaction it creates itself. The
 * settings path is resolved first, and the working and bin directories come from the arguments or,
 * when empty, from the settings file. A fresh attachment to the same database then hosts the modal
 * window; when the window returns, that attachment's transaction is rolled back and the attachment
 * dropped. queryGriglia adapts the grid's request to this call, with no export name and no run on
 * opening.
 */
#include "qbe/ui/ApriQuerySuTabella.h"

#include "context/TTabForm.h"
#include "db/Attachment.h"
#include "db/Error.h"
#include "db/Transaction.h"
#include "grid/ui/TQmtGrid.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/Messages.h"
#include "qbe/ui/TIBLQueryForm.h"

namespace vardof::qbe {

QString fileImpostazioniEffettivo(const QString &fileImpostazioni)
{
    // The comparison ignores case, so "C:\Windows\OSTREL.INI" is also mapped to the library's
    // settings file; any other path passes through unchanged.
    if (fileImpostazioni.compare(QLatin1String("c:\\windows\\ostrel.ini"), Qt::CaseInsensitive) == 0)
        return context::TTabForm::PercorsoFileImpostazioni();
    return fileImpostazioni;
}

void ApriQuerySuTabella(const QString &tabella, db::Attachment &connessione, db::Transaction &transazione,
                        const QString &directoryBin, const QString &nomeExport, int numeroUtente,
                        const QString &fileImpostazioni, bool eseguiAllApertura, const QString &sezione,
                        const QString &directoryLavoro, QWidget *owner)
{
    const QString impostazioni = fileImpostazioniEffettivo(fileImpostazioni);
    const platform::IniFile ini(impostazioni);
    const QString lavoro = directoryLavoro.isEmpty() ? ini.readString(sezione, QStringLiteral("Directory di lavoro"),
                                                                      QStringLiteral("C:\\WINDOWS"))
                                                     : directoryLavoro;
    const QString bin = directoryBin.isEmpty()
                            ? ini.readString(sezione, QStringLiteral("Directory bin"), QStringLiteral("C:\\WINDOWS"))
                            : directoryBin;

    // Our own connection, so that the window's rollbacks never touch the
    // caller's pending work.
    db::Attachment propria;
    try {
        propria.connect(connessione.databaseName(), context::adminLoginParams());
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore apertura archivio"), e.message());
        return;
    }
    // The new transaction copies the caller's parameters but runs on the new attachment, so
    // nothing done here commits or rolls back the caller's transaction.
    db::Transaction propriaTransazione(propria, transazione.params());
    {
        // The window lives in its own block, so it is destroyed before its transaction is rolled
        // back and its connection closed.
        TIBLQueryForm form(owner, numeroUtente, propria, propriaTransazione, sezione, lavoro, bin, tabella);
        form.setArchivio(platform::extractFilePath(connessione.databaseName()));
        form.setFileImpostazioni(impostazioni);
        form.setNomeExport(nomeExport);
        form.setEseguiAllApertura(eseguiAllApertura);
        form.exec();
    }
    try {
        // Only a transaction still active is rolled back; one the window already ended is left
        // alone.
        if (propriaTransazione.isActive())
            propriaTransazione.rollback();
    } catch (const db::Error &) {
        // The connection goes anyway.
    }
    propria.disconnect();
}

void queryGriglia(const grid::RichiestaQuery &r, QWidget *parent)
{
    // An empty export name and false for running on opening: the grid's Query action opens the
    // window without running the query.
    ApriQuerySuTabella(r.tabella, *r.connessione, *r.transazione, r.dirBin, QString(), r.utente, r.fileImpostazioni,
                       false, r.sezioneImpostazioni, r.dirLavoro, parent);
}

} // namespace vardof::qbe
