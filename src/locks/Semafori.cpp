/*
 * Holds named "situations" on the database. A situation is taken by running a key-for-itself
 * UPDATE on its row in SEMAFORI_SITUAZIONI inside a dedicated lock transaction that is left open,
 * so the row stays held until that transaction ends, and another holder's attempt ends in a
 * db::Error. Free functions build transactions from a set of parameter codes. TDBRecordLocker
 * composes, caches and runs the UPDATE. TSemaforiSituazioni creates the needed tables and
 * generator, takes and releases situations, and records each attempt in SEMAFORI_LOG. On a locker,
 * ImpostaTransazione must come before ParametroChiave, and ParametroChiave before BloccaRecord.
 */
#include "locks/Semafori.h"

#include "core/TypedInput.h"
#include "db/Error.h"

namespace vardof::locks {

// The codes are only passed to NomiParametri; what each one means is up to
// db::Transaction::parameterName.
ParametriSet ParametriNoWait()
{
    return {2, 7};
}

// A code with no name is dropped without error, so an unknown code just makes the list shorter.
QStringList NomiParametri(const ParametriSet &set)
{
    QStringList out;
    for (int code : set) {
        const QString name = db::Transaction::parameterName(code);
        if (!name.isEmpty())
            out << QStringLiteral("isc_tpb_") + name;
    }
    return out;
}

// An active transaction is rolled back before its parameters are replaced. Any uncommitted work,
// including a record lock it holds, is lost.
void ParametriTransazione(db::Transaction &transaction, const ParametriSet &set)
{
    if (transaction.isActive())
        transaction.rollback();
    transaction.setParams(NomiParametri(set));
}

// The transaction comes back already started, and the caller owns it and must commit or roll it
// back.
std::unique_ptr<db::Transaction> CreaTransazione(db::Attachment &database, const ParametriSet &set)
{
    auto t = std::make_unique<db::Transaction>(database);
    ParametriTransazione(*t, set);
    t->start();
    return t;
}

std::unique_ptr<db::Transaction> TransazioneNoWait(db::Attachment &database)
{
    return CreaTransazione(database, ParametriNoWait());
}

// ---- TDBRecordLocker ----------------------------------------------------------

void TDBRecordLocker::ImpostaTransazione(db::Attachment &database, db::Transaction &transaction)
{
    // The cached statement was prepared on the old transaction, so changing the database or the
    // transaction drops it, and statement() rebuilds it on next use.
    if (m_database != &database || m_transaction != &transaction)
        m_statement.reset();
    m_database = &database;
    m_transaction = &transaction;
}

// With NomeTabella "T" and CampiChiave {"A","B"} the lines are: UPDATE T SET, A=A, ",", B=B,
// WHERE, A=:A, AND, B=:B. The row is written without changing any value.
QStringList TDBRecordLocker::TestoBlocco() const
{
    QStringList lines{QStringLiteral("UPDATE ") + NomeTabella + QStringLiteral(" SET")};
    for (int i = 0; i < CampiChiave.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral(",");
        lines << CampiChiave[i] + QLatin1Char('=') + CampiChiave[i];
    }
    lines << QStringLiteral("WHERE");
    for (int i = 0; i < CampiChiave.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral("AND");
        lines << CampiChiave[i] + QStringLiteral("=:") + CampiChiave[i];
    }
    return lines;
}

db::Statement &TDBRecordLocker::statement()
{
    // ImpostaTransazione must have been called first.
    if (!m_database || !m_transaction)
        throw db::Error(QStringLiteral("Transazione del blocco record non impostata"));
    const QStringList text = TestoBlocco();
    // The full text is compared, so a change to NomeTabella or CampiChiave forces a new statement.
    // Otherwise the same one is reused, which keeps the parameters set by an earlier
    // ParametroChiave for BloccaRecord.
    if (!m_statement || m_preparedFor != text) {
        m_statement = std::make_unique<db::Statement>(*m_transaction);
        m_statement->setSql(text);
        m_preparedFor = text;
    }
    return *m_statement;
}

void TDBRecordLocker::ParametroChiave(const QString &campo, const db::FieldValue &valore)
{
    statement().setParam(campo, valore);
}

// At least one row updated means the lock transaction now holds the row until it commits or rolls
// back. No rows means the key is absent. Any db::Error, including a missing transaction, becomes
// RecordRifiutato.
int TDBRecordLocker::BloccaRecord()
{
    try {
        db::Statement &s = statement();
        s.execute();
        return s.rowsAffected() > 0 ? RecordBloccato : RecordMancante;
    } catch (const db::Error &) {
        return RecordRifiutato;
    }
}

// ---- TSemaforiSituazioni -----------------------------------------------------

namespace {

// A NULL or non-numeric result counts as zero, so the object is treated as missing and gets
// created.
bool countIsZero(db::Transaction &tra, const QStringList &lines)
{
    const db::FieldValue v = db::queryValue(tra, lines.join(QLatin1Char('\n')));
    return !v || db::toInt64(*v).value_or(0) == 0;
}

} // namespace

TSemaforiSituazioni::TSemaforiSituazioni(int utente, db::Attachment &database)
    : m_utente(utente)
    , m_database(database)
    , m_lockTransaction(std::make_unique<db::Transaction>(database))
{
    // The lock transaction only receives its parameters here and is not started; tryLock starts it
    // on every attempt.
    ParametriTransazione(*m_lockTransaction, ParametriNoWait());
    m_locker.NomeTabella = QStringLiteral("SEMAFORI_SITUAZIONI");
    m_locker.CampiChiave = QStringList{QStringLiteral("NOMESITUAZIONE")};
    m_locker.ImpostaTransazione(m_database, *m_lockTransaction);
}

TSemaforiSituazioni::~TSemaforiSituazioni()
{
    try {
        if (m_lockTransaction->isActive())
            m_lockTransaction->rollback();
    } catch (const db::Error &) {
        // A broken connection has already let the lock go.
    }
}

// A create runs only when its check counts zero. Steps run in order, and commitRetaining after
// each create makes it visible to the later steps within the same transaction.
bool TSemaforiSituazioni::VerificaStrutture(QString &messaggio)
{
    messaggio.clear();
    struct Step
    {
        QStringList check;
        QStringList create;
        QString failure;
    };
    const Step steps[] = {
        {{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
          QStringLiteral("  RDB$RELATIONS"), QStringLiteral("WHERE"),
          QStringLiteral("  RDB$RELATION_NAME='SEMAFORI_SITUAZIONI'")},
         {QStringLiteral("CREATE TABLE SEMAFORI_SITUAZIONI("), QStringLiteral("NOMESITUAZIONE Varchar(30) NOT NULL,"),
          QStringLiteral("CONSTRAINT SEMAFORI_SITUAZIONI_PK PRIMARY KEY (NOMESITUAZIONE)"), QStringLiteral(")")},
         QStringLiteral("Fallita creazione tabella SEMAFORI_SITUAZIONI")},
        {{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
          QStringLiteral("  RDB$RELATIONS"), QStringLiteral("WHERE"),
          QStringLiteral("  RDB$RELATION_NAME='SEMAFORI_LOG'")},
         {QStringLiteral("CREATE TABLE SEMAFORI_LOG("), QStringLiteral("ID Integer NOT NULL,"),
          QStringLiteral("DATAORA Timestamp,"), QStringLiteral("OPERATORE Smallint,"),
          QStringLiteral("SITUAZIONE Varchar(30),"), QStringLiteral("DETTAGLIOSITUAZIONE Varchar(30),"),
          QStringLiteral("SITUAZIONEOCCUPATA Smallint,"), QStringLiteral("DATAORALIBERAZIONE Timestamp,"),
          QStringLiteral("CONSTRAINT SEMAFORI_LOG_PK PRIMARY KEY (ID)"), QStringLiteral(")")},
         QStringLiteral("Fallita creazione tabella SEMAFORI_LOG")},
        {{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
          QStringLiteral("  RDB$GENERATORS"), QStringLiteral("WHERE"),
          QStringLiteral("  RDB$GENERATOR_NAME='ID_SEMAFORI_LOG_COUNTER'")},
         {QStringLiteral("CREATE GENERATOR ID_SEMAFORI_LOG_COUNTER")},
         QStringLiteral("Fallita creazione generatore ID_SEMAFORI_LOG_COUNTER")},
    };
    try {
        std::unique_ptr<db::Transaction> t = TransazioneNoWait(m_database);
        for (const Step &step : steps) {
            if (!countIsZero(*t, step.check))
                continue;
            try {
                db::executeSql(*t, step.create.join(QLatin1Char('\n')));
                t->commitRetaining();
            } catch (const db::Error &e) {
                // Lines are separated with '\r' here, and the function stops at the first failing
                // create without running the remaining steps.
                messaggio = step.failure + QLatin1Char('\r') + e.message();
                return false;
            }
        }
        t->commit();
    } catch (const db::Error &e) {
        // Errors outside a create, such as starting the transaction, a check query or the final
        // commit, always report the first step's failure text, whichever step was running.
        messaggio = steps[0].failure + QLatin1Char('\r') + e.message();
        return false;
    }
    return true;
}

int TSemaforiSituazioni::tryLock(const QString &situazione)
{
    // A fresh snapshot each time: a row committed by someone else after the
    // lock transaction started could not be locked by it.
    if (m_lockTransaction->isActive())
        m_lockTransaction->rollback();
    m_lockTransaction->start();
    // The key is set again on each attempt. The statement stays bound to the same transaction
    // object across its rollback and restart.
    m_locker.ParametroChiave(QStringLiteral("NOMESITUAZIONE"), db::Value(situazione));
    return m_locker.BloccaRecord();
}

// The row is committed in its own transaction. The result is false on any error, such as a
// duplicate key when another copy inserted the same name first. OccupaSituazione ignores the
// result and relies on the second tryLock.
bool TSemaforiSituazioni::insertSituation(const QString &situazione)
{
    try {
        std::unique_ptr<db::Transaction> t = TransazioneNoWait(m_database);
        db::executeSql(*t, QStringLiteral("INSERT INTO SEMAFORI_SITUAZIONI(NOMESITUAZIONE)\nVALUES(")
                               + core::quotedLiteral(situazione) + QLatin1Char(')'));
        t->commit();
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

bool TSemaforiSituazioni::OccupaSituazione(const QString &situazione, const QString &dettaglio)
{
    // One object holds at most one situation, so one already held is released first, even when it
    // has the same name.
    if (m_occupata)
        LiberaSituazione();

    bool presa = false;
    try {
        const int esito = tryLock(situazione);
        if (esito == TDBRecordLocker::RecordBloccato) {
            presa = true;
        } else if (esito == TDBRecordLocker::RecordMancante) {
            // The new row is committed outside the lock transaction, whose
            // snapshot cannot see it: lock it again in a fresh one, or two
            // copies taking a brand-new situation would both get it.
            insertSituation(situazione);
            presa = tryLock(situazione) == TDBRecordLocker::RecordBloccato;
        }
    } catch (const db::Error &) {
        presa = false;
    }
    // After a failed attempt the lock transaction is ended, so it holds no row and keeps no stale
    // snapshot.
    if (!presa && m_lockTransaction->isActive()) {
        try {
            m_lockTransaction->rollback();
        } catch (const db::Error &) {
        }
    }

    // Every attempt is logged, with the last argument true when the situation was not taken. Only
    // a successful take keeps the id, which LiberaSituazione uses to stamp the release time. A
    // failed log gives id 0.
    const qint64 id = writeLog(situazione, dettaglio, !presa);
    if (!presa)
        return false;
    m_occupata = true;
    m_idLog = id;
    return true;
}

// The id comes from a generator increment committed in a separate transaction, so the number is
// used up even if the INSERT then fails. Any error returns 0, which LiberaSituazione treats as
// having no log row.
qint64 TSemaforiSituazioni::writeLog(const QString &situazione, const QString &dettaglio, bool occupata)
{
    try {
        db::Transaction counter(m_database);
        const db::FieldValue v = db::queryValue(
            counter, QStringLiteral("SELECT\n  GEN_ID(ID_SEMAFORI_LOG_COUNTER,1) AS VALORE\nFROM\n  RDB$DATABASE"));
        counter.commit();
        const qint64 id = v ? db::toInt64(*v).value_or(0) : 0;

        std::unique_ptr<db::Transaction> t = TransazioneNoWait(m_database);
        const QStringList lines{QStringLiteral("INSERT INTO SEMAFORI_LOG("),
                                QStringLiteral("ID,"),
                                QStringLiteral("DATAORA,"),
                                QStringLiteral("OPERATORE,"),
                                QStringLiteral("SITUAZIONE,"),
                                QStringLiteral("DETTAGLIOSITUAZIONE,"),
                                QStringLiteral("SITUAZIONEOCCUPATA"),
                                QStringLiteral(")"),
                                QStringLiteral("VALUES("),
                                QString::number(id) + QLatin1Char(','),
                                QStringLiteral("CURRENT_TIMESTAMP,"),
                                QString::number(m_utente) + QLatin1Char(','),
                                core::quotedLiteral(situazione) + QLatin1Char(','),
                                core::quotedLiteral(dettaglio) + QLatin1Char(','),
                                occupata ? QStringLiteral("1") : QStringLiteral("0"),
                                QStringLiteral(")")};
        db::executeSql(*t, lines.join(QLatin1Char('\n')));
        t->commit();
        return id;
    } catch (const db::Error &) {
        return 0;
    }
}

void TSemaforiSituazioni::LiberaSituazione()
{
    // The flag is cleared before the rollback, so the object counts as free even if the rollback
    // throws.
    m_occupata = false;
    try {
        if (m_lockTransaction->isActive())
            m_lockTransaction->rollback();
    } catch (const db::Error &) {
    }
    // An id of 0 means there is no log row to close, so only the lock is dropped.
    if (m_idLog == 0)
        return;
    try {
        std::unique_ptr<db::Transaction> t = TransazioneNoWait(m_database);
        db::executeSql(*t, QStringLiteral("UPDATE SEMAFORI_LOG SET\nDATAORALIBERAZIONE=CURRENT_TIMESTAMP\nWHERE\n  ID=")
                               + QString::number(m_idLog));
        t->commit();
    } catch (const db::Error &) {
    }
}

QString situazioneQuerySuccessiva(int utente)
{
    // The user number is zero-padded to at least four digits, so user 7 gives "QUERY_SUCC_0007",
    // while 12345 keeps all five digits.
    return QStringLiteral("QUERY_SUCC_") + QStringLiteral("%1").arg(utente, 4, 10, QLatin1Char('0'));
}

} // namespace vardof::locks
