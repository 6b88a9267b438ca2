/*
 * Runs a stored update script against a destination database file. Before touching data, a run
 * checks the script; the check reconnects the destination (committing what was pending) and
 * rebuilds the parsed tables and names that the statement builders read. The run then reads every
 * origin row at once, hands the rows to EsecuzioneScript for writing and recalculation, and logs a
 * summary. The destination connection and its transaction are shared by all methods:
 * chiudiDestinazione commits and disconnects, and annullaDestinazione drops them without
 * committing. Both of these, the check and a new connection are refused while m_inCorso is set.
 */
#include "maintenance/AggiornamentoFDB.h"

#include "core/CellFormat.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "maintenance/ControlloScript.h"
#include "maintenance/EsecuzioneScript.h"
#include "maintenance/SqlText.h"

namespace vardof::maintenance {

namespace {

// The summary's counts as the office reads them: "Record aggiunti: 20.000".
QString conteggio(qint64 n)
{
    return core::groupedText(core::integerText(n));
}

const QString kNewLine = QStringLiteral("\n");

} // namespace

QString InserimentoValoreSQL(const db::Column &column, const db::FieldValue &value)
{
    // A FieldValue holding nothing is written as the bare keyword NULL, without quotes.
    if (!value)
        return QStringLiteral("NULL");
    const db::Value &v = *value;
    // Dates, times and timestamps are quoted with the month first, then the day, then the
    // four-digit year, and a 24-hour clock.
    if (auto d = std::get_if<QDate>(&v))
        return QLatin1Char('\'') + d->toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
    if (auto t = std::get_if<QTime>(&v))
        return QLatin1Char('\'') + t->toString(QStringLiteral("hh:mm:ss")) + QLatin1Char('\'');
    if (auto ts = std::get_if<QDateTime>(&v))
        return QLatin1Char('\'') + ts->toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")) + QLatin1Char('\'');
    // Every other type goes through its text form, and an empty text is also written as NULL. So
    // an empty string value reaches the destination as NULL, not as ''.
    const QString text = db::toText(v);
    if (text.isEmpty())
        return QStringLiteral("NULL");
    // Float, double and scaled columns count as decimal, and so do double or Decimal values. Their
    // commas become dots and the result is quoted: text 12,5 becomes '12.5'.
    const bool decimal = column.typeCode == db::TypeFloat || column.typeCode == db::TypeDouble || column.scale > 0
                         || std::holds_alternative<double>(v) || std::holds_alternative<db::Decimal>(v);
    if (decimal) {
        QString dotted = text;
        dotted.replace(QLatin1Char(','), QLatin1Char('.'));
        return QLatin1Char('\'') + dotted + QLatin1Char('\'');
    }
    return sqlQuote(text);
}

// ---- AggiornamentoFDB ---------------------------------------------------------

AggiornamentoFDB::AggiornamentoFDB(db::Transaction &transazioneOrigine, DatabaseOpener apertura)
    : m_transazioneOrigine(transazioneOrigine)
    , m_apertura(std::move(apertura))
{
}

QString avvisoElaborazioneInCorso()
{
    return QStringLiteral("Elaborazione in corso.\nPer fermare l'elaborazione premere il tasto Interrompi");
}

// The flag is cleared first so the close is not refused and pending writes are committed. With no
// feedback given, a failed commit here goes untold.
AggiornamentoFDB::~AggiornamentoFDB()
{
    m_inCorso = false;
    chiudiDestinazione();
}

bool AggiornamentoFDB::chiudiDestinazione(platform::RunFeedback *feedback)
{
    if (m_inCorso) {
        if (feedback)
            feedback->tell(platform::Warning, avvisoElaborazioneInCorso());
        return false;
    }
    bool confermato = true;
    // The transaction is released before the disconnect, so it never outlives its connection. With
    // no transaction, only the connection is dropped.
    if (m_transazioneDestinazione) {
        try {
            if (m_transazioneDestinazione->isActive())
                m_transazioneDestinazione->commit();
        } catch (const db::Error &e) {
            // The connection goes anyway and the server drops what it could
            // not commit: the user must hear that the last run's writes are lost.
            confermato = false;
            if (feedback)
                feedback->tell(platform::Error,
                               QStringLiteral("Errore durante la conferma dei dati scritti nell'Archivio FDB "
                                              "Destinazione:\n")
                                   + e.message());
        }
        m_transazioneDestinazione.reset();
    }
    m_destinazione.disconnect();
    return confermato;
}

bool AggiornamentoFDB::annullaDestinazione()
{
    if (m_inCorso)
        return false;
    // A transaction rolls back what it holds when it goes, and never throws
    // doing so (the connection may already be gone).
    m_transazioneDestinazione.reset();
    m_destinazione.disconnect();
    return true;
}

bool AggiornamentoFDB::ConnessioneDatabaseDestinazione(const QString &archivio, platform::RunFeedback &feedback)
{
    if (m_inCorso) {
        feedback.tell(platform::Warning, avvisoElaborazioneInCorso());
        return false;
    }
    // The old destination is committed and closed even when the new path then proves unusable. A
    // failed commit is told, but it does not stop the new connection.
    chiudiDestinazione(&feedback);
    if (archivio.trimmed().isEmpty()) {
        feedback.tell(platform::Warning, QStringLiteral("Archivio FDB Destinazione non impostato"));
        return false;
    }
    if (!databaseFileExists(archivio)) {
        feedback.tell(platform::Warning, QStringLiteral("L'Archivio FDB Destinazione impostato è inesistente"));
        return false;
    }
    const auto [cartella, file] = splitDatabasePath(archivio);
    // Three cases count as failure: no opener, an opener that returns false, and one that returns
    // true without connecting. The disconnect clears any half-open state.
    if (!m_apertura || !m_apertura(m_destinazione, cartella, file) || !m_destinazione.isConnected()) {
        m_destinazione.disconnect();
        feedback.tell(platform::Error, QStringLiteral("Errore di connessione all'Archivio FDB Destinazione"));
        return false;
    }
    // A fresh destination transaction comes with each connection. Runs write into it, and the next
    // close commits it.
    m_transazioneDestinazione = std::make_unique<db::Transaction>(m_destinazione);
    return true;
}

int AggiornamentoFDB::ControllaValiditaScript(const ScriptFDB &script, bool ignoraOrigine,
                                              platform::RunFeedback &feedback, QString &messaggio)
{
    messaggio.clear();
    if (m_inCorso) {
        // The run reads the parsed script and writes through the connection
        // a check would reopen.
        messaggio = avvisoElaborazioneInCorso();
        return -1;
    }
    // The previous parse is cleared before connecting. A failed connection then leaves empty
    // tables, not those of the last script checked.
    m_analizzato = ScriptAnalizzato();
    m_nomi = NomiScript();
    if (!ConnessioneDatabaseDestinazione(script.archivioDestinazione, feedback))
        return -1;
    ControlloScript controllo(m_transazioneOrigine, *m_transazioneDestinazione, ignoraOrigine);
    const int esito = controllo.esegui(script, messaggio);
    // Parsed tables and names are kept whatever the result (0, 1 or -1 from the check), so the
    // builders always reflect the last check.
    m_analizzato = controllo.script();
    m_nomi = controllo.nomi();
    return esito;
}

QStringList AggiornamentoFDB::testoOrigine() const
{
    // Each builder makes a TestiScript from the state of the last check, so it must follow
    // ControllaValiditaScript.
    return TestiScript(m_analizzato, m_nomi).origine();
}

QStringList AggiornamentoFDB::testoRicerca(const QString &tabella, const QStringList &campi,
                                           const QStringList &literals) const
{
    return TestiScript(m_analizzato, m_nomi).ricerca(tabella, campi, literals);
}

QStringList AggiornamentoFDB::testoAggiornamento(const QString &tabella, const QStringList &nomi,
                                                 const QStringList &valori, const QStringList &campi,
                                                 const QStringList &literals) const
{
    return TestiScript(m_analizzato, m_nomi).aggiornamento(tabella, nomi, valori, campi, literals);
}

QStringList AggiornamentoFDB::testoInserimento(const QString &tabella, const QStringList &nomi,
                                               const QStringList &valori) const
{
    return TestiScript(m_analizzato, m_nomi).inserimento(tabella, nomi, valori);
}

// The check, and the question on a problem that does not block; false when
// the run does not go on.
bool AggiornamentoFDB::controllaPrimaDiEseguire(const ScriptFDB &script, bool ignoraOrigine,
                                                platform::RunFeedback &feedback)
{
    feedback.line(QStringLiteral("Inizio controllo validità script..."));
    QString messaggio;
    const int controllo = ControllaValiditaScript(script, ignoraOrigine, feedback, messaggio);
    if (controllo == -1) {
        feedback.line(messaggio);
        return false;
    }
    // Only a non-blocking problem asks the user. A refusal stops the run before anything is read
    // or written.
    if (controllo == 1) {
        feedback.line(messaggio);
        if (!feedback.confirm(QStringLiteral("Attenzione:\n\n") + messaggio
                                  + QStringLiteral("\n\nContinuare lo stesso?"),
                              platform::Warning))
            return false;
    }
    return true;
}

// Every origin row is fetched first: the origin is read in one go. False,
// with the reason in the log, when it cannot be read.
bool AggiornamentoFDB::leggiOrigine(std::vector<db::Column> &colonne, std::vector<std::vector<db::FieldValue>> &righe,
                                    platform::RunFeedback &feedback)
{
    const QStringList testo = testoOrigine();
    try {
        db::Statement origine(m_transazioneOrigine, testo.join(kNewLine), db::ParamStyle::AsWritten);
        db::ResultSet rs = origine.open();
        colonne = rs.columns();
        // All origin rows are held in memory for the whole run.
        righe = rs.fetchAll();
        return true;
    } catch (const db::Error &e) {
        feedback.line(QStringLiteral("Errore durante la lettura dei dati:"));
        feedback.line(QString());
        feedback.line(testo.join(kNewLine));
        feedback.line(QString());
        feedback.line(e.message());
    } catch (const std::exception &) {
        feedback.line(QStringLiteral("Errore interno durante la lettura dei dati"));
    }
    return false;
}

EsitoAggiornamento AggiornamentoFDB::esegui(const ScriptFDB &script, bool ignoraOrigine,
                                            platform::RunFeedback &feedback)
{
    // A default result has eseguito false, which tells the caller the row loop never started.
    EsitoAggiornamento esito;
    if (m_inCorso) {
        feedback.tell(platform::Warning, avvisoElaborazioneInCorso());
        return esito;
    }
    std::vector<db::Column> colonne;
    std::vector<std::vector<db::FieldValue>> righe;
    // The check reopens the destination and may commit; it runs before m_inCorso is set, since
    // those calls are refused during a run.
    if (!controllaPrimaDiEseguire(script, ignoraOrigine, feedback) || !leggiOrigine(colonne, righe, feedback))
        return esito;

    // From here on the run holds the destination connection and the parsed
    // script; the question above was the last point where it did not.
    struct InCorso
    {
        // The guard sets the flag and clears it on every exit from esegui, including an exception
        // thrown by the executor.
        bool &stato;
        explicit InCorso(bool &s) : stato(s) { stato = true; }
        ~InCorso() { stato = false; }
    } inCorso(m_inCorso);

    esito.eseguito = true;
    EsecuzioneScript esecuzione(*m_transazioneDestinazione, m_analizzato, m_nomi, colonne, righe, feedback, esito);
    // Rows travel in blocks of m_righePerBlocco, which setRighePerBlocco keeps at 1 or more.
    esecuzione.scriviRighe(m_righePerBlocco);
    // Recalculation runs only after a row loop that was neither interrupted nor cut off by a lost
    // connection.
    if (!esito.interrotto && !esito.connessionePersa)
        esecuzione.ricalcoli();

    if (esito.connessionePersa) {
        // Whatever the run wrote went with the connection; the next check
        // or run opens a fresh one instead of committing into the void.
        m_transazioneDestinazione.reset();
        m_destinazione.disconnect();
    }
    // The summary is logged whether the run finished, was interrupted or lost the connection.
    riepilogo(esito, feedback);
    return esito;
}

void AggiornamentoFDB::riepilogo(const EsitoAggiornamento &esito, platform::RunFeedback &feedback) const
{
    feedback.line(esito.interrotto || esito.connessionePersa ? QStringLiteral("Elaborazione interrotta")
                                                             : QStringLiteral("Elaborazione terminata"));
    feedback.line(QString());
    // An updating script reports updated rows; otherwise it reports rows already present, which
    // were left alone.
    if (m_analizzato.aggiorna())
        feedback.line(QStringLiteral("Record aggiornati: %1").arg(conteggio(esito.aggiornati)));
    else
        feedback.line(QStringLiteral("Record già presenti: %1").arg(conteggio(esito.giaPresenti)));
    if (m_analizzato.aggiungi())
        feedback.line(QStringLiteral("Record aggiunti: %1").arg(conteggio(esito.aggiunti)));
    feedback.line(QStringLiteral("Record falliti: %1").arg(conteggio(esito.falliti)));
    // The total adds updated, added, failed and already-present rows; failed recalculations are
    // not counted.
    feedback.line(QStringLiteral("Totale record elaborati: %1").arg(conteggio(esito.totale())));
}

} // namespace vardof::maintenance
