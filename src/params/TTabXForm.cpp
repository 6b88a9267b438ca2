/*
 * Opens the host's user database, creating its folder and the TABSCRIPT table when they are
 * missing, and answers the per-user lookups on it. SetUserPerNum must run first: it fills
 * NumeroUtente and Ditta, which key every read and write of a TABOSTREL parameter. Each parameter
 * write commits and then rebuilds the user's OSTREL text in UTENTI from all of that user's
 * TABOSTREL rows. All statements on the user database share one statement object on one
 * transaction. The in-memory MemTabX rows are kept apart from the database; ConnettiDatabase1 uses
 * them to find the archive to open on the second connection.
 */
#include "params/TTabXForm.h"

#include "context/OpenOrCreate.h"
#include "context/SqlBuilders.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "platform/Formats.h"
#include "platform/HostPaths.h"

#include <QDir>

namespace vardof::params {

using context::quoted;

namespace {

// Numbers go into the SQL text as quoted literals as well, e.g. 42 becomes quoted("42"), the same
// form as the text values.
QString num(qint64 n)
{
    return quoted(QString::number(n));
}

} // namespace

TTabXForm::TTabXForm(platform::RunFeedback &avvisi)
    : m_avvisi(&avvisi)
    , m_transazioneUser(std::make_unique<db::Transaction>(m_databaseUser))
    , m_transaction1(std::make_unique<db::Transaction>(m_database1, db::TransactionOptions::noWait()))
{
    const QString hostDir = platform::hostDir();
    const QString userDir = hostDir + QStringLiteral("user");
    QDir().mkpath(platform::toNativeLocal(userDir));
    // On failure the constructor returns here and never checks for TABSCRIPT, so the store is left
    // with a disconnected user database.
    if (!context::ApriOCreaDatabase(m_databaseUser, userDir + QLatin1Char('/'), QStringLiteral("user.fdb"), avvisi)) {
        avvisi.tell(platform::Error, QStringLiteral("Errore inizializzazione database utenti"));
        return;
    }
    try {
        // The outer try catches a failure of the existence check itself. The inner one catches a
        // failure of CREATE or its commit and rolls back first, so the transaction does not stay
        // on a failed statement.
        if (!db::catalog::relationExists(*m_transazioneUser, QStringLiteral("TABSCRIPT"))) {
            try {
                query({QStringLiteral("CREATE TABLE TABSCRIPT("), QStringLiteral("PROGETTO VARCHAR(15) NOT NULL,"),
                       QStringLiteral("SCRIPTFORM VARCHAR(15) NOT NULL,"),
                       QStringLiteral("CONTESTO SMALLINT NOT NULL,"), QStringLiteral("UTENTE VARCHAR(15) NOT NULL,"),
                       QStringLiteral("DESCRIZIONESITUAZIONE BLOB,"), QStringLiteral("SCRIPT BLOB,"),
                       QStringLiteral("MODIFICATODAUTENTE SMALLINT,"), QStringLiteral("DATAULTIMAMODIFICA DATE,"),
                       QStringLiteral("STATUS SMALLINT,"),
                       QStringLiteral(
                           "CONSTRAINT ZUNTAB_CHIAVEPRIMARIA PRIMARY KEY (PROGETTO,SCRIPTFORM,CONTESTO,UTENTE));")})
                    .execute();
                m_transazioneUser->commit();
            } catch (const db::Error &e) {
                // Checked first because the failure may come after commit has already ended the
                // transaction.
                if (m_transazioneUser->isActive())
                    m_transazioneUser->rollback();
                erroreInterno(QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT"), e);
            }
        }
    } catch (const db::Error &e) {
        erroreInterno(QStringLiteral("Errore interno di CREATE: impossibile creare la tabella TABSCRIPT"), e);
    }
}

// Torn down from the inside out: each statement and transaction goes before the attachment it was
// made on.
TTabXForm::~TTabXForm()
{
    m_queryOstrel.reset();
    m_transaction1.reset();
    m_database1.disconnect();
    m_transazioneUser.reset();
    m_databaseUser.disconnect();
}

void TTabXForm::erroreInterno(const QString &testo, const db::Error &e)
{
    m_avvisi->tell(platform::Error, testo + QLatin1Char('\r') + e.message());
}

// The statement is made on first use and bound to the user transaction. Every call replaces its
// SQL, which is why callers close each ResultSet in its own block before the next query.
db::Statement &TTabXForm::query(const QStringList &lines)
{
    // One statement object reused for every statement on the user database.
    if (!m_queryOstrel)
        m_queryOstrel = std::make_unique<db::Statement>(*m_transazioneUser);
    m_queryOstrel->setSql(lines, db::ParamStyle::AsWritten);
    return *m_queryOstrel;
}

// Drops any uncommitted work and starts afresh, so the reads that follow see what others have
// committed since.
void TTabXForm::restartUserTransaction()
{
    if (m_transazioneUser->isActive())
        m_transazioneUser->rollback();
    m_transazioneUser->start();
}

// Name and company are cleared first, so a number that has no row in UTENTI leaves both empty. The
// company is then read by name, not by code.
void TTabXForm::SetUserPerNum(int userNumber)
{
    NumeroUtente = userNumber;
    NomeUtente.clear();
    Ditta.clear();
    {
        db::ResultSet rs = query({QStringLiteral("SELECT NOMEUTENTE FROM UTENTI"),
                                  QStringLiteral("WHERE (CODICE=%1)").arg(num(userNumber))})
                               .open();
        if (rs.next())
            NomeUtente = rs.text(0);
    }
    // The host may have changed the company meanwhile: read it afresh.
    restartUserTransaction();
    db::ResultSet rs = query({QStringLiteral("SELECT DITTA FROM UTENTI"),
                              QStringLiteral("WHERE (NOMEUTENTE=%1)").arg(quoted(NomeUtente))})
                           .open();
    if (rs.next())
        Ditta = rs.text(0);
}

// Reads under the company heading within the current transaction without restarting it. A missing
// row gives a null QString.
QString TTabXForm::CaricaParametro(const QString &name)
{
    db::ResultSet rs = query({QStringLiteral("SELECT VALORE FROM TABOSTREL WHERE"),
                              QStringLiteral("(UTENTE=%1)AND").arg(num(NumeroUtente)),
                              QStringLiteral("(INTESTAZIONE=%1)AND").arg(quoted(Ditta)),
                              QStringLiteral("(PARAMETRO=%1)").arg(quoted(name))})
                           .open();
    return rs.next() ? rs.text(0) : QString();
}

// Adds or updates one parameter of the current user. A nullopt value writes SQL NULL. The user's
// OSTREL summary is rebuilt afterwards whether or not the write succeeded.
void TTabXForm::ScriviParametroOstrel(const QString &heading, const QString &name, const std::optional<QString> &value)
{
    restartUserTransaction();
    bool exists = false;
    {
        db::ResultSet rs = query({QStringLiteral("SELECT * FROM TABOSTREL WHERE"),
                                  QStringLiteral("(UTENTE=%1)AND").arg(num(NumeroUtente)),
                                  QStringLiteral("(INTESTAZIONE=%1)AND").arg(quoted(heading)),
                                  QStringLiteral("(PARAMETRO=%1)").arg(quoted(name))})
                               .open();
        exists = rs.next();
    }
    const QString valueText = value ? quoted(*value) : QStringLiteral("NULL");
    if (!exists) {
        try {
            // PROGRESSIVO counts per user across all headings, e.g. existing values 1, 2 and 5
            // give 6. A user with no rows gets 1, because MAX then returns NULL.
            qint64 progressive = 1;
            {
                db::ResultSet rs = query({QStringLiteral("SELECT MAX(PROGRESSIVO) FROM TABOSTREL"),
                                          QStringLiteral("WHERE (UTENTE=%1)").arg(num(NumeroUtente))})
                                       .open();
                if (rs.next() && !rs.isNull(0))
                    progressive = rs.toInt64(0).value_or(0) + 1;
            }
            query({QStringLiteral("INSERT INTO TABOSTREL (UTENTE,INTESTAZIONE,PARAMETRO,VALORE,"),
                   QStringLiteral("PROGRESSIVO) VALUES("), num(NumeroUtente) + QLatin1Char(','),
                   quoted(heading) + QLatin1Char(','), quoted(name) + QLatin1Char(','), valueText + QLatin1Char(','),
                   num(progressive) + QLatin1Char(')')})
                .execute();
            m_transazioneUser->commit();
        } catch (const db::Error &e) {
            // Restarting rather than only rolling back leaves an active transaction for the
            // summary rebuild below.
            restartUserTransaction();
            erroreInterno(QStringLiteral("Errore interno di INSERT: impossibile aggiornare la tabella dei parametri"),
                          e);
        }
    } else {
        try {
            query({QStringLiteral("UPDATE TABOSTREL SET"), QStringLiteral("VALORE=") + valueText,
                   QStringLiteral("WHERE (UTENTE=%1)AND").arg(num(NumeroUtente)),
                   QStringLiteral("(INTESTAZIONE=%1)AND").arg(quoted(heading)),
                   QStringLiteral("(PARAMETRO=%1)").arg(quoted(name))})
                .execute();
            m_transazioneUser->commit();
        } catch (const db::Error &e) {
            restartUserTransaction();
            erroreInterno(QStringLiteral("Errore interno di UPDATE: impossibile aggiornare la tabella dei parametri"),
                          e);
        }
    }
    ScriviOstrel(NumeroUtente);
}

// Builds an INI-like text: a "[heading]" line each time the heading changes, then one "name=value"
// line per row. For example, rows (A,x,1), (A,y,2), (B,z,3) give "[A]\nx=1\ny=2\n[B]\nz=3\n". The
// ORDER BY keeps the rows of each heading together, so every heading appears once.
void TTabXForm::ScriviOstrel(int userNumber)
{
    QString summary;
    {
        db::ResultSet rs =
            query({QStringLiteral("SELECT * FROM TABOSTREL WHERE"),
                   QStringLiteral("(UTENTE=%1)AND").arg(num(userNumber)), QStringLiteral("(INTESTAZIONE IS NOT NULL)"),
                   QStringLiteral("ORDER BY INTESTAZIONE,PROGRESSIVO,UTENTE")})
                .open();
        const int iHeading = rs.indexOf(QStringLiteral("INTESTAZIONE"));
        const int iName = rs.indexOf(QStringLiteral("PARAMETRO"));
        const int iValue = rs.indexOf(QStringLiteral("VALORE"));
        QString previous;
        while (rs.next()) {
            QString line;
            bool keep = true;
            const QString heading = rs.text(iHeading);
            if (heading != previous) {
                if (!heading.isEmpty()) {
                    line = QLatin1Char('[') + heading + QStringLiteral("]\n");
                    previous = heading;
                } else {
                    keep = false;
                }
            }
            const QString name = rs.text(iName);
            if (!name.isEmpty())
                line += name + QLatin1Char('=') + rs.text(iValue);
            if (keep)
                summary += line + QLatin1Char('\n');
        }
    }
    try {
        // A user with no parameters gets NULL rather than an empty text.
        if (summary.isEmpty())
            query({QStringLiteral("UPDATE UTENTI SET OSTREL=NULL WHERE"),
                   QStringLiteral("CODICE=%1").arg(num(userNumber))})
                .execute();
        else
            query({QStringLiteral("UPDATE UTENTI SET OSTREL=%1 WHERE").arg(quoted(summary)),
                   QStringLiteral("CODICE=%1").arg(num(userNumber))})
                .execute();
        m_transazioneUser->commit();
    } catch (const db::Error &e) {
        restartUserTransaction();
        erroreInterno(QStringLiteral("Errore interno di UPDATE: impossibile aggiornare i parametri ostrel dell'utente"),
                      e);
    }
}

// Adds a row or updates the row with the same Tipo, Nome and Utente. Only a new row gets its key
// set, with the next Codice counting from 1. Blank numeric or date text becomes null; text that is
// not an integer becomes null for the levels and user, but 0 for Numero, as toLongLong returns 0
// when it fails.
void TTabXForm::Inserisci(const QString &tipo, const QString &nome, const QString &numero, const QString &testo,
                          const QString &data, const QString &memo, const QString &livello1, const QString &livello2,
                          const QString &utente)
{
    auto optInt = [](const QString &text) -> std::optional<int> {
        if (text.trimmed().isEmpty())
            return std::nullopt;
        bool ok = false;
        const int v = text.trimmed().toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    const std::optional<int> user = optInt(utente);
    auto it = std::find_if(m_memTabX.begin(), m_memTabX.end(),
                           [&](const MemTabXRow &r) { return r.Tipo == tipo && r.Nome == nome && r.Utente == user; });
    MemTabXRow *row;
    if (it == m_memTabX.end()) {
        // The pointer is taken after push_back, so the vector's reallocation cannot leave it
        // dangling.
        m_memTabX.push_back(MemTabXRow{});
        row = &m_memTabX.back();
        row->Codice = m_nextCodice++;
        row->Tipo = tipo.left(10);
        row->Nome = nome.left(64);
        row->Utente = user;
    } else {
        row = &*it;
    }
    row->Numero = numero.trimmed().isEmpty() ? std::nullopt : std::optional<qint64>(numero.trimmed().toLongLong());
    row->Testo = testo.left(128);
    row->Data = data.trimmed().isEmpty() ? std::nullopt : platform::strToDate(data);
    row->Memo = memo;
    row->Livello1 = optInt(livello1);
    row->Livello2 = optInt(livello2);
}

// Matches on Nome alone, ignoring Tipo and Utente, and returns the first match; an unknown key
// gives an empty string.
QString TTabXForm::GetV(const QString &key) const
{
    for (const MemTabXRow &r : m_memTabX)
        if (r.Nome == key)
            return r.Testo;
    return QString();
}

// An unknown key returns false and adds no row; only Inserisci creates rows. The text is cut to
// the same 128 characters.
bool TTabXForm::SetV(const QString &key, const QString &text)
{
    for (MemTabXRow &r : m_memTabX)
        if (r.Nome == key) {
            r.Testo = text.left(128);
            return true;
        }
    return false;
}

QString TTabXForm::GetM(const QString &key) const
{
    for (const MemTabXRow &r : m_memTabX)
        if (r.Nome == key)
            return r.Memo;
    return QString();
}

bool TTabXForm::SetM(const QString &key, const QString &text)
{
    for (MemTabXRow &r : m_memTabX)
        if (r.Nome == key) {
            r.Memo = text;
            return true;
        }
    return false;
}

// Splits the stored path into folder and file for the opener. The generic message is shown only
// when the opener has not already told the user the cause. m_archivioInUso is overwritten on every
// call.
bool TTabXForm::ConnettiDatabase1(const QString &key)
{
    const platform::DirFile parts = platform::splitDirFile(GetV(key));
    const context::EsitoApertura esito = context::ApriOCreaDatabase(m_database1, parts.dir, parts.file, *m_avvisi);
    m_archivioInUso = esito.inUso;
    if (!esito && !esito.causaDetta)
        m_avvisi->tell(platform::Error, QStringLiteral("Errore apertura archivio"));
    return esito.aperto;
}

// commitRetaining keeps the transaction's context open after saving. A failure only returns false;
// the user is not told.
bool TTabXForm::ScritturaHandleDiApertura(qint64 windowId, qint64 windowHandle)
{
    try {
        restartUserTransaction();
        query({QStringLiteral("UPDATE VELTALOGFUNZ SET HANDLEFINESTRA=%1").arg(num(windowHandle)),
               QStringLiteral("WHERE IDFINESTRA=%1").arg(num(windowId))})
            .execute();
        m_transazioneUser->commitRetaining();
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

} // namespace vardof::params
