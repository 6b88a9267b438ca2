#include "import/ControlloDuplicati.h"

#include "import/IstruzioniImport.h"
#include "import/ScriptLoader.h"

#include "core/TypedInput.h"
#include "db/Catalog.h"
#include "db/ConflictRetry.h"
#include "db/Transaction.h"

namespace vardof::importcsv {

namespace {

const QString kTabella = QStringLiteral("TMP_DUPLICATI");

void assegna(db::Statement &st, const std::vector<int> &indici, const std::vector<db::FieldValue> &chiavi)
{
    for (size_t i = 0; i < chiavi.size(); ++i)
        st.setParam(indici[i], chiavi[i]);
}

} // namespace

ControlloDuplicati::ControlloDuplicati(db::Transaction &tra, const QString &tabella, const QList<TCampo> &chiavi)
    : m_tra(tra)
    , m_tabella(tabella)
    , m_chiavi(chiavi)
{
}

void ControlloDuplicati::elimina()
{
    if (db::catalog::relationExists(m_tra, kTabella)) {
        db::executeSql(m_tra, QStringLiteral("DROP TABLE TMP_DUPLICATI"));
        m_tra.commitRetaining();
    }
}

void ControlloDuplicati::crea()
{
    QStringList nomi, letterali;
    for (const TCampo &k : m_chiavi) {
        nomi << db::quotedName(k.nome);
        letterali << QStringLiteral("'%1'").arg(core::doubledQuotes(k.nome));
    }
    // Built on the server from the catalogue so that each key column gets
    // its table's own type. Scaled SMALLINT and INTEGER columns (NUMERIC
    // with few digits) keep their scale: as plain integers 12,50 and 12,60
    // would meet as the same key. TIPO is wide enough for the longest text,
    // "BLOB SUB_TYPE TEXT". Any other type gives no text and the creation
    // fails with the server's message. Each key column is named quoted, as
    // the catalogue holds it ("cod" and COD stay two columns).
    const QString blocco =
        QStringList{
            QStringLiteral("EXECUTE BLOCK AS"),
            QStringLiteral("DECLARE VARIABLE CAMPO VARCHAR(31);"),
            QStringLiteral("DECLARE VARIABLE TIPO VARCHAR(31);"),
            QStringLiteral("DECLARE VARIABLE DDLTABELLA VARCHAR(1028);"),
            QStringLiteral("BEGIN"),
            QStringLiteral("  DDLTABELLA = 'CREATE TABLE TMP_DUPLICATI(';"),
            QStringLiteral("  FOR SELECT TRIM(RF.RDB$FIELD_NAME),"),
            QStringLiteral("    CASE"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE IN (7, 8, 16) AND F.RDB$FIELD_SCALE < 0 THEN"),
            QStringLiteral("        'DECIMAL(' || IIF(COALESCE(F.RDB$FIELD_PRECISION, 0) > 0, F.RDB$FIELD_PRECISION, "
                           "18) || ',' || (-F.RDB$FIELD_SCALE) || ')'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 7 THEN 'SMALLINT'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 8 THEN 'INTEGER'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 10 THEN 'FLOAT'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 12 THEN 'DATE'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 13 THEN 'TIME'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 16 THEN 'BIGINT'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 27 THEN 'DOUBLE PRECISION'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 35 THEN 'TIMESTAMP'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 37 THEN 'VARCHAR(' || F.RDB$CHARACTER_LENGTH || ')'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 261 AND F.RDB$FIELD_SUB_TYPE = 0 THEN 'BLOB'"),
            QStringLiteral("      WHEN F.RDB$FIELD_TYPE = 261 AND F.RDB$FIELD_SUB_TYPE = 1 THEN 'BLOB SUB_TYPE TEXT'"),
            QStringLiteral("    END"),
            QStringLiteral("  FROM RDB$RELATION_FIELDS RF"),
            QStringLiteral("  JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
            QStringLiteral("  WHERE RF.RDB$RELATION_NAME = '%1'").arg(core::doubledQuotes(m_tabella)),
            QStringLiteral("    AND TRIM(RF.RDB$FIELD_NAME) IN (%1)").arg(letterali.join(u',')),
            QStringLiteral("  ORDER BY RF.RDB$FIELD_POSITION"),
            QStringLiteral("  INTO :CAMPO, :TIPO"),
            QStringLiteral(
                "  DO DDLTABELLA = DDLTABELLA || '\"' || REPLACE(CAMPO, '\"', '\"\"') || '\" ' || TIPO || ',';"),
            QStringLiteral("  DDLTABELLA = DDLTABELLA || 'INSERITO SMALLINT)';"),
            QStringLiteral("  EXECUTE STATEMENT DDLTABELLA;"),
            QStringLiteral("  EXECUTE STATEMENT 'CREATE INDEX TMP_DUPLICATI_IDX1 ON TMP_DUPLICATI (%1)';")
                .arg(core::doubledQuotes(nomi.join(u','))),
            QStringLiteral("END"),
        }
            .join(u'\n');
    // Made in a short transaction of its own, reading what is committed:
    // made in the run's snapshot, the table clashed with every table another
    // user made since the run began (an update conflict on the catalogue).
    // The run goes on in a snapshot begun now, which sees it; its commit
    // points stay where they were.
    db::changeCatalog(m_tra, blocco);
    m_tra.commit();
}

QStringList ControlloDuplicati::condizioni() const
{
    QStringList condizioni;
    for (const TCampo &k : m_chiavi)
        condizioni << QStringLiteral("(%1=:%2)").arg(db::quotedName(k.nome), nomeParametro(k));
    return elencoConSeparatore(condizioni, QStringLiteral("AND"));
}

void ControlloDuplicati::preparaRegistrazione()
{
    QStringList insert{QStringLiteral("INSERT INTO TMP_DUPLICATI (")};
    QStringList valori{QStringLiteral("VALUES(")};
    for (const TCampo &k : m_chiavi) {
        insert << db::quotedName(k.nome) + u',';
        valori << u':' + nomeParametro(k) + u',';
    }
    insert << QStringLiteral("INSERITO") << QStringLiteral(")") << valori << QStringLiteral("0") << QStringLiteral(")");
    m_lookup = std::make_unique<db::Statement>(
        m_tra,
        (QStringList{QStringLiteral("SELECT INSERITO"), QStringLiteral("FROM TMP_DUPLICATI"), QStringLiteral("WHERE")}
         + condizioni())
            .join(QLatin1Char('\n')));
    m_insert = std::make_unique<db::Statement>(m_tra, insert.join(QLatin1Char('\n')));
    m_lookupChiavi.clear();
    m_insertChiavi.clear();
    for (const TCampo &k : m_chiavi) {
        m_lookupChiavi.push_back(indiceParametro(*m_lookup, nomeParametro(k)));
        m_insertChiavi.push_back(indiceParametro(*m_insert, nomeParametro(k)));
    }
}

bool ControlloDuplicati::registra(const std::vector<db::FieldValue> &chiavi)
{
    assegna(*m_lookup, m_lookupChiavi, chiavi);
    db::ResultSet rs = m_lookup->open();
    if (rs.next()) {
        rs.close();
        return false;
    }
    rs.close();
    assegna(*m_insert, m_insertChiavi, chiavi);
    m_insert->execute();
    return true;
}

void ControlloDuplicati::preparaMarcatura()
{
    m_marca = std::make_unique<db::Statement>(m_tra, (QStringList{QStringLiteral("UPDATE TMP_DUPLICATI SET"),
                                                                  QStringLiteral("INSERITO=1"), QStringLiteral("WHERE")}
                                                      + condizioni())
                                                         .join(QLatin1Char('\n')));
    m_marcaChiavi.clear();
    for (const TCampo &k : m_chiavi)
        m_marcaChiavi.push_back(indiceParametro(*m_marca, nomeParametro(k)));
}

bool ControlloDuplicati::giaImportata(const std::vector<db::FieldValue> &chiavi)
{
    assegna(*m_lookup, m_lookupChiavi, chiavi);
    db::ResultSet rs = m_lookup->open();
    if (!rs.next())
        return false;
    const std::optional<qint64> inserito = rs.toInt64(0);
    return inserito && *inserito > 0;
}

void ControlloDuplicati::marca(const std::vector<db::FieldValue> &chiavi)
{
    assegna(*m_marca, m_marcaChiavi, chiavi);
    m_marca->execute();
}

void ControlloDuplicati::chiudi()
{
    m_lookup.reset();
    m_insert.reset();
    m_marca.reset();
}

} // namespace vardof::importcsv
