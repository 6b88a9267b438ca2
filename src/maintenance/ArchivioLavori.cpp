/*
 * Creates and reads the two tables of stored maintenance work, on one transaction that the caller
 * lends and keeps owning. The assicura methods ask the system catalogue whether the table is there
 * and run its CREATE TABLE lines only when it is not, so calling them on every start does nothing
 * after the first. leggiScript maps rows of STOAGGFDBFDB by column name through one shared helper,
 * while leggiSincroAbilitate reads by column position and so depends on the order of its SELECT
 * list. prossimoCodice gives the next free code from the current maximum.
 */
#include "maintenance/ArchivioLavori.h"

#include "db/Statement.h"
#include "maintenance/SqlText.h"

namespace vardof::maintenance {

QStringList ArchivioLavori::creaStoAggFdbFdb()
{
    return {QStringLiteral("CREATE TABLE STOAGGFDBFDB("),
            QStringLiteral("CODICE INTEGER NOT NULL,"),
            QStringLiteral("TITOLO VARCHAR(40),"),
            QStringLiteral("NOMETABELLAFDB1 VARCHAR(31),"),
            QStringLiteral("ARCHIVIOTABELLAFDB2 VARCHAR(128),"),
            QStringLiteral("NOMETABELLAFDB2 VARCHAR(31),"),
            QStringLiteral("NOTE BLOB,"),
            QStringLiteral("SCRIPT BLOB,"),
            QStringLiteral("CONSTRAINT STOAGGFDBFDB_PK PRIMARY KEY(CODICE))")};
}

QStringList ArchivioLavori::creaStoAggSincroDbFast()
{
    return {QStringLiteral("CREATE TABLE STOAGGSINCRODBFAST("),
            QStringLiteral("CODICE INTEGER NOT NULL,"),
            QStringLiteral("TITOLO VARCHAR(40),"),
            QStringLiteral("DBORIGINE VARCHAR(128),"),
            QStringLiteral("TABELLAORIGINE VARCHAR(31),"),
            QStringLiteral("DBDESTINAZIONE VARCHAR(128),"),
            QStringLiteral("TABELLADESTINAZIONE VARCHAR(31),"),
            QStringLiteral("NOTE BLOB SUB_TYPE TEXT,"),
            QStringLiteral("TIPOELABORAZIONE VARCHAR(50),"),
            QStringLiteral("ELABORAZIONEABILITATA INTEGER,"),
            QStringLiteral("CONSTRAINT STOAGGSINCRODBFAST_PK PRIMARY KEY(CODICE)"),
            QStringLiteral(")")};
}

ArchivioLavori::ArchivioLavori(db::Transaction &transazione) : m_transazione(transazione) { }

bool ArchivioLavori::esisteTabella(const QString &tabella)
{
    // Any row returned means the table exists; the name goes in as a quoted literal and is
    // compared as written.
    db::Statement s(m_transazione,
                    QStringLiteral("SELECT\n  RDB$RELATION_NAME\nFROM\n  RDB$RELATIONS\nWHERE\n  RDB$RELATION_NAME=")
                        + sqlQuote(tabella),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    return rs.next();
}

void ArchivioLavori::assicuraStoAggFdbFdb()
{
    if (esisteTabella(QStringLiteral("STOAGGFDBFDB")))
        return;
    db::executeSql(m_transazione, creaStoAggFdbFdb().join(QLatin1Char('\n')));
    // Commits the new table while the caller's transaction stays open for the work that follows.
    m_transazione.commitRetaining();
}

void ArchivioLavori::assicuraStoAggSincroDbFast()
{
    if (esisteTabella(QStringLiteral("STOAGGSINCRODBFAST")))
        return;
    db::executeSql(m_transazione, creaStoAggSincroDbFast().join(QLatin1Char('\n')));
    m_transazione.commitRetaining();
}

int ArchivioLavori::prossimoCodice(const QString &tabella)
{
    // The table name is pasted into the SQL unquoted, so callers pass one of the two table names
    // above.
    const db::FieldValue v =
        db::queryValue(m_transazione, QStringLiteral("SELECT\n  MAX(CODICE) AS VALORE\nFROM\n  ") + tabella);
    // An empty table gives a NULL maximum, which becomes 0 and so code 1; a table holding codes 3
    // and 7 gives 8.
    const qint64 max = v ? db::toInt64(*v).value_or(0) : 0;
    return int(max) + 1;
}

namespace {

// Columns are found by name, so the order of SELECT * does not matter; a missing or null CODICE
// gives 0, and the three table names lose surrounding blanks before the check compares them.
ScriptFDB scriptFrom(const db::ResultSet &rs)
{
    ScriptFDB s;
    s.codice = int(rs.toInt64(rs.indexOf(QStringLiteral("CODICE"))).value_or(0));
    s.titolo = rs.text(QStringLiteral("TITOLO"));
    s.tabellaOrigine = rs.text(QStringLiteral("NOMETABELLAFDB1")).trimmed();
    s.archivioDestinazione = rs.text(QStringLiteral("ARCHIVIOTABELLAFDB2")).trimmed();
    s.tabellaDestinazione = rs.text(QStringLiteral("NOMETABELLAFDB2")).trimmed();
    s.note = rs.text(QStringLiteral("NOTE"));
    s.script = rs.text(QStringLiteral("SCRIPT"));
    return s;
}

} // namespace

// Every stored script in code order; an empty table gives an empty list.
std::vector<ScriptFDB> ArchivioLavori::leggiScript()
{
    db::Statement s(m_transazione, QStringLiteral("SELECT * FROM STOAGGFDBFDB ORDER BY CODICE"),
                    db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    std::vector<ScriptFDB> out;
    while (rs.next())
        out.push_back(scriptFrom(rs));
    return out;
}

// No row with this code gives nullopt rather than an empty script.
std::optional<ScriptFDB> ArchivioLavori::leggiScript(int codice)
{
    db::Statement s(m_transazione, QStringLiteral("SELECT * FROM STOAGGFDBFDB WHERE CODICE=:CODICE"));
    s.setParam(QStringLiteral("CODICE"), db::Value(qint64(codice)));
    db::ResultSet rs = s.open();
    if (!rs.next())
        return std::nullopt;
    return scriptFrom(rs);
}

std::vector<SincroFDB> ArchivioLavori::leggiSincroAbilitate()
{
    // Only rows whose ELABORAZIONEABILITATA is exactly 1 are read; NULL or any other value leaves
    // a row out.
    const QStringList lines{QStringLiteral("SELECT"),
                            QStringLiteral("  CODICE,"),
                            QStringLiteral("  TITOLO,"),
                            QStringLiteral("  TIPOELABORAZIONE,"),
                            QStringLiteral("  DBORIGINE,"),
                            QStringLiteral("  TABELLAORIGINE,"),
                            QStringLiteral("  DBDESTINAZIONE,"),
                            QStringLiteral("  TABELLADESTINAZIONE"),
                            QStringLiteral("FROM"),
                            QStringLiteral("  STOAGGSINCRODBFAST"),
                            QStringLiteral("WHERE"),
                            QStringLiteral("  ELABORAZIONEABILITATA=1"),
                            QStringLiteral("ORDER BY"),
                            QStringLiteral("  CODICE")};
    db::Statement s(m_transazione, lines.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    std::vector<SincroFDB> out;
    while (rs.next()) {
        SincroFDB r;
        // Indexes 0 to 6 follow the SELECT list above, so adding or moving a column there means
        // renumbering these reads.
        r.codice = int(rs.toInt64(0).value_or(0));
        r.titolo = rs.text(1);
        r.tipoElaborazione = rs.text(2);
        r.dbOrigine = rs.text(3).trimmed();
        r.tabellaOrigine = rs.text(4).trimmed();
        r.dbDestinazione = rs.text(5).trimmed();
        r.tabellaDestinazione = rs.text(6).trimmed();
        out.push_back(r);
    }
    return out;
}

} // namespace vardof::maintenance
