// The copy of the answer into a new table of its own database, filled by
// the server with one INSERT ... SELECT.
//
// The table is made, filled and dropped in short transactions of their
// own, reading what is committed: made inside the answer's snapshot, it
// clashed with the tables other users made meanwhile (an update conflict
// on the catalogue), and a table made after a snapshot began is one that
// snapshot cannot see. A catalogue change that clashes all the same is
// done again a few times.

#include "output/EsportaTabella.h"

#include "output/EsportazioneComune.h"

#include "core/Cp1252.h"
#include "core/NomeTabella.h"
#include "db/Catalog.h"
#include "db/ConflictRetry.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/HostPaths.h"

#include <algorithm>

namespace vardof::output {

namespace {

// The column type of an exported table: the answer's own, exact decimals
// kept exact.
QString tipoColonnaTabella(const db::Column &c)
{
    if (c.scale > 0)
        return QStringLiteral("NUMERIC(%1, %2)").arg(c.precision > 0 ? c.precision : 18).arg(c.scale);
    switch (c.typeCode) {
    case db::TypeSmallint: return QStringLiteral("SMALLINT");
    case db::TypeInteger: return QStringLiteral("INTEGER");
    case db::TypeBigint: return QStringLiteral("BIGINT");
    case db::TypeFloat: return QStringLiteral("FLOAT");
    case db::TypeDouble: return QStringLiteral("DOUBLE PRECISION");
    case db::TypeDate: return QStringLiteral("DATE");
    case db::TypeTime: return QStringLiteral("TIME");
    case db::TypeTimestamp: return QStringLiteral("TIMESTAMP");
    case db::TypeBoolean: return QStringLiteral("BOOLEAN");
    case db::TypeChar: return QStringLiteral("CHAR(%1)").arg(std::max(1, c.length));
    case db::TypeVarchar: return QStringLiteral("VARCHAR(%1)").arg(std::max(1, c.length));
    case db::TypeBlob: return QStringLiteral("BLOB SUB_TYPE %1").arg(c.subType);
    default: return QStringLiteral("VARCHAR(%1)").arg(std::max(1, c.length));
    }
}

db::Transaction breve(const db::Transaction &tra)
{
    return db::Transaction::onSameAttachment(tra, db::TransactionOptions::readCommitted());
}

// Through the answer's own transaction when that one holds the table (its
// statement read it).
void eliminaTabella(db::Transaction &tra, const QString &sqlNome)
{
    const QString sql = QStringLiteral("DROP TABLE ") + sqlNome;
    try {
        db::changeCatalog(tra, sql);
    } catch (const db::Error &) {
        db::TransactionGuard guard(tra);
        db::executeSql(tra, sql);
        guard.confirm();
    }
}

} // namespace

QString nomeTabellaCopia(const QString &nome)
{
    return nome.trimmed().toUpper();
}

DestinazioneTabella destinazioneTabella(db::Transaction &tra, const QString &nomeDato)
{
    const QString nome = nomeTabellaCopia(nomeDato);
    if (nome.isEmpty())
        return DestinazioneTabella::SenzaNome;
    tra.ensureStarted();
    // What is committed now: a table made after the answer's snapshot
    // began (an earlier export of the same session) is there all the same.
    db::Transaction lettura = breve(tra);
    if (!db::catalog::relationExists(lettura, nome))
        return DestinazioneTabella::Nuova;
    return nome.startsWith(QLatin1String("TMP")) ? DestinazioneTabella::TmpDaSostituire
                                                 : DestinazioneTabella::Esistente;
}

bool EsportaTabella::liberaDestinazione(db::Transaction &tra, const QString &nome)
{
    // A name the server would take only between quotes is refused before
    // anything is read: no tool could reach the table by it afterwards.
    if (!nome.isEmpty()) {
        if (const QString motivo = core::motivoNomeTabella(nome); !motivo.isEmpty()) {
            m_errore = motivo;
            m_fb.tell(platform::Warning, motivo);
            return false;
        }
    }
    try {
        const DestinazioneTabella destinazione = destinazioneTabella(tra, nome);
        if (destinazione == DestinazioneTabella::SenzaNome)
            return fallito(QStringLiteral("Operazione fallita:\rnome della tabella non indicato"));
        if (destinazione == DestinazioneTabella::Esistente) {
            m_errore = QStringLiteral("La tabella esiste già: impossibile procedere.\r\rAssegnare un altro nome (si "
                                      "consigliano nomi che iniziano con \"TMP\")");
            m_fb.tell(platform::Warning, m_errore);
            return false;
        }
        if (destinazione == DestinazioneTabella::TmpDaSostituire) {
            if (!m_fb.confirm(QStringLiteral("La tabella esiste già.\rEssendo che il nome inizia con \"TMP\", può "
                                             "essere sovrascritta: procedo con sovrascrittura?"))) {
                m_rinunciato = true;
                return false;
            }
            try {
                eliminaTabella(tra, db::quotedName(nome));
            } catch (const db::Error &e) {
                return fallito(QStringLiteral("Fallita eliminazione tabella:\r") + e.message());
            }
        }
    } catch (const db::Error &e) {
        return fallito(QStringLiteral("Operazione fallita:\r") + e.message());
    }
    return true;
}

bool EsportaTabella::esegui(const QString &nomeDato, const QString &dirLavoro)
{
    inizia();
    if (!m_risposta.transazione)
        return fallito(QStringLiteral("Operazione fallita:\rnessuna risposta da esportare"));
    db::Transaction &tra = *m_risposta.transazione;
    const QString nome = nomeTabellaCopia(nomeDato);
    const QString sqlNome = db::quotedName(nome);
    if (!liberaDestinazione(tra, nome))
        return false;

    CursoreRisposta cur(m_risposta);
    QString insert;
    bool creata = false;
    try {
        cur.apri();
        QStringList elenco;
        for (const db::Column &c : cur.colonne())
            elenco << db::quotedName(c.alias.isEmpty() ? c.name : c.alias) + QLatin1Char(' ') + tipoColonnaTabella(c);
        const QString crea = QStringLiteral("CREATE TABLE ") + sqlNome + QStringLiteral(" (")
                             + elenco.join(QStringLiteral(", ")) + QLatin1Char(')');
        db::changeCatalog(tra, crea);
        creata = true;
        db::Transaction riempimento = breve(tra);
        insert = QStringLiteral("INSERT INTO ") + sqlNome + QLatin1Char(' ') + m_risposta.sql.join(QLatin1Char('\n'));
        {
            db::Statement st(riempimento, insert, db::ParamStyle::AsWritten);
            legaParametri(st, m_risposta);
            st.execute();
            m_righe = st.rowsAffected();
        }
        // A stop asked for while the server filled the table (a signal to the
        // command) keeps nothing of it.
        if (interrotto()) {
            m_righe = 0;
            riempimento.rollback();
            eliminaTabella(tra, sqlNome);
            return false;
        }
        riempimento.commit();
    } catch (const db::Error &e) {
        try {
            // A table left empty by a failed fill would pass for the export.
            if (creata)
                eliminaTabella(tra, sqlNome);
        } catch (const db::Error &) {
        }
        if (creata) {
            platform::OutputFile::writeAll(platform::ensureTrailingSeparator(dirLavoro) + QStringLiteral("vardo.sql"),
                                           core::toCp1252(insert + QStringLiteral("\r\n")));
            return fallito(QStringLiteral("E' avvenuto un errore durante l'esportazione\r") + e.message());
        }
        return fallito(QStringLiteral("Operazione fallita:\r") + e.message());
    }
    return true;
}

} // namespace vardof::output
