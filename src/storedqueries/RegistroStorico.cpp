/*
 * Implements the history's record operations on two transactions that both belong to this object:
 * m_tra, which the list reads in and the operations write in, and m_traBlocco, a no-wait
 * transaction in which the STOQUER locker holds at most one row by CODICE. apri() creates both and
 * must run before any other call, because rinnova() and the operations use m_tra without checking
 * it. Each operation that writes first calls primaDiScrivere() so the caller can close its list.
 * It then hands the work to the registry functions and reports any db::Error through m_avvisi
 * instead of passing it on.
 */
#include "storedqueries/RegistroStorico.h"

#include "db/Error.h"
#include "locks/Semafori.h"
#include "platform/HostPaths.h"
#include "querystore/StoredQueryTables.h"

#include <QFile>

namespace vardof::storedqueries {

RegistroStorico::RegistroStorico(db::Attachment &att, platform::RunFeedback &avvisi) : m_att(att), m_avvisi(avvisi) { }

RegistroStorico::~RegistroStorico()
{
    // The locker was given *m_traBlocco in apri(), so it is destroyed before that transaction is
    // rolled back and freed.
    m_locker.reset();
    if (m_traBlocco && m_traBlocco->isActive()) {
        try {
            m_traBlocco->rollback();
        } catch (const db::Error &) {
        }
    }
    m_traBlocco.reset();
    // A destructor must not throw, so a failed commit of the list is dropped silently.
    if (m_tra && m_tra->isActive()) {
        try {
            m_tra->commit();
        } catch (const db::Error &) {
        }
    }
}

// A second call keeps the existing locker and its transaction; only the list's transaction is
// committed and started again.
bool RegistroStorico::apri()
{
    try {
        if (!m_tra)
            m_tra = std::make_unique<db::Transaction>(m_att);
        if (m_tra->isActive())
            m_tra->commit();
        m_tra->start();
        if (!m_locker) {
            // Uses a no-wait transaction, so a row held by another session gives an answer at once
            // instead of blocking the user.
            m_traBlocco = locks::TransazioneNoWait(m_att);
            m_locker = std::make_unique<locks::TDBRecordLocker>();
            m_locker->NomeTabella = QStringLiteral("STOQUER");
            m_locker->CampiChiave = QStringList{QStringLiteral("CODICE")};
            m_locker->ImpostaTransazione(m_att, *m_traBlocco);
        }
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
        return false;
    }
    return true;
}

void RegistroStorico::rinnova()
{
    if (m_tra->isActive())
        m_tra->commit();
    m_tra->start();
}

void RegistroStorico::conferma()
{
    try {
        if (m_tra && m_tra->isActive())
            m_tra->commitRetaining();
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
    }
}

// Returns false without telling anything when apri() never prepared the locker.
bool RegistroStorico::blocca(int codice)
{
    if (!m_locker)
        return false;
    try {
        // The rollback releases any row locked before, so locking a new code never leaves an
        // earlier row held.
        if (m_traBlocco->isActive())
            m_traBlocco->rollback();
        m_traBlocco->start();
        m_locker->ParametroChiave(QStringLiteral("CODICE"), db::Value(qint64(codice)));
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
        return false;
    }
    // Any result other than locked or missing is reported as held by another session.
    switch (m_locker->BloccaRecord()) {
    case locks::TDBRecordLocker::RecordBloccato: return true;
    case locks::TDBRecordLocker::RecordMancante:
        m_avvisi.tell(platform::Warning, QStringLiteral("Record eliminato in un'altra sessione"));
        return false;
    default: m_avvisi.tell(platform::Warning, QStringLiteral("Record impegnato in un'altra sessione")); return false;
    }
}

// The lock transaction is started again after the rollback, so it stays active even when no row is
// locked.
void RegistroStorico::libera()
{
    if (!m_traBlocco)
        return;
    try {
        if (m_traBlocco->isActive())
            m_traBlocco->rollback();
        m_traBlocco->start();
    } catch (const db::Error &) {
        // A broken connection holds no lock either.
    }
}

void RegistroStorico::primaDiScrivere()
{
    if (chiudiLista)
        chiudiLista();
}

// ---- record operations ---------------------------------------------------------------

std::optional<int> RegistroStorico::nuovo()
{
    try {
        return querystore::NuovoCodiceInserimento(m_att);
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Warning, QStringLiteral("Fallito inserimento nuovo record:") + QLatin1Char('\r')
                                             + e.message() + QStringLiteral("\r\rRiprovare"));
        return std::nullopt;
    }
}

bool RegistroStorico::memorizza(RigaStoQuer riga)
{
    // Gives up this object's own lock before the post writes the same row in the list's
    // transaction.
    libera();
    try {
        if (PostStoQuer(*m_tra, riga, m_avvisi))
            return true;
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
    }
    // The row stays in edit, locked again for its user.
    blocca(riga.Codice);
    return false;
}

void RegistroStorico::annulla(int codice, bool appenaCreata)
{
    libera();
    if (!appenaCreata)
        return;
    try {
        EliminaNuovoRecord(m_att, codice);
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Warning, QStringLiteral("Fallita eliminazione record con CODICE %1:").arg(codice)
                                             + QLatin1Char('\r') + e.message()
                                             + QStringLiteral("\r\rEliminare il record manualmente"));
    }
}

// The row is locked only while the question is shown. The answer is true once deletion was tried,
// even when the server refused it (that error is told).
bool RegistroStorico::elimina(int codice)
{
    if (!blocca(codice))
        return false;
    // Only an Ok answer confirms; Cancel or closing the question counts as a refusal.
    const bool conferma = m_avvisi.ask(platform::Confirmation,
                                       QStringLiteral("Confermare eliminazione record e relativa query collegata?"),
                                       platform::Buttons::OkCancel)
                          == platform::Answer::Ok;
    libera();
    if (!conferma)
        return false;
    try {
        primaDiScrivere();
        EliminaQuery(*m_tra, codice, m_avvisi);
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
    }
    return true;
}

std::optional<int> RegistroStorico::duplica(int codice)
{
    if (!m_avvisi.confirm(QStringLiteral("Duplico la query selezionata?")))
        return std::nullopt;
    // Stays 0 when DuplicaQuery refused or threw. For example, a failed duplicate of 12 returns
    // 12, so the list stays on the source row.
    int nuovo = 0;
    try {
        primaDiScrivere();
        DuplicaQuery(*m_tra, codice, m_avvisi, &nuovo);
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
    }
    return nuovo ? nuovo : codice;
}

std::optional<int> RegistroStorico::rinumera(int vecchio, const QString &risposta)
{
    // An empty answer means the user gave up, so nothing is told.
    if (risposta.trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    // Blanks around the number are ignored: " 7 " gives 7. "0", "-3" and "abc" are all refused
    // with the same warning.
    const int nuovo = risposta.trimmed().toInt(&ok);
    if (!ok || nuovo <= 0) {
        m_avvisi.tell(platform::Warning, QStringLiteral("Il codice della query deve essere un numero intero positivo"));
        return std::nullopt;
    }
    bool fatto = false;
    try {
        // A code already taken is refused before the list is touched: it
        // stays as it was, on the same row.
        const QStringList occupate = querystore::tabelleConCodice(*m_tra, nuovo);
        if (!occupate.isEmpty()) {
            m_avvisi.tell(platform::Plain, querystore::messaggioCodiceOccupato(nuovo, occupate));
            return std::nullopt;
        }
        primaDiScrivere();
        fatto = querystore::RiassegnaNumero(*m_tra, vecchio, nuovo, m_avvisi);
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
    }
    // The old code is returned when the reassignment answered false or threw, so the list stays on
    // the old row.
    return fatto ? nuovo : vecchio;
}

std::optional<int> RegistroStorico::spostaSuArchivio(RigaStoQuer riga, int vecchio, const QString &percorso)
{
    libera();
    try {
        // Releases the lock first, then takes a code free in both databases. scriviStoQuer updates
        // the row stored under `vecchio` to that code.
        riga.Codice = querystore::NuovoCodiceTraDatabase(*m_tra, percorso, m_avvisi);
        scriviStoQuer(*m_tra, riga, vecchio);
        // Commits while keeping the transaction's context, so the list's transaction stays usable.
        m_tra->commitRetaining();
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
        blocca(vecchio);
        return std::nullopt;
    }
    // The lock moves to the row's new code; after a failure it returns to `vecchio`.
    blocca(riga.Codice);
    return riga.Codice;
}

std::optional<RigaStoQuer> RegistroStorico::rigaDaInterrogare(int codice)
{
    std::optional<RigaStoQuer> riga;
    try {
        riga = leggiStoQuer(*m_tra, codice);
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
        return std::nullopt;
    }
    // A row that can no longer be read and a row that is absent both give none, each with its own
    // message.
    if (!riga)
        m_avvisi.tell(platform::Warning, QStringLiteral("Record eliminato in un'altra sessione"));
    return riga;
}

// ---- definition files ----------------------------------------------------------------

std::optional<QStringList> RegistroStorico::definizione(int codice)
{
    try {
        return TestoDefinizione(*m_tra, codice, m_avvisi);
    } catch (const ErroreDefinizione &e) {
        m_avvisi.tell(platform::Error, e.messaggio());
    } catch (const db::Error &e) {
        m_avvisi.tell(platform::Error, e.message());
    }
    return std::nullopt;
}

bool RegistroStorico::scriviDefinizione(const QString &file, const QStringList &righe)
{
    QString motivo;
    if (ScriviDefinizione(file, righe, motivo))
        return true;
    m_avvisi.tell(platform::Error, QStringLiteral("Errore in creazione file \"") + file + QStringLiteral("\"!")
                                       + QLatin1Char('\r') + motivo);
    return false;
}

bool RegistroStorico::caricaDefinizione(const QString &file, std::optional<int> &ultimo)
{
    const QString nonAperto = QStringLiteral("Impossibile aprire file \"") + file + QStringLiteral("\"!");
    {
        // Opens the file only as a check and closes it at the end of this block, before the import
        // reads the file again.
        QFile f(platform::toNativeLocal(file));
        if (!f.open(QIODevice::ReadOnly)) {
            m_avvisi.tell(platform::Warning, nonAperto);
            return false;
        }
    }
    EsitoImportazione esito;
    try {
        primaDiScrivere();
        // The same file is passed in its native local form.
        esito = ImportaDefinizioneQuery(m_att, *m_tra, platform::toNativeLocal(file), m_avvisi);
    } catch (const db::Error &e) {
        // A server error is put into the outcome's detail, so it is reported through the same
        // outcome message.
        esito.dettaglio = e.message();
    }
    if (!esito.aperto)
        m_avvisi.tell(platform::Warning, nonAperto);
    else
        m_avvisi.tell(platform::Plain, messaggioImportazione(esito));
    // The last code in the outcome's list, or none when the import added no stored query.
    ultimo = esito.codici.empty() ? std::nullopt : std::optional<int>(esito.codici.back());
    return true;
}

} // namespace vardof::storedqueries
