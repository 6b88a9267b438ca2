/*
 * Maintains the classification tables QUERYCLASS1 and QUERYCLASS2, which are code-to-description
 * lists that the stored queries in STOQUER refer to by description text. The tables are created on
 * demand after a lookup in the system relation catalogue. Counts and new codes are read in short
 * transactions of their own on the attachment. Inserts, renames and deletes run in the caller's
 * transaction and are confirmed at once through a TransactionGuard. verificaDescrizione yields the
 * form of a description to store, and rinominaClassificazione carries a rename into the queries
 * that used the old text.
 */
#include "storedqueries/Classificazioni.h"

#include "core/TypedInput.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/Hooks.h"
#include "querystore/StoredQueryTables.h"

namespace vardof::storedqueries {

namespace {

QString righe(const QStringList &l)
{
    return l.join(QLatin1Char('\n'));
}

// The count runs in its own short transaction, committed after the read and apart from any
// transaction the caller holds; a null result counts as 0.
qint64 conta(db::Attachment &att, const QStringList &sql)
{
    db::Transaction breve(att);
    const db::FieldValue v = db::queryValue(breve, righe(sql));
    const qint64 n = v ? db::toInt64(*v).value_or(0) : 0;
    breve.commit();
    return n;
}

// What failed is rolled back before the error goes on, so that it does not
// ride along with the next commit of the context.
void eseguiECommit(db::Transaction &tra, const QStringList &sql)
{
    // confirm is reached only when executeSql does not throw.
    db::TransactionGuard guard(tra);
    db::executeSql(tra, righe(sql));
    guard.confirm();
}

} // namespace

// n = 1 gives "QUERYCLASS1".
QString tabellaClassificazione(int n)
{
    return QStringLiteral("QUERYCLASS") + QString::number(n);
}

QStringList creaQueryClass(int n)
{
    // DESCRIZIONE holds 20 characters, which is the limit messaggioDescrizione states for
    // TroppoLunga.
    return {QStringLiteral("CREATE TABLE QUERYCLASS") + QString::number(n) + QLatin1Char('('),
            QStringLiteral("CODICE INTEGER NOT NULL PRIMARY KEY,"), QStringLiteral("DESCRIZIONE VARCHAR(20)"),
            QStringLiteral(")")};
}

bool CheckTabQueryClass(db::Transaction &tra, int n, platform::RunFeedback &avvisi)
{
    const QString tabella = tabellaClassificazione(n);
    try {
        // Looks the table up in the system table RDB$RELATIONS by its exact name; a count above 0
        // means it exists, and nothing is created.
        const db::FieldValue tot = db::queryValue(
            tra, righe({QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
                        QStringLiteral("  RDB$RELATIONS"), QStringLiteral("WHERE"),
                        QStringLiteral("  RDB$RELATION_NAME='") + tabella + QLatin1Char('\'')}));
        if (tot && db::toInt64(*tot).value_or(0) > 0)
            return true;
        eseguiECommit(tra, creaQueryClass(n));
        return true;
    } catch (const db::Error &e) {
        avvisi.tell(platform::Error, QStringLiteral("Errore interno durante la creazione della tabella \"") + tabella
                                         + QStringLiteral("\":") + QLatin1Char('\r') + e.message());
        return false;
    }
}

void PreparaTabelleClassificazione(db::Transaction &tra, platform::RunFeedback &avvisi)
{
    // The results are not checked: a failure on table 1 is reported through avvisi, and table 2 is
    // still tried.
    CheckTabQueryClass(tra, 1, avvisi);
    CheckTabQueryClass(tra, 2, avvisi);
}

void PreparaTabelleRegistro(db::Transaction &tra, platform::RunFeedback &avvisi)
{
    // The stored-query tables are prepared first, then the classification tables.
    querystore::PreparaTabelleQuery(tra, avvisi);
    PreparaTabelleClassificazione(tra, avvisi);
}

QStringList descrizioniClassificazione(db::Transaction &tra, int n)
{
    db::Statement s(tra,
                    righe({QStringLiteral("SELECT"), QStringLiteral("  DESCRIZIONE"), QStringLiteral("FROM"),
                           QStringLiteral("  ") + tabellaClassificazione(n), QStringLiteral("ORDER BY"),
                           QStringLiteral("  DESCRIZIONE")}),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    QStringList out;
    while (rs.next())
        out << rs.text(0);
    return out;
}

QStringList vociClassificazione(db::Transaction &tra, int n, platform::RunFeedback &avvisi)
{
    // The list starts with an empty entry, which is kept even when the read fails and only the
    // error is reported.
    QStringList voci{QString()};
    try {
        voci << descrizioniClassificazione(tra, n);
    } catch (const db::Error &e) {
        avvisi.tell(platform::Error, e.message());
    }
    return voci;
}

QString senzaApici(const QString &testo)
{
    QString t = testo;
    // Apostrophes become U+00B4, so the stored text never holds a single quote.
    return t.replace(QLatin1Char('\''), QChar(0x00B4));
}

EsitoDescrizione verificaDescrizione(db::Attachment &att, int n, const QString &testo, std::optional<int> escluso,
                                     QString &accettata)
{
    accettata.clear();
    if (testo.isEmpty())
        return EsitoDescrizione::Vuota;
    // The checks run in order: empty, then too long (QString::size counts UTF-16 units), then
    // already in use.
    if (testo.size() > kLunghezzaDescrizione)
        return EsitoDescrizione::TroppoLunga;
    // The duplicate test uses the text after apostrophes are replaced, the same form that is
    // returned in accettata.
    const QString valore = senzaApici(testo);
    QStringList sql{QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
                    QStringLiteral("  ") + tabellaClassificazione(n), QStringLiteral("WHERE")};
    // For a rename, escluso is the entry's own code so that it does not count as its own
    // duplicate: the SQL reads "CODICE<>3 AND DESCRIZIONE='x'".
    if (escluso)
        sql << QStringLiteral("  CODICE<>") + QString::number(*escluso) << QStringLiteral("  AND");
    sql << QStringLiteral("  DESCRIZIONE=") + core::quotedLiteral(valore);
    if (conta(att, sql) >= 1)
        return EsitoDescrizione::GiaUtilizzata;
    accettata = valore;
    return EsitoDescrizione::Accettata;
}

QString messaggioDescrizione(EsitoDescrizione esito)
{
    switch (esito) {
    case EsitoDescrizione::Vuota: return QStringLiteral("Inserire una descrizione");
    case EsitoDescrizione::TroppoLunga: return QStringLiteral("La descrizione non può superare i 20 caratteri");
    case EsitoDescrizione::GiaUtilizzata: return QStringLiteral("Descrizione già utilizzata");
    case EsitoDescrizione::Accettata: break;
    }
    return QString();
}

int nuovoCodiceClassificazione(db::Attachment &att, int n)
{
    db::Transaction breve(att);
    const db::FieldValue v =
        db::queryValue(breve, righe({QStringLiteral("SELECT"), QStringLiteral("  COALESCE(MAX(CODICE),0) AS MASSIMO"),
                                     QStringLiteral("FROM"), QStringLiteral("  ") + tabellaClassificazione(n)}));
    breve.commit();
    // The next code is the highest plus one, so an empty table gives 1.
    return int(v ? db::toInt64(*v).value_or(0) : 0) + 1;
}

void inserisciClassificazione(db::Transaction &tra, int n, int codice, const QString &descrizione)
{
    eseguiECommit(tra, {QStringLiteral("INSERT INTO QUERYCLASS") + QString::number(n) + QLatin1Char('('),
                        QStringLiteral("CODICE,"), QStringLiteral("DESCRIZIONE"), QStringLiteral(")"),
                        QStringLiteral("VALUES("), QString::number(codice) + QLatin1Char(','),
                        core::quotedLiteral(descrizione), QStringLiteral(")")});
}

void rinominaClassificazione(db::Transaction &tra, int n, int codice, const QString &descrizione)
{
    const QString tabella = tabellaClassificazione(n);
    {
        db::TransactionGuard guard(tra);
        // The stored queries name a value by its text: they follow the
        // rename in the same commit, so none is left carrying a value the
        // list no longer has (and the delete's usage test still sees them).
        const db::FieldValue vecchia =
            db::queryValue(tra, righe({QStringLiteral("SELECT"), QStringLiteral("  DESCRIZIONE"),
                                       QStringLiteral("FROM"), QStringLiteral("  ") + tabella, QStringLiteral("WHERE"),
                                       QStringLiteral("  CODICE=") + QString::number(codice)}));
        db::executeSql(tra, righe({QStringLiteral("UPDATE ") + tabella + QStringLiteral(" SET"),
                                   QStringLiteral("DESCRIZIONE=") + core::quotedLiteral(descrizione),
                                   QStringLiteral("WHERE"), QStringLiteral("  CODICE=") + QString::number(codice)}));
        // The queries change only when the old row was found and STOQUER exists; their
        // CLASSIFICAZIONEn column is matched on the old text.
        if (vecchia && db::catalog::relationExists(tra, QStringLiteral("STOQUER")))
            db::executeSql(tra, righe({QStringLiteral("UPDATE STOQUER SET"),
                                       QStringLiteral("  CLASSIFICAZIONE") + QString::number(n) + QLatin1Char('=')
                                           + core::quotedLiteral(descrizione),
                                       QStringLiteral("WHERE"),
                                       QStringLiteral("  CLASSIFICAZIONE") + QString::number(n) + QLatin1Char('=')
                                           + core::quotedLiteral(db::toText(vecchia))}));
        // One confirm covers both updates, so the table and the queries change together or not at
        // all.
        guard.confirm();
    }
}

void eliminaClassificazione(db::Transaction &tra, int n, int codice)
{
    // Only the row is removed and STOQUER is not touched; classificazioneUsata tells whether
    // queries still name the description.
    eseguiECommit(tra, {QStringLiteral("DELETE FROM QUERYCLASS") + QString::number(n), QStringLiteral("WHERE"),
                        QStringLiteral("  CODICE=") + QString::number(codice)});
}

bool classificazioneUsata(db::Attachment &att, int n, const QString &descrizione)
{
    // Counts the stored queries whose CLASSIFICAZIONEn equals the text exactly; n = 2 tests the
    // column CLASSIFICAZIONE2.
    return conta(att, {QStringLiteral("SELECT"), QStringLiteral("  COUNT(*) AS TOT"), QStringLiteral("FROM"),
                       QStringLiteral("  STOQUER"), QStringLiteral("WHERE"),
                       QStringLiteral("  CLASSIFICAZIONE") + QString::number(n) + QLatin1Char('=')
                           + core::quotedLiteral(descrizione)})
           >= 1;
}

} // namespace vardof::storedqueries
