/*
 * Opens a stored query of the user's archive by its code and runs it as the query window would.
 * apri opens the user's context, reads the query's STOQUER row and, when the row names a path,
 * opens that archive with its own transaction so the engine works there instead of on the user's
 * database. It then builds the engine on that archive and restores the interrogation from history,
 * or fills a new one from the table. esegui runs it, printing on standard error the engine's error
 * or the warnings the run collected. Each failure in apri returns nullptr.
 */
#include "commands/QueryMemorizzata.h"

#include "commands/Commands.h"
#include "db/Catalog.h"
#include "platform/HostPaths.h"
#include "qbe/StoricoQuery.h"
#include "qbe/TabRispTmp.h"
#include "querystore/StoredQueryTables.h"
#include "storedqueries/RegistroQuery.h"

#include <optional>

namespace vardof::app {

std::unique_ptr<QueryMemorizzata> QueryMemorizzata::apri(int utente, int codice)
{
    std::unique_ptr<QueryMemorizzata> q(new QueryMemorizzata);
    q->m_contesto = openUserContext(utente);
    if (!q->m_contesto)
        return nullptr;
    context::TTabForm &ctx = *q->m_contesto;
    std::optional<storedqueries::RigaStoQuer> riga;
    // Without the STOQUER registry no row is read, so any code is reported as not found.
    if (db::catalog::relationExists(ctx.transaction(), QStringLiteral("STOQUER")))
        riga = storedqueries::leggiStoQuer(ctx.transaction(), codice);
    if (!riga) {
        printError(QStringLiteral("Query n° %1 non trovata").arg(codice));
        return nullptr;
    }
    // A missing or blank table name is refused before any other archive is opened.
    const QString tabella = riga->Tabella.value_or(QString()).trimmed();
    const QString percorso = riga->percorso();
    if (tabella.isEmpty()) {
        printError(QStringLiteral("Si prega di scegliere una tabella da interrogare"));
        return nullptr;
    }

    // The query questions the archive of its path, where its rows also live.
    q->m_archivio = &ctx.database();
    q->m_transazione = &ctx.transaction();
    if (!percorso.isEmpty()) {
        if (!storedqueries::archivioEsiste(percorso)) {
            printError(storedqueries::messaggioArchivioNonTrovato(percorso));
            return nullptr;
        }
        if (!storedqueries::apriArchivio(q->m_altroArchivio, percorso, platform::boxFeedback()))
            return nullptr;
        // The transaction is made only once the archive is open; both pointers are then moved to
        // it, so everything below works on that archive.
        q->m_traAltroArchivio = std::make_unique<db::Transaction>(q->m_altroArchivio);
        q->m_archivio = &q->m_altroArchivio;
        q->m_transazione = q->m_traAltroArchivio.get();
    }
    // An empty name means the table is not in the chosen archive; otherwise the name the catalogue
    // gives is the one used from here on.
    q->m_tabella = db::catalog::relationName(*q->m_transazione, tabella);
    if (q->m_tabella.isEmpty()) {
        QString testo = QStringLiteral("Tabella \"") + tabella + QStringLiteral("\" non trovata");
        if (!percorso.isEmpty())
            testo += QStringLiteral(" nell'archivio \"") + percorso + QLatin1Char('"');
        printError(testo);
        return nullptr;
    }

    db::Attachment &att = *q->m_archivio;
    db::Transaction &tra = *q->m_transazione;
    q->m_sessione.setChiaveStorico(querystore::kCodice1Storico, codice);
    q->m_sessione.setArchivio(platform::extractFilePath(percorso.isEmpty() ? ctx.Archivio : percorso));
    const QString directory = percorso.isEmpty() ? ctx.DirectoryLavoro : platform::extractFilePath(percorso);
    q->m_engine = std::make_unique<qbe::TIBFQuerForm>(utente, att, tra, att, tra, q->m_interrogazione, q->m_tabella,
                                                      q->m_sessione, directory, ctx.NomeProgetto, q->m_avvisi);
    qbe::StoricoQuery storico(tra);
    // When history holds no interrogation for this code, the engine fills a new one from the
    // table.
    if (!storico.RecuperaInterrogazionedaStorico(querystore::kCodice1Storico, codice, q->m_interrogazione,
                                                 q->m_sessione))
        q->m_engine->RiempiTabIntTmp(q->m_interrogazione, q->m_tabella);
    return q;
}

bool QueryMemorizzata::esegui(qbe::TabRispTmp &risposta)
{
    // Cleared first so only the warnings of this run are printed.
    m_avvisi.asked.clear();
    const bool eseguita = m_engine->EseguiInterrogazione(m_interrogazione, m_tabella, risposta);
    if (!eseguita) {
        printError(m_engine->messaggioErrore());
        return false;
    }
    for (const auto &a : m_avvisi.asked)
        printError(a.text);
    return true;
}

} // namespace vardof::app
