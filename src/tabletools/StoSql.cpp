/*
 * Keeps named SQL texts in the STOSQL table and runs user statements through IstruzioneSql, which
 * wraps one prepared db::Statement to classify it, type its named parameters and execute it with
 * every parameter bound. A DDL statement commits the running transaction before it runs;
 * eseguiComando commits fully afterwards, eseguiBlocco commits retaining. A word scanner that
 * skips strings and comments finds an UPDATE or DELETE with no top-level WHERE, so the caller can
 * warn with the table's row count. The wizard texts are fixed templates, and a result set can be
 * copied into TMP222 as one literal INSERT per row.
 */
#include "tabletools/StoSql.h"

#include "context/RecordInUso.h"
#include "context/SqlBuilders.h"
#include "core/CellFormat.h"
#include "core/Cp1252.h"
#include "db/Catalog.h"
#include "db/ConflictRetry.h"
#include "db/Error.h"
#include "db/ResultSet.h"
#include "db/SqlParams.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/TypedColumn.h"

#include <QDateTime>

namespace vardof::tabletools {

QStringList creazioneStoSql()
{
    // Joined with newlines by apriOCreaStoSql into one CREATE TABLE; only Codice is required, and
    // it is the primary key, so codes are unique.
    return {QStringLiteral("CREATE TABLE STOSQL("),
            QStringLiteral("Codice Integer NOT NULL,"),
            QStringLiteral("Titolo VarChar(40),"),
            QStringLiteral("SQL Blob,"),
            QStringLiteral("Classificazione1 Varchar(10),"),
            QStringLiteral("Classificazione2 VarChar(10),"),
            QStringLiteral("CONSTRAINT STOSQL_INDICEPRIMARIO PRIMARY KEY (Codice))")};
}

void apriOCreaStoSql(db::Transaction &tra)
{
    // Preparing a select of the three columns leggiStoSql reads is the probe: any db::Error from
    // it is taken as the table being absent, and the table is then created and committed.
    try {
        db::Statement probe(tra, QStringLiteral("SELECT CODICE, TITOLO, SQL FROM STOSQL"), db::ParamStyle::AsWritten);
        probe.prepare();
        return;
    } catch (const db::Error &) {
    }
    db::executeSql(tra, creazioneStoSql().join(QLatin1Char('\n')));
    tra.commit();
}

std::vector<RigaStoSql> leggiStoSql(db::Transaction &tra)
{
    std::vector<RigaStoSql> righe;
    db::Statement st(tra, QStringLiteral("SELECT CODICE, TITOLO, SQL FROM STOSQL ORDER BY CODICE"),
                     db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    while (rs.next()) {
        RigaStoSql r;
        // A null code reads as 0.
        r.codice = int(rs.toInt64(0).value_or(0));
        r.titolo = rs.text(1);
        const db::FieldValue sql = rs.value(2);
        if (sql) {
            // A blob value arrives as bytes and is decoded from CP1252; any other value goes
            // through db::toText, and a null SQL leaves r.sql empty.
            if (const auto *b = std::get_if<QByteArray>(&*sql))
                r.sql = core::fromCp1252(*b); // a blob without subtype holds the text's bytes
            else
                r.sql = db::toText(sql);
        }
        righe.push_back(std::move(r));
    }
    return righe;
}

int prossimoCodice(db::Transaction &tra)
{
    const db::FieldValue max = db::queryValue(tra, QStringLiteral("SELECT MAX(CODICE) FROM STOSQL"));
    // MAX over an empty table is null, so n is 0 and the first code is 1; a maximum of 7 gives 8,
    // and a zero or negative maximum also gives 1.
    const qint64 n = max ? db::toInt64(*max).value_or(0) : 0;
    return n <= 0 ? 1 : int(n + 1);
}

void scriviRiga(db::Transaction &tra, const RigaStoSql &riga, bool nuova)
{
    // Both texts bind the same three names, so the parameter setting below serves either; the
    // Classificazione columns are never written here.
    db::Statement st(tra, nuova ? QStringLiteral("INSERT INTO STOSQL (CODICE, TITOLO, SQL) VALUES (:C, :T, :S)")
                                : QStringLiteral("UPDATE STOSQL SET TITOLO = :T, SQL = :S WHERE CODICE = :C"));
    st.setParam(QStringLiteral("C"), db::Value(qint64(riga.codice)));
    // An empty title or SQL is stored as null, and reads back as an empty string.
    st.setParam(QStringLiteral("T"), riga.titolo.isEmpty() ? db::FieldValue() : db::FieldValue(riga.titolo));
    st.setParam(QStringLiteral("S"), riga.sql.isEmpty() ? db::FieldValue() : db::FieldValue(riga.sql));
    st.execute();
}

void cancellaRiga(db::Transaction &tra, int codice)
{
    db::Statement st(tra, QStringLiteral("DELETE FROM STOSQL WHERE CODICE = :C"));
    st.setParam(QStringLiteral("C"), db::Value(qint64(codice)));
    st.execute();
}

bool eInterrogazione(db::Transaction &tra, const QString &testo)
{
    return IstruzioneSql(tra, testo).interrogazione();
}

QStringList nomiParametri(const QString &testo)
{
    // Names in the order they first appear, repeats dropped: a text with :A, :B, :A gives A, B.
    QStringList nomi;
    for (const QString &n : db::parseNamedParameters(testo).markerNames)
        if (!nomi.contains(n))
            nomi << n;
    return nomi;
}

IstruzioneSql::IstruzioneSql(db::Transaction &tra, const QString &testo, db::ParamStyle stile)
    : m_testo(testo)
    , m_st(std::make_unique<db::Statement>(tra, testo, stile))
{
}

IstruzioneSql::~IstruzioneSql() = default;

db::StatementKind IstruzioneSql::tipo()
{
    return m_st->kind();
}

bool IstruzioneSql::cambiaRighe()
{
    const db::StatementKind t = tipo();
    return t == db::StatementKind::Insert || t == db::StatementKind::Update || t == db::StatementKind::Delete;
}

std::vector<db::Column> IstruzioneSql::tipiParametri(const QStringList &nomi)
{
    // The i-th marker in text order is matched to the i-th parameter column of the prepared
    // statement; for a repeated name the first marker's type is used, and a name not found (or
    // past the columns) gets a default db::Column.
    const QStringList marcatori = db::parseNamedParameters(m_testo).markerNames;
    const std::vector<db::Column> &colonne = m_st->paramColumns();
    std::vector<db::Column> tipi;
    for (const QString &nome : nomi) {
        const qsizetype i = marcatori.indexOf(nome);
        tipi.push_back(i >= 0 && size_t(i) < colonne.size() ? colonne[size_t(i)] : db::Column());
    }
    return tipi;
}

qint64 IstruzioneSql::eseguiAggiornata(db::Transaction &tra, const ValoriParametri &parametri)
{
    // Anything but DDL runs in the current transaction as it stands.
    if (tipo() != db::StatementKind::Ddl)
        return esegui(parametri);
    qint64 righe = 0;
    // A DDL statement first commits the open transaction, so the catalogue change runs after the
    // work already done; on a db::Error the transaction is rolled back if still active and the
    // error rethrown to db::retryOnConflict.
    db::retryOnConflict([&] {
        if (tra.isActive())
            tra.commit();
        try {
            righe = esegui(parametri);
        } catch (const db::Error &) {
            if (tra.isActive())
                tra.rollback();
            throw;
        }
    });
    return righe;
}

qint64 IstruzioneSql::esegui(const ValoriParametri &parametri)
{
    db::Statement &st = *m_st;
    // Every parameter is set to null first, so a name absent from `parametri` binds null rather
    // than a value left by an earlier run of the same statement; names the statement lacks are
    // ignored.
    for (const QString &nome : st.paramNames())
        st.setNull(nome);
    for (const auto &[nome, valore] : parametri)
        if (st.hasParam(nome))
            st.setParam(nome, valore);
    st.execute();
    // The affected count is read before close().
    const qint64 righe = st.rowsAffected();
    st.close();
    return righe;
}

std::vector<db::Column> tipiParametri(db::Transaction &tra, const QString &testo, const QStringList &nomi)
{
    return IstruzioneSql(tra, testo).tipiParametri(nomi);
}

core::TypedReading valoreDaTesto(const db::Column &tipo, const QString &testo, DataPerTimestamp data)
{
    core::TypedOptions opzioni;
    // Only DataPerTimestamp::Mezzanotte turns on the reading's dateAloneInTimestamp option; every
    // other choice leaves it off.
    opzioni.dateAloneInTimestamp = data == DataPerTimestamp::Mezzanotte;
    return db::readTyped(testo, tipo, opzioni);
}

qint64 eseguiIstruzione(db::Transaction &tra, const QString &testo, const ValoriParametri &parametri)
{
    return IstruzioneSql(tra, testo).esegui(parametri);
}

qint64 eseguiComando(db::Transaction &tra, const QString &testo, const ValoriParametri &parametri)
{
    IstruzioneSql istruzione(tra, testo);
    return eseguiComando(tra, istruzione, parametri);
}

qint64 eseguiComando(db::Transaction &tra, IstruzioneSql &istruzione, const ValoriParametri &parametri)
{
    // A full commit follows the run, ending the transaction, unlike eseguiBlocco, which commits
    // retaining.
    const qint64 righe = istruzione.eseguiAggiornata(tra, parametri);
    tra.commit();
    return righe;
}

namespace {

// The words of a statement outside strings, quoted names and comments,
// each with the depth of parentheses it stands at; a quoted name is one
// word, without its quotes.
struct Parola
{
    QString testo;
    int profondita = 0;
    bool citata = false;
};

std::vector<Parola> parole(const QString &t)
{
    std::vector<Parola> out;
    int profondita = 0;
    const qsizetype n = t.size();
    const auto lettera = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
    for (qsizetype i = 0; i < n;) {
        const QChar c = t[i];
        if (c == u'\'') {
            for (++i; i < n; ++i) {
                if (t[i] != u'\'')
                    continue;
                if (i + 1 < n && t[i + 1] == u'\'') {
                    ++i; // a quote doubled inside the string
                    continue;
                }
                break;
            }
            // Steps past the closing quote; an unclosed string leaves i beyond n and the scan
            // ends.
            ++i;
        } else if (c == u'"') {
            QString nome;
            for (++i; i < n; ++i) {
                if (t[i] == u'"') {
                    if (i + 1 < n && t[i + 1] == u'"') {
                        nome += u'"';
                        ++i;
                        continue;
                    }
                    break;
                }
                nome += t[i];
            }
            ++i;
            out.push_back({nome, profondita, true});
        } else if (c == u'-' && i + 1 < n && t[i + 1] == u'-') {
            while (i < n && t[i] != u'\n' && t[i] != u'\r')
                ++i;
        } else if (c == u'/' && i + 1 < n && t[i + 1] == u'*') {
            const qsizetype fine = t.indexOf(QStringLiteral("*/"), i + 2);
            i = fine < 0 ? n : fine + 2;
        } else if (c == u'(') {
            ++profondita;
            ++i;
        } else if (c == u')') {
            --profondita;
            ++i;
        } else if (lettera(c)) {
            const qsizetype inizio = i;
            while (i < n && lettera(t[i]))
                ++i;
            out.push_back({t.mid(inizio, i - inizio), profondita, false});
        } else {
            ++i;
        }
    }
    return out;
}

bool eParola(const Parola &p, const char *parola)
{
    // Only an unquoted word matches a keyword, in any case: where matches "WHERE", a quoted
    // "WHERE" does not.
    return !p.citata && p.testo.compare(QLatin1String(parola), Qt::CaseInsensitive) == 0;
}

} // namespace

QString tabellaTutteLeRighe(db::Transaction &tra, const QString &testo)
{
    return IstruzioneSql(tra, testo).tabellaTutteLeRighe();
}

QString IstruzioneSql::tabellaTutteLeRighe()
{
    // Only UPDATE and DELETE can change every row; any other kind gives an empty name.
    const db::StatementKind tipo = this->tipo();
    if (tipo != db::StatementKind::Update && tipo != db::StatementKind::Delete)
        return QString();
    const std::vector<Parola> w = parole(m_testo);
    QString tabella;
    // The table is the word after the first top-level UPDATE (for UPDATE) or FROM (for DELETE),
    // upper-cased unless quoted; the bound i + 1 < size keeps w[i + 1] in range, so a text ending
    // in FROM finds no table. Example: "delete from clienti" gives "CLIENTI".
    for (size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i].profondita != 0)
            continue;
        if (tabella.isEmpty()
            && ((tipo == db::StatementKind::Update && eParola(w[i], "UPDATE"))
                || (tipo == db::StatementKind::Delete && eParola(w[i], "FROM"))))
            tabella = w[i + 1].citata ? w[i + 1].testo : w[i + 1].testo.toUpper();
    }
    // A WHERE at depth 0 means not every row is touched; one inside a subquery does not count, so
    // "DELETE FROM T WHERE X IN (...)" gives empty but "UPDATE T SET A = (SELECT B FROM X WHERE C
    // = 1)" gives "T".
    for (const Parola &p : w)
        if (p.profondita == 0 && eParola(p, "WHERE"))
            return QString();
    return tabella;
}

qint64 righeTabella(db::Transaction &tra, const QString &tabella)
{
    const db::FieldValue n = db::queryValue(tra, QStringLiteral("SELECT COUNT(*) FROM ") + db::quotedName(tabella));
    return n ? db::toInt64(*n).value_or(0) : 0;
}

QString avvisoTutteLeRighe(const QString &tabella, qint64 righe)
{
    return QStringLiteral("Il comando modifica tutte le righe della tabella %1 (%2)")
        .arg(tabella, core::groupedText(core::integerText(righe)));
}

QString domandaTutteLeRighe(const QString &tabella, qint64 righe)
{
    return avvisoTutteLeRighe(tabella, righe) + QStringLiteral(". Continuare?");
}

QString esecuzioneFallita(const db::Error &e)
{
    // The record-in-use explanation, when there is one, goes on its own line before the server's
    // message.
    const QString inUso = context::recordInUso(e);
    return QStringLiteral("Esecuzione fallita:\n") + (inUso.isEmpty() ? QString() : inUso + QLatin1Char('\n'))
           + e.message();
}

QString righeInteressate(qint64 righe)
{
    // A count of rows, not a column value: grouped as every count the tools tell.
    return QStringLiteral("Righe interessate: ") + core::groupedText(core::integerText(righe));
}

qint64 eseguiBlocco(db::Transaction &tra, const QString &testo)
{
    IstruzioneSql blocco(tra, testo, db::ParamStyle::AsWritten);
    return eseguiBlocco(tra, blocco);
}

qint64 eseguiBlocco(db::Transaction &tra, IstruzioneSql &blocco)
{
    // Runs with no parameter values, so every parameter binds null; commitRetaining keeps `tra`
    // open for the next block.
    const qint64 righe = blocco.esegui();
    tra.commitRetaining();
    return righe;
}

QString titoloGruppo(GruppoWizard gruppo)
{
    switch (gruppo) {
    case GruppoWizard::Delete: return QStringLiteral("Delete");
    case GruppoWizard::Update: return QStringLiteral("Update");
    case GruppoWizard::Alter: return QStringLiteral("Alter");
    case GruppoWizard::Select: return QStringLiteral("Select");
    }
    return QString();
}

QStringList sceltePerGruppo(GruppoWizard gruppo)
{
    switch (gruppo) {
    case GruppoWizard::Delete:
        return {QStringLiteral("Cancella Tutte Le Righe"), QStringLiteral("Cancella Alcune Righe"),
                QStringLiteral("Cancella Fisicamente Una Tabella")};
    case GruppoWizard::Update:
        return {QStringLiteral("Aggiorna Tutte Le Righe"), QStringLiteral("Aggiorna Alcune Righe")};
    case GruppoWizard::Alter: return {QStringLiteral("Elimina Campo")};
    case GruppoWizard::Select:
        return {QStringLiteral("Visualizza Completamente"), QStringLiteral("Visualizza Alcune Righe")};
    }
    return {};
}

QString testoWizard(GruppoWizard gruppo, int scelta, const QString &t)
{
    // Template lines are separated by "\r", and `t` is put in as given, unquoted.
    const QString cr = QStringLiteral("\r");
    const QString where = cr + QStringLiteral("WHERE <Condizione>");
    const QString set = cr + QStringLiteral("SET <Campo1, ..., CampoN='Valore'>");
    switch (gruppo) {
    case GruppoWizard::Delete:
        // `scelta` indexes sceltePerGruppo's list: for Delete, 0 is every row, 1 adds the WHERE
        // placeholder and any other value drops the table. Example: Update, 1, "CLIENTI" gives
        // "UPDATE CLIENTI\rSET <...>\rWHERE <Condizione>".
        if (scelta == 0)
            return QStringLiteral("DELETE FROM ") + t;
        if (scelta == 1)
            return QStringLiteral("DELETE FROM ") + t + where;
        return QStringLiteral("DROP TABLE ") + t;
    case GruppoWizard::Update: return QStringLiteral("UPDATE ") + t + set + (scelta == 1 ? where : QString());
    case GruppoWizard::Alter: return QStringLiteral("ALTER TABLE ") + t + cr + QStringLiteral("DROP <NomeCampo>");
    case GruppoWizard::Select: return QStringLiteral("SELECT * FROM ") + t + (scelta == 1 ? where : QString());
    }
    return QString();
}

QString tipoColonnaCopia(const db::Column &c)
{
    // The column type used in TMP222: CHAR becomes VARCHAR of its length (at least 1), both float
    // types become DOUBLE PRECISION, any scaled integer becomes Numeric(18, 4) whatever its scale,
    // an unscaled BIGINT Numeric(18, 0), a boolean VARCHAR(5); an empty result leaves the column
    // out of both the CREATE and the INSERT.
    switch (c.typeCode) {
    case db::TypeVarchar:
    case db::TypeChar: return QStringLiteral(" VARCHAR(%1)").arg(c.length > 0 ? c.length : 1);
    case db::TypeFloat:
    case db::TypeDouble: return QStringLiteral(" DOUBLE PRECISION");
    case db::TypeDate: return QStringLiteral(" DATE");
    case db::TypeTime: return QStringLiteral(" TIME");
    case db::TypeTimestamp: return QStringLiteral(" TIMESTAMP");
    case db::TypeBlob: return QStringLiteral(" BLOB SUB_TYPE 1");
    case db::TypeSmallint:
    case db::TypeInteger:
    case db::TypeBigint:
        if (c.scale > 0)
            return QStringLiteral(" Numeric(18, 4)");
        if (c.typeCode == db::TypeSmallint)
            return QStringLiteral(" SMALLINT");
        if (c.typeCode == db::TypeInteger)
            return QStringLiteral(" INTEGER");
        return QStringLiteral(" Numeric(18, 0)");
    case db::TypeBoolean: return QStringLiteral(" VARCHAR(5)");
    default: return QString();
    }
}

namespace {

QString nomeColonna(const db::Column &c)
{
    // The alias wins over the name and is upper-cased, so "SELECT X AS totale" makes the column
    // TOTALE.
    return (c.alias.isEmpty() ? c.name : c.alias).toUpper();
}

} // namespace

QString creazioneCopia(const std::vector<db::Column> &colonne)
{
    QStringList definizioni;
    for (const db::Column &c : colonne) {
        const QString tipo = tipoColonnaCopia(c);
        if (!tipo.isEmpty())
            definizioni << db::quotedName(nomeColonna(c)) + tipo;
    }
    return QStringLiteral("Create Table ") + db::quotedName(kTabellaCopia) + QStringLiteral(" (")
           + definizioni.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString valoreCopia(const db::Column &c, const db::FieldValue &valore)
{
    // An empty text, as for a null, becomes the literal NULL.
    const QString testo = db::toText(valore);
    if (testo.isEmpty())
        return QStringLiteral("NULL");
    const auto tra = [](QString s) { return QLatin1Char('\'') + s + QLatin1Char('\''); };
    // Floats and scaled numbers are quoted with the comma turned into a dot: "12,50" becomes
    // '12.50'.
    if (c.typeCode == db::TypeFloat || c.typeCode == db::TypeDouble || c.scale > 0)
        return tra(QString(testo).replace(QLatin1Char(','), QLatin1Char('.')));
    const auto tempo = [](const QTime &t) {
        return t.toString(t.msec() ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
    };
    // Dates are written month first: 31 December 2024 becomes '12/31/2024'; times carry
    // milliseconds only when they are not zero.
    if (const auto *d = std::get_if<QDate>(&*valore))
        return tra(d->toString(QStringLiteral("MM/dd/yyyy")));
    if (const auto *t = std::get_if<QTime>(&*valore))
        return tra(tempo(*t));
    if (const auto *dt = std::get_if<QDateTime>(&*valore))
        return tra(dt->date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ') + tempo(dt->time()));
    // A quote inside a text is doubled, so the copy holds the value as it is.
    return context::quoted(testo);
}

EsitoCopia copiaInTmp222(db::Transaction &tra, const std::vector<db::Column> &colonne,
                         const std::function<bool(std::vector<db::FieldValue> &)> &prossima)
{
    EsitoCopia esito;
    try {
        // The check runs in a read-committed transaction on the same attachment, so it sees the
        // tables committed so far; TMP222 is dropped only when it exists.
        db::Transaction lettura = db::Transaction::onSameAttachment(tra, db::TransactionOptions::readCommitted());
        if (db::catalog::relationExists(lettura, kTabellaCopia)) {
            lettura.commit();
            db::changeCatalog(tra, QStringLiteral("DROP TABLE TMP222"));
        }
    } catch (const db::Error &e) {
        esito.fallito = PassoCopia::Drop;
        esito.messaggio = e.message();
        return esito;
    }
    std::vector<int> copiate;
    QStringList nomi;
    // `copiate` keeps the positions of columns that have a copy type, so `nomi` here and `valori`
    // below stay in step with the CREATE text.
    for (size_t i = 0; i < colonne.size(); ++i) {
        if (tipoColonnaCopia(colonne[i]).isEmpty())
            continue;
        copiate.push_back(int(i));
        nomi << db::quotedName(nomeColonna(colonne[i]));
    }
    try {
        db::changeCatalog(tra, creazioneCopia(colonne));
    } catch (const db::Error &e) {
        esito.fallito = PassoCopia::Create;
        esito.messaggio = e.message();
        return esito;
    }
    const QString testa =
        QStringLiteral("INSERT INTO TMP222 (") + nomi.join(QLatin1Char(',')) + QStringLiteral(") VALUES\n(");
    std::vector<db::FieldValue> riga;
    try {
        // Rows are inserted in their own read-committed transaction, committed once after the last
        // row; `esito.righe` counts the inserts run, and a value missing from a short row binds
        // NULL.
        db::Transaction righe = db::Transaction::onSameAttachment(tra, db::TransactionOptions::readCommitted());
        while (prossima(riga)) {
            QStringList valori;
            for (int i : copiate)
                valori << valoreCopia(colonne[size_t(i)], size_t(i) < riga.size() ? riga[size_t(i)] : db::FieldValue());
            db::executeSql(righe, testa + valori.join(QLatin1Char(',')) + QLatin1Char(')'));
            ++esito.righe;
        }
        righe.commit();
    } catch (const db::Error &e) {
        esito.fallito = PassoCopia::Insert;
        esito.messaggio = e.message();
    }
    return esito;
}

EsitoCopia copiaRisultatoInTmp222(db::Transaction &tra, const QString &sql, const ValoriParametri &parametri)
{
    EsitoCopia esito;
    try {
        // Named markers are parsed only when values are given; an error in preparing, opening or
        // reading the query is reported as the Insert step.
        db::Statement st(tra, sql, parametri.empty() ? db::ParamStyle::AsWritten : db::ParamStyle::Named);
        for (const auto &[nome, valore] : parametri)
            st.setParam(nome, valore);
        db::ResultSet rs = st.open();
        const std::vector<db::Column> colonne = rs.columns();
        esito = copiaInTmp222(tra, colonne, [&](std::vector<db::FieldValue> &riga) {
            if (!rs.next())
                return false;
            riga.resize(size_t(rs.columnCount()));
            for (int i = 0; i < rs.columnCount(); ++i)
                riga[size_t(i)] = rs.value(i);
            return true;
        });
    } catch (const db::Error &e) {
        esito.fallito = PassoCopia::Insert;
        esito.messaggio = e.message();
    }
    return esito;
}

} // namespace vardof::tabletools
