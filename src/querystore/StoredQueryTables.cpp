/*
 * Creates, upgrades and maintains three tables of saved queries: STOQUER holds one row per query
 * code, STOINT holds condition rows keyed by Codice1, Codice2 and Numero, and STOASP holds column
 * layout keyed by Codice1, Codice2 and NCampo. PreparaTabelleQuery creates missing tables and
 * widens or adds columns, each change committed on its own so one failure does not undo the rest.
 * Query codes come from STOQUER's maximum, also across a second archive, and renumbering moves a
 * code through all three tables. Row writes replace every row of a key under a savepoint and then
 * commitRetaining.
 */
#include "querystore/StoredQueryTables.h"

#include "context/OpenOrCreate.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/Hooks.h"
#include "platform/HostPaths.h"

#include <cmath>

namespace vardof::querystore {

namespace {

// Statements are kept as lists of lines and joined with newlines before they run.
QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// Declared length of a column (characters for text), 0 when missing.
int lunghezza(db::Transaction &tra, const QString &table, const QString &column)
{
    // The match is exact and case-sensitive, so callers pass upper-case names. A 0 result, which
    // includes a missing table, makes every caller below attempt its ALTER.
    for (const auto &c : db::catalog::columns(tra, table))
        if (c.name == column)
            return c.length;
    return 0;
}

// A failed ALTER leaves its work half done in the transaction; the
// preparation goes on, so the guard gives back a clean context.
void eseguiECommit(db::Transaction &tra, const QString &sql)
{
    db::TransactionGuard guard(tra);
    db::executeSql(tra, sql);
    guard.confirm();
}

// Warnings are assembled as kImpossibile + table + kRiprovare, with kFinche appended where names
// longer than 28 characters are affected.
const QString kImpossibile = QStringLiteral("Impossibile aggiornare il tracciato della tabella ");
const QString kRiprovare =
    QStringLiteral(". Per aggiornarlo provare ad accedere in un secondo momento a questa schermata.");
const QString kFinche =
    QStringLiteral(" Finchè non verrà aggiornato non sarà possibile trattare campi di tabelle con un "
                   "nome contenente più di 28 caratteri");

// The STOQUER columns added after the first layout, each in its own
// commit; the first that fails is reported and ends the additions.
void aggiungiColonneStoQuer(db::Transaction &tra, platform::RunFeedback &avvisi)
{
    // Column names come from the metadata of a one-row select and are upper-cased, so the contains
    // check below does not depend on how the server reports case.
    QStringList presenti;
    {
        // The braces destroy the statement before any ALTER on the same table runs.
        db::Statement s(tra, QStringLiteral("SELECT FIRST 1 * FROM STOQUER"), db::ParamStyle::AsWritten);
        for (const auto &c : s.columns())
            presenti << c.name.toUpper();
    }
    // Each pair is the column to look for and the clause that adds it.
    const std::pair<const char *, const char *> aggiunte[] = {
        {"CLASSIFICAZIONE1", "ADD CLASSIFICAZIONE1 VARCHAR(20)"},
        {"CLASSIFICAZIONE2", "ADD CLASSIFICAZIONE2 VARCHAR(20)"},
        {"NOMEEXPORT", "ADD NOMEEXPORT VARCHAR(31)"},
        {"NOTE", "ADD NOTE Blob sub_type 1"},
    };
    for (const auto &[colonna, riga] : aggiunte) {
        if (presenti.contains(QLatin1String(colonna)))
            continue;
        try {
            eseguiECommit(tra, joined({QStringLiteral("ALTER TABLE STOQUER"), QLatin1String(riga)}));
        } catch (const db::Error &e) {
            avvisi.tell(platform::Error, QStringLiteral("Errore interno durante l'aggiornamento della tabella STOQUER:")
                                             + QLatin1Char('\n') + e.message());
            // Columns after the failing one are left for a later run.
            break;
        }
    }
}

} // namespace

// The full current layout already has the four added columns, so a freshly created STOQUER needs
// nothing from the additions step.
QStringList creaStoQuer()
{
    return {QStringLiteral("CREATE TABLE \"STOQUER\" ("),
            QStringLiteral("Codice INTEGER Not Null,"),
            QStringLiteral("Titolo VarChar(40),"),
            QStringLiteral("Tabella VarChar(31),"),
            QStringLiteral("Percorso VarChar(128),"),
            QStringLiteral("CLASSIFICAZIONE1 VARCHAR(20),"),
            QStringLiteral("CLASSIFICAZIONE2 VARCHAR(20),"),
            QStringLiteral("NOMEEXPORT VARCHAR(31),"),
            QStringLiteral("NOTE Blob sub_type 1,"),
            QStringLiteral("CONSTRAINT \"STOQUER_CHIAVEPRIMARIA\" PRIMARY KEY (Codice))")};
}

QStringList creaStoInt()
{
    // Codice2 is a Float, which is why keys are written through testoCodice2 and llround elsewhere
    // in this file.
    return {QStringLiteral("CREATE TABLE STOINT ("),
            QStringLiteral("Codice1 INTEGER Not Null,"),
            QStringLiteral("Codice2 Float Not Null,"),
            QStringLiteral("Numero INTEGER Not Null,"),
            QStringLiteral("Nome VarChar(40),"),
            QStringLiteral("Mostra INTEGER,"),
            QStringLiteral("Condizione VarChar(1024),"),
            QStringLiteral("CONSTRAINT \"STOINT_CHIAVEPRIMARIA\" PRIMARY KEY (Codice1,Codice2,Numero))")};
}

QStringList creaStoAsp()
{
    return {QStringLiteral("CREATE TABLE STOASP ("),
            QStringLiteral("Codice1 INTEGER Not Null,"),
            QStringLiteral("Codice2 Float Not Null,"),
            QStringLiteral("NCampo INTEGER Not Null,"),
            QStringLiteral("NomeCampo VarChar(31),"),
            QStringLiteral("Dim INTEGER,"),
            QStringLiteral("Vis INTEGER,"),
            QStringLiteral("Pos INTEGER,"),
            QStringLiteral("Raggruppa INTEGER,"),
            QStringLiteral("CONSTRAINT \"STOASP_CHIAVEPRIMARIA\" PRIMARY KEY (Codice1,Codice2,NCampo))")};
}

// A failing CREATE is not caught and ends the preparation with an exception, while a failing ALTER
// only produces a warning and the steps go on.
void PreparaTabelleQuery(db::Transaction &tra, platform::RunFeedback &avvisi)
{
    // 1. STOINT and the width of its conditions
    if (db::catalog::relationExists(tra, QStringLiteral("STOINT"))) {
        // The condition is "< 1024" rather than "!=", so a column that is already wider is never
        // narrowed.
        if (lunghezza(tra, QStringLiteral("STOINT"), QStringLiteral("CONDIZIONE")) < 1024) {
            try {
                eseguiECommit(tra, joined({QStringLiteral("ALTER TABLE STOINT"),
                                           QStringLiteral("ALTER CONDIZIONE TYPE VARCHAR(1024)")}));
            } catch (const db::Error &e) {
                avvisi.tell(platform::Error,
                            QStringLiteral("Errore interno durante l'aggiornamento della tabella STOINT:")
                                + QLatin1Char('\n') + e.message());
            }
        }
    } else {
        // A new STOINT already has NOME at 40 characters, so step 2 finds 40 and skips.
        eseguiECommit(tra, joined(creaStoInt()));
    }

    // 2. the width of its names
    if (lunghezza(tra, QStringLiteral("STOINT"), QStringLiteral("NOME")) < 40) {
        try {
            eseguiECommit(tra, QStringLiteral("ALTER TABLE STOINT ALTER NOME TYPE VARCHAR(40)"));
            avvisi.tell(platform::Information, QStringLiteral("Tracciato della tabella STOINT aggiornato"));
        } catch (const db::Error &) {
            avvisi.tell(platform::Warning, kImpossibile + QStringLiteral("STOINT") + kRiprovare);
        }
    }

    // 3. STOASP
    if (!db::catalog::relationExists(tra, QStringLiteral("STOASP")))
        eseguiECommit(tra, joined(creaStoAsp()));
    // "<= 30" catches the older 30-character width and stops once the column reaches the 31 it is
    // widened to.
    if (lunghezza(tra, QStringLiteral("STOASP"), QStringLiteral("NOMECAMPO")) <= 30) {
        try {
            eseguiECommit(tra, QStringLiteral("ALTER TABLE STOASP ALTER NOMECAMPO TYPE VARCHAR(31)"));
            avvisi.tell(platform::Information, QStringLiteral("Tracciato della tabella STOASP aggiornato"));
        } catch (const db::Error &) {
            avvisi.tell(platform::Warning, kImpossibile + QStringLiteral("STOASP") + kRiprovare + kFinche);
        }
    }

    // 4. STOQUER
    if (!db::catalog::relationExists(tra, QStringLiteral("STOQUER")))
        eseguiECommit(tra, joined(creaStoQuer()));
    // Same test as for STOASP: a TABELLA of 30 or less is widened to 31.
    if (lunghezza(tra, QStringLiteral("STOQUER"), QStringLiteral("TABELLA")) <= 30) {
        try {
            eseguiECommit(tra, QStringLiteral("ALTER TABLE STOQUER ALTER TABELLA TYPE VARCHAR(31)"));
            avvisi.tell(
                platform::Information,
                QStringLiteral("Tracciato della tabella STOQUER aggiornato per memorizzare nomi delle tabelle lunghi"));
        } catch (const db::Error &) {
            avvisi.tell(platform::Warning,
                        QStringLiteral("Impossibile aggiornare il tracciato della tabella STOQUER.Per aggiornarlo "
                                       "provare ad accedere in un secondo momento a questa schermata.")
                            + kFinche);
        }
    }

    // 5. columns added after the first layout
    aggiungiColonneStoQuer(tra, avvisi);
}

// ---- numbering ----------------------------------------------------------

QStringList sqlNuovoCodiceInserimento()
{
    // One statement both reserves and returns the code. COALESCE makes the first code 1 on an
    // empty table; with a maximum of 41 the new row gets 42.
    return {QStringLiteral("INSERT INTO STOQUER(CODICE)"),
            QStringLiteral("VALUES("),
            QStringLiteral("  ("),
            QStringLiteral("    SELECT"),
            QStringLiteral("      COALESCE(MAX(CODICE),0)+1"),
            QStringLiteral("    FROM"),
            QStringLiteral("      STOQUER"),
            QStringLiteral("  )"),
            QStringLiteral(")"),
            QStringLiteral("RETURNING CODICE")};
}

int NuovoCodiceInserimento(db::Attachment &att)
{
    // The code is reserved in a transaction of its own and committed here, so the new STOQUER row
    // stays taken whatever the caller does afterwards.
    db::Transaction tra(att, db::TransactionOptions::noWait());
    db::Statement s(tra, joined(sqlNuovoCodiceInserimento()), db::ParamStyle::AsWritten);
    s.execute();
    const auto &ret = s.returned();
    if (ret.empty() || !ret.front())
        throw db::Error(QStringLiteral("Nessun codice restituito da STOQUER"));
    // A returned value that cannot be read as an integer becomes 0.
    const int codice = int(db::toInt64(*ret.front()).value_or(0));
    s.close();
    tra.commit();
    return codice;
}

// Gives the highest code plus 1, or 1 on an empty table; unlike NuovoCodiceInserimento it writes
// nothing.
int NuovoCodicePosizione(db::Transaction &tra)
{
    const db::FieldValue v =
        db::queryValue(tra, QStringLiteral("SELECT FIRST 1 CODICE FROM STOQUER ORDER BY CODICE DESC"));
    return v ? int(db::toInt64(*v).value_or(0)) + 1 : 1;
}

// Any database error counts as a maximum of 0, for example an archive without STOQUER.
int MassimoCodice(db::Transaction &tra)
{
    try {
        const db::FieldValue v =
            db::queryValue(tra, joined({QStringLiteral("SELECT"), QStringLiteral("  MAX(CODICE) AS VALORE"),
                                        QStringLiteral("FROM"), QStringLiteral("  STOQUER")}));
        return v ? int(db::toInt64(*v).value_or(0)) : 0;
    } catch (const db::Error &) {
        return 0;
    }
}

// A registered ApriDatabase hook takes over the opening. Otherwise the path is split into folder
// and file, and the database is opened or created.
bool ApriAltroArchivio(db::Attachment &c, const QString &percorso, platform::RunFeedback &avvisi)
{
    if (const ApriDatabase::Funzione apri = platform::hooks::di<ApriDatabase>())
        return apri(c, percorso);
    const platform::DirFile parti = platform::splitDirFile(percorso);
    return context::ApriOCreaDatabase(c, parti.dir, parti.file, avvisi).aperto;
}

// Takes the larger maximum of the two archives: with 12 here and 30 in the other, the result is
// 31. An archive that cannot be opened or read counts as 0.
int NuovoCodiceTraDatabase(db::Transaction &tra, const QString &percorso, platform::RunFeedback &avvisi)
{
    const int m1 = MassimoCodice(tra);
    int m2 = 0;
    db::Attachment altro;
    if (ApriAltroArchivio(altro, percorso, avvisi) && altro.isConnected()) {
        try {
            db::Transaction t(altro);
            m2 = MassimoCodice(t);
        } catch (const db::Error &) {
            m2 = 0;
        }
        altro.disconnect();
    }
    return qMax(m1, m2) + 1;
}

// Looks only at chained rows (Codice1=2000): a maximum Codice2 of 7.0 gives 8, and no rows give 1.
double NuovoCodiceCatena(db::Transaction &tra)
{
    const db::FieldValue v = db::queryValue(
        tra, joined({QStringLiteral("SELECT MAX(Codice2) FROM \"STOINT\""), QStringLiteral("WHERE Codice1=2000")}));
    if (!v)
        return 1;
    return std::floor(db::toDouble(*v).value_or(0)) + 1;
}

// STOQUER is checked by CODICE, while STOINT and STOASP are checked by Codice1=0 and Codice2. The
// names of the tables holding the code come back in that order.
QStringList tabelleConCodice(db::Transaction &tra, int nuovo)
{
    const QString n = QString::number(nuovo);
    const std::pair<QString, QString> verifiche[] = {
        {QStringLiteral("FROM STOQUER WHERE CODICE='") + n + QLatin1Char('\''), QStringLiteral("STOQUER")},
        {QStringLiteral("FROM STOINT WHERE CODICE1=0 AND CODICE2='") + n + QLatin1Char('\''), QStringLiteral("STOINT")},
        {QStringLiteral("FROM STOASP WHERE CODICE1=0 AND CODICE2='") + n + QLatin1Char('\''), QStringLiteral("STOASP")},
    };
    QStringList occupate;
    for (const auto &[from, tabella] : verifiche) {
        const db::FieldValue v = db::queryValue(tra, joined({QStringLiteral("SELECT COALESCE(COUNT(*),0) TOT"), from}));
        if (v && db::toInt64(*v).value_or(0) != 0)
            occupate << tabella;
    }
    return occupate;
}

QString messaggioCodiceOccupato(int nuovo, const QStringList &tabelle)
{
    // What the user chose is a query's number: the tables that hold it are
    // ours to know. A number with rows left only in STOINT or STOASP (a
    // query removed by hand) is as taken, and said so.
    if (tabelle.contains(QStringLiteral("STOQUER")))
        return QStringLiteral("Il numero %1 è già di un'altra query: indicarne un altro").arg(nuovo);
    return QStringLiteral("Il numero %1 non è libero: l'archivio ha ancora le condizioni o l'aspetto di una query "
                          "con quel numero. Indicarne un altro")
        .arg(nuovo);
}

// Refuses with a single message when any table already holds nuovo. Otherwise it moves the query's
// rows from vecchio to nuovo in four updates.
bool RiassegnaNumero(db::Transaction &tra, int vecchio, int nuovo, platform::RunFeedback &avvisi)
{
    const QString n = QString::number(nuovo);
    const QString o = QString::number(vecchio);
    // One message naming every table that has the code: a box per table
    // in a row told the same refusal three times.
    const QStringList occupate = tabelleConCodice(tra, nuovo);
    if (!occupate.isEmpty()) {
        avvisi.tell(platform::Plain, messaggioCodiceOccupato(nuovo, occupate));
        return false;
    }

    // The back link to move is the one of the query chained right after this
    // one. A chained query further down a chain holds the number of the
    // chained query before it, which may equal this code: never that one.
    const auto annunciata = [&](int codice1) -> std::optional<double> {
        // Reads the CONDIZIONE of the lowest-numbered 'QUERY SUCCESSIVA' row (MOSTRA=4) under the
        // given Codice1 and Codice2=vecchio, as a number. It yields nothing when there is no such
        // row.
        const db::FieldValue v = db::queryValue(
            tra, QStringLiteral("SELECT FIRST 1 CONDIZIONE FROM STOINT WHERE CODICE1=%1 AND CODICE2='").arg(codice1) + o
                     + QStringLiteral("' AND MOSTRA=4 AND NOME='QUERY SUCCESSIVA' ORDER BY NUMERO"));
        return v ? db::toDouble(*v) : std::nullopt;
    };
    QString soloCatena;
    // If this query announces a successor, only that successor's back links under 2000 are moved.
    // For example, query 5 announcing 9 limits the update to CODICE2=9. If instead a chained query
    // announces one, that successor is excluded. With neither, every matching back link moves.
    if (const std::optional<double> mia = annunciata(kCodice1Storico))
        soloCatena = QStringLiteral("AND CODICE1=2000 AND CODICE2=") + testoCodice2(*mia);
    else if (const std::optional<double> altrui = annunciata(kCodice1Catena))
        soloCatena = QStringLiteral("AND NOT (CODICE1=2000 AND CODICE2=") + testoCodice2(*altrui) + QLatin1Char(')');

    // Only the third update carries the extra clause; when soloCatena is empty, trimmed() drops
    // the trailing newline the join leaves.
    const QStringList aggiornamenti[] = {
        {QStringLiteral("UPDATE STOQUER SET CODICE='") + n + QStringLiteral("' "),
         QStringLiteral("WHERE CODICE='") + o + QLatin1Char('\'')},
        {QStringLiteral("UPDATE STOINT SET CODICE2='") + n + QStringLiteral("' "),
         QStringLiteral("WHERE CODICE1=0 AND CODICE2='") + o + QLatin1Char('\'')},
        {QStringLiteral("UPDATE STOINT SET CONDIZIONE='") + n + QStringLiteral("' "),
         QStringLiteral("WHERE NOME='QUERY PRECEDENTE' AND CONDIZIONE='") + o + QLatin1Char('\''), soloCatena},
        {QStringLiteral("UPDATE STOASP SET CODICE2='") + n + QStringLiteral("' "),
         QStringLiteral("WHERE CODICE1=0 AND CODICE2='") + o + QLatin1Char('\'')},
    };
    // Each update commits on its own, so an exception from a later one leaves the earlier ones
    // already in place.
    for (const QStringList &sql : aggiornamenti)
        eseguiECommit(tra, joined(sql).trimmed());
    return true;
}

// ---- rows of one key ----------------------------------------------------

QString testoCodice2(double codice2)
{
    // Rounds to the nearest whole number, so 3.9999 gives "4" and Float keys match as integers in
    // the SQL text.
    return QString::number(qint64(std::llround(codice2)));
}

std::vector<RigaStoInt> leggiStoInt(db::Transaction &tra, int codice1, double codice2)
{
    // The rows come back ordered by NUMERO, and missing numbers read as 0.
    db::Statement s(tra,
                    QStringLiteral("SELECT NUMERO, NOME, MOSTRA, CONDIZIONE FROM STOINT WHERE CODICE1=")
                        + QString::number(codice1) + QStringLiteral(" AND CODICE2=") + testoCodice2(codice2)
                        + QStringLiteral(" ORDER BY NUMERO"),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    std::vector<RigaStoInt> out;
    while (rs.next())
        out.push_back(
            RigaStoInt{int(rs.toInt64(0).value_or(0)), rs.text(1), int(rs.toInt64(2).value_or(0)), rs.text(3)});
    return out;
}

namespace {

// A save replaces the rows of a key: the delete and the inserts stand or
// fall together, so that a failing insert never leaves the key emptied in
// the caller's transaction for a later commit to make final.
template <typename Scrivi>
void sostituisciRighe(db::Transaction &tra, Scrivi scrivi)
{
    // The savepoint needs a started transaction. commitRetaining at the end makes the replacement
    // final while keeping the transaction open for the caller.
    tra.ensureStarted();
    db::executeSql(tra, QStringLiteral("SAVEPOINT VARDOF_SOSTITUZIONE"));
    try {
        scrivi();
    } catch (const db::Error &) {
        try {
            db::executeSql(tra, QStringLiteral("ROLLBACK TO SAVEPOINT VARDOF_SOSTITUZIONE"));
        } catch (const db::Error &) {
            // The transaction itself is gone: nothing of the save survives it.
        }
        // The error is rethrown after the rollback, so the caller still sees the failure.
        throw;
    }
    db::executeSql(tra, QStringLiteral("RELEASE SAVEPOINT VARDOF_SOSTITUZIONE"));
    tra.commitRetaining();
}

} // namespace

void scriviStoInt(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoInt> &righe)
{
    sostituisciRighe(tra, [&] { scriviStoIntSenzaCommit(tra, codice1, codice2, righe); });
}

// Nothing is committed here, so the caller decides when the replacement becomes final.
// scriviStoInt runs it under a savepoint.
void scriviStoIntSenzaCommit(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoInt> &righe)
{
    // chiave completes "CODICE1=… AND CODICE2=…" for the DELETE; an empty righe just empties the
    // key.
    const QString chiave = QString::number(codice1) + QStringLiteral(" AND CODICE2=") + testoCodice2(codice2);
    db::executeSql(tra, QStringLiteral("DELETE FROM STOINT WHERE CODICE1=") + chiave);
    db::Statement ins(tra, QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) "
                                          "VALUES (:C1, :C2, :NUMERO, :NOME, :MOSTRA, :CONDIZIONE)"));
    for (const RigaStoInt &r : righe) {
        ins.setParam(QStringLiteral("C1"), db::Value(qint64(codice1)));
        // Codice2 is stored rounded, matching the testoCodice2 text that reads and deletes use.
        ins.setParam(QStringLiteral("C2"), db::Value(double(std::llround(codice2))));
        ins.setParam(QStringLiteral("NUMERO"), db::Value(qint64(r.Numero)));
        ins.setParam(QStringLiteral("NOME"), db::Value(r.Nome));
        ins.setParam(QStringLiteral("MOSTRA"), db::Value(qint64(r.Mostra)));
        ins.setParam(QStringLiteral("CONDIZIONE"), db::Value(r.Condizione));
        ins.execute();
    }
}

std::vector<RigaStoAsp> leggiStoAsp(db::Transaction &tra, int codice1, double codice2)
{
    db::Statement s(tra,
                    QStringLiteral("SELECT NCAMPO, NOMECAMPO, DIM, VIS, POS, RAGGRUPPA FROM STOASP WHERE CODICE1=")
                        + QString::number(codice1) + QStringLiteral(" AND CODICE2=") + testoCodice2(codice2)
                        + QStringLiteral(" ORDER BY NCAMPO"),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    std::vector<RigaStoAsp> out;
    while (rs.next())
        out.push_back(RigaStoAsp{int(rs.toInt64(0).value_or(0)), rs.text(1), int(rs.toInt64(2).value_or(0)),
                                 int(rs.toInt64(3).value_or(0)), int(rs.toInt64(4).value_or(0)),
                                 int(rs.toInt64(5).value_or(0))});
    return out;
}

void scriviStoAsp(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoAsp> &righe)
{
    sostituisciRighe(tra, [&] { scriviStoAspSenzaCommit(tra, codice1, codice2, righe); });
}

// Works like scriviStoIntSenzaCommit: it deletes the key's rows and inserts each one with a single
// prepared statement, without committing.
void scriviStoAspSenzaCommit(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoAsp> &righe)
{
    const QString chiave = QString::number(codice1) + QStringLiteral(" AND CODICE2=") + testoCodice2(codice2);
    db::executeSql(tra, QStringLiteral("DELETE FROM STOASP WHERE CODICE1=") + chiave);
    db::Statement ins(
        tra, QStringLiteral("INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO, NOMECAMPO, DIM, VIS, POS, "
                            "RAGGRUPPA) VALUES (:C1, :C2, :NCAMPO, :NOMECAMPO, :DIM, :VIS, :POS, :RAGGRUPPA)"));
    for (const RigaStoAsp &r : righe) {
        ins.setParam(QStringLiteral("C1"), db::Value(qint64(codice1)));
        ins.setParam(QStringLiteral("C2"), db::Value(double(std::llround(codice2))));
        ins.setParam(QStringLiteral("NCAMPO"), db::Value(qint64(r.NCampo)));
        ins.setParam(QStringLiteral("NOMECAMPO"), db::Value(r.NomeCampo));
        ins.setParam(QStringLiteral("DIM"), db::Value(qint64(r.Dim)));
        ins.setParam(QStringLiteral("VIS"), db::Value(qint64(r.Vis)));
        ins.setParam(QStringLiteral("POS"), db::Value(qint64(r.Pos)));
        ins.setParam(QStringLiteral("RAGGRUPPA"), db::Value(qint64(r.Raggruppa)));
        ins.execute();
    }
}

// tabella is quoted as an identifier, so its case must match the stored name. The delete is made
// final with commitRetaining.
void eliminaChiave(db::Transaction &tra, const QString &tabella, int codice1, double codice2)
{
    tra.ensureStarted();
    db::executeSql(tra, QStringLiteral("DELETE FROM \"") + tabella + QStringLiteral("\"\nWHERE (Codice1=")
                            + QString::number(codice1) + QStringLiteral(")AND\n(Codice2=") + testoCodice2(codice2)
                            + QLatin1Char(')'));
    tra.commitRetaining();
}

} // namespace vardof::querystore
