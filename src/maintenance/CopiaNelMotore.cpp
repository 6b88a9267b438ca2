/*
 * Has the destination's engine copy the origin's missing rows, reading the origin part by part.
 * fonteEsterna tells whether the engine can reach the origin at all. esegui first runs
 * colonneTrovate, which fills the quoted column lists and key positions that the text builders
 * lettura, dopo and blocco all rely on, so it must come first. Then one EXECUTE BLOCK runs per
 * part, each fed the last key the previous part returned. A later part that fails is redone by
 * rifaiParte with plain statements, which also moves that last key forward so the loop resumes
 * after it.
 */
#include "maintenance/CopiaNelMotore.h"

#include "core/TypedInput.h"
#include "db/Attachment.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "maintenance/CopiaMancanti.h"

#include <functional>

namespace vardof::maintenance {

namespace {

// The server part of a name ("host:" or "host/port:"), empty for a local
// path or one the engine cannot tell (\\server\path).
QString serverOf(const QString &name)
{
    // indexOf gives -1 when there is no colon, so left(0) is empty; "srv/3050:/db/a.fdb" gives
    // "srv/3050:", colon included.
    return name.left(name.indexOf(QLatin1Char(':')) + 1);
}

} // namespace

std::optional<QString> CopiaNelMotore::fonteEsterna(const QString &origine, const QString &destinazione)
{
    const bool localOrigin = db::Attachment::isLocalName(origine);
    const bool localDestination = db::Attachment::isLocalName(destinazione);
    // Only two local names are passed on as a path; the engine then opens the origin file itself.
    if (localOrigin && localDestination) {
        // The engine takes "/" on every system; a stored name may have "\".
        QString path = origine;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return path;
    }
    // One local and one remote name, or a name starting with two slashes or backslashes, cannot be
    // reached by the engine.
    if (localOrigin || localDestination || origine.startsWith(QLatin1String("\\\\"))
        || origine.startsWith(QLatin1String("//")) || destinazione.startsWith(QLatin1String("\\\\"))
        || destinazione.startsWith(QLatin1String("//")))
        return std::nullopt;
    const QString server = serverOf(origine);
    // The servers are compared without case, so "DB1:/x.fdb" and "db1:/y.fdb" share a server; an
    // origin with no server part is refused here.
    if (server.isEmpty() || server.compare(serverOf(destinazione), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The server opens the origin as a file of its own.
    return origine.mid(server.size());
}

CopiaNelMotore::CopiaNelMotore(db::Transaction &origine, db::Transaction &destinazione, const TabelleSincro &tabelle,
                               QString fonte, platform::RunFeedback *avanzamento)
    : m_origine(origine)
    , m_destinazione(destinazione)
    , m_tabelle(tabelle)
    , m_fonte(std::move(fonte))
    , m_avanzamento(avanzamento)
{
}

CopiaNelMotore::~CopiaNelMotore() = default;

// Every destination column has its origin column (else the program's copy
// tells which one lacks) and every key field its destination column.
bool CopiaNelMotore::colonneTrovate()
{
    const auto nameOf = [](const db::TableColumn &c) { return c.name; };
    // Both lists are rebuilt on each call and stay parallel: entry i of each belongs to
    // destination column i.
    m_colonne.clear();
    m_colonneOrigine.clear();
    for (const db::TableColumn &c : m_tabelle.colonneDestinazione) {
        const int at = findColumn(m_tabelle.colonneOrigine, c.name, nameOf);
        if (at < 0)
            return false;
        m_colonne << db::quotedName(c.name);
        m_colonneOrigine << db::quotedName(m_tabelle.colonneOrigine[size_t(at)].name);
    }
    m_chiavi.clear();
    for (const QString &k : m_tabelle.chiavi) {
        const int at = findColumn(m_tabelle.colonneDestinazione, k, nameOf);
        if (at < 0)
            return false;
        // m_chiavi holds destination column indexes, which also index m_colonneOrigine and the
        // origin SELECT's columns, since both follow the destination's order.
        m_chiavi.push_back(at);
    }
    // A destination with no columns also answers false, so no statement is built without columns.
    return !m_colonne.isEmpty();
}

// The origin rows after the last key of the part before, in key order:
// `marker(i)` writes the marker of key field i where it appears.
QString CopiaNelMotore::dopo(const std::function<QString(int)> &marker) const
{
    const auto key = [this](int i) { return m_colonneOrigine[m_chiavi[size_t(i)]]; };
    const int n = int(m_chiavi.size());
    // With one key field the bound is simply "K > marker".
    if (n == 1)
        return key(0) + QStringLiteral(" > ") + marker(0);
    // For fields A, B this builds "(A > a) OR (A = a AND B > b)", the rows strictly after the key
    // (a, b) in ORDER BY order.
    QStringList alternatives;
    for (int i = 0; i < n; ++i) {
        QStringList terms;
        for (int j = 0; j < i; ++j)
            terms << key(j) + QStringLiteral(" = ") + marker(j);
        terms << key(i) + QStringLiteral(" > ") + marker(i);
        alternatives << QStringLiteral("(") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(")");
    }
    // The first field's bound lets the key's index start where the part does.
    return key(0) + QStringLiteral(" >= ") + marker(0) + QStringLiteral(" AND (")
           + alternatives.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

QString CopiaNelMotore::lettura(const std::function<QString(int)> &marker) const
{
    QStringList order;
    for (int k : m_chiavi)
        order << m_colonneOrigine[k];
    // The SELECT lists the origin's columns in destination column order, so result column i feeds
    // destination column i. ROWS caps each part at kRighePerParte rows.
    return QStringLiteral("SELECT ") + m_colonneOrigine.join(QLatin1Char(',')) + QStringLiteral(" FROM ")
           + db::quotedName(m_tabelle.origine) + (marker ? QStringLiteral(" WHERE ") + dopo(marker) : QString())
           + QStringLiteral(" ORDER BY ") + order.join(QLatin1Char(',')) + QStringLiteral(" ROWS ")
           + QString::number(kRighePerParte);
}

// One part: the origin's rows read by the destination's engine, each whose
// key the destination lacks inserted; back come the rows read, the rows
// copied and the last key read.
QString CopiaNelMotore::blocco(bool seguito) const
{
    const QString table = db::quotedName(m_tabelle.destinazione);
    // Variables and parameters take the destination column's own type, so the origin's values are
    // converted as the insert would convert them.
    const auto typeOf = [&table](const QString &column) {
        return QStringLiteral("TYPE OF COLUMN %1.%2").arg(table, column);
    };
    QStringList inputs, outputs{QStringLiteral("LETTE INTEGER"), QStringLiteral("COPIATE INTEGER")}, params, keyTest,
        lastKey;
    for (size_t i = 0; i < m_chiavi.size(); ++i) {
        const QString column = m_colonne[m_chiavi[i]];
        inputs << QStringLiteral("K%1 %2 = ?").arg(QString::number(i), typeOf(column));
        outputs << QStringLiteral("U%1 %2").arg(QString::number(i), typeOf(column));
        // The inner statement's named parameters A0, A1… take the block's inputs K0, K1…, which
        // are the previous part's last key.
        params << QStringLiteral("A%1 := :K%1").arg(i);
        // Each fetched row's key is tested against the destination through the V variables of the
        // key columns.
        keyTest << QStringLiteral("%1 = :V%2").arg(column, QString::number(m_chiavi[i]));
        // After the loop the V variables still hold the last row fetched, so U0… return the part's
        // last key.
        lastKey << QStringLiteral("  U%1 = :V%2;").arg(i).arg(m_chiavi[i]);
    }
    QStringList declare, into, values;
    for (int i = 0; i < m_colonne.size(); ++i) {
        declare << QStringLiteral("DECLARE V%1 %2;").arg(QString::number(i), typeOf(m_colonne[i]));
        into << QStringLiteral(":V%1").arg(i);
    }
    const std::function<QString(int)> named = [](int i) { return QStringLiteral(":A%1").arg(i); };
    QStringList lines{QStringLiteral("EXECUTE BLOCK")};
    if (seguito)
        lines << QStringLiteral("(") + inputs.join(QStringLiteral(", ")) + QStringLiteral(")");
    // The block ends with a single SUSPEND, so each run yields exactly one row: LETTE, COPIATE,
    // then the key fields.
    lines << QStringLiteral("RETURNS (") + outputs.join(QStringLiteral(", ")) + QStringLiteral(")")
          << QStringLiteral("AS") << declare << QStringLiteral("BEGIN") << QStringLiteral("  LETTE = 0;")
          << QStringLiteral("  COPIATE = 0;")
          << QStringLiteral("  FOR EXECUTE STATEMENT (%1)%2")
                 .arg(core::quotedLiteral(lettura(seguito ? named : nullptr)),
                      seguito ? QStringLiteral(" (") + params.join(QStringLiteral(", ")) + QStringLiteral(")")
                              : QString())
          << QStringLiteral("    ON EXTERNAL %1").arg(core::quotedLiteral(m_fonte))
          << QStringLiteral("    INTO ") + into.join(QStringLiteral(", ")) + QStringLiteral(" DO")
          << QStringLiteral("  BEGIN") << QStringLiteral("    LETTE = LETTE + 1;")
          << QStringLiteral("    IF (NOT EXISTS (SELECT 1 FROM %1 WHERE %2)) THEN")
                 .arg(table, keyTest.join(QStringLiteral(" AND ")))
          << QStringLiteral("    BEGIN")
          << QStringLiteral("      INSERT INTO %1 (%2) VALUES (%3);")
                 .arg(table, m_colonne.join(QLatin1Char(',')), into.join(QLatin1Char(',')))
          << QStringLiteral("      COPIATE = COPIATE + 1;") << QStringLiteral("    END") << QStringLiteral("  END")
          << lastKey << QStringLiteral("  SUSPEND;") << QStringLiteral("END");
    return lines.join(QLatin1Char('\n'));
}

bool CopiaNelMotore::esegui()
{
    m_copiate = 0;
    if (!colonneTrovate())
        return false;
    platform::RunFeedback *bar = m_avanzamento;
    qint64 lette = 0;
    try {
        // The origin's row count only scales the progress; when it is missing it counts as 0.
        const db::FieldValue totalValue = db::queryValue(
            m_origine, QStringLiteral("SELECT\n  COUNT(*) AS TOT\nFROM\n  ") + db::quotedName(m_tabelle.origine));
        const qint64 totale = totalValue ? db::toInt64(*totalValue).value_or(0) : 0;
        // Both statements are prepared before any part runs; a failure here reaches the outer
        // catch and becomes ErroreSincro.
        db::Statement primo(m_destinazione, blocco(false), db::ParamStyle::AsWritten);
        db::Statement seguito(m_destinazione, blocco(true), db::ParamStyle::AsWritten);
        // Holds the last key read; it is bound as the next part's K inputs.
        std::vector<db::FieldValue> ultima(m_chiavi.size());
        if (bar) {
            bar->progress(0);
            bar->restartThrottle();
        }
        // The interruption request is read only here, between parts, never while a part runs.
        for (bool first = true;; first = false) {
            if (bar && bar->interruptRequested())
                throw SincroInterrotta();
            qint64 parte = 0;
            try {
                // Only later parts bind ultima; the first part reads from the origin's first key.
                db::Statement &s = first ? primo : seguito;
                for (size_t i = 0; !first && i < ultima.size(); ++i)
                    s.setParam(int(i), ultima[i]);
                db::ResultSet rs = s.open();
                if (rs.next()) {
                    parte = rs.toInt64(0).value_or(0);
                    m_copiate += rs.toInt64(1).value_or(0);
                    // A part that read no rows leaves ultima as it was, since its U outputs are
                    // not a key.
                    for (size_t i = 0; parte > 0 && i < ultima.size(); ++i)
                        ultima[i] = rs.value(int(2 + i));
                }
            } catch (const db::Error &) {
                // The statement's own work is undone by the server.
                if (first)
                    return false;
                // parte is still 0 here, because the exception came before it was set; rifaiParte
                // counts the rows it reads into it and moves ultima past them.
                rifaiParte(ultima, parte);
            }
            lette += parte;
            if (bar)
                bar->step(lette, totale);
            // A part shorter than the cap is the last one. With exactly 16384 origin rows, a
            // second part runs, reads 0 and stops the loop.
            if (parte < kRighePerParte)
                break;
        }
        if (bar)
            bar->progress(platform::percentOf(lette, totale));
    } catch (const db::Error &e) {
        throw ErroreSincro(e.message());
    }
    return true;
}

// A part the engine could not copy, copied again through this program one
// row at a time: the row the destination refuses is named by the server's
// message, as the program's own copy names it.
void CopiaNelMotore::rifaiParte(std::vector<db::FieldValue> &ultima, qint64 &lette)
{
    // rifaiParte reads the same rows as the failed part: the same lettura text, with "?" markers
    // bound from ultima.
    QStringList keyTest, markers;
    for (int k : m_chiavi)
        keyTest << m_colonne[k] + QStringLiteral(" = ?");
    db::Statement conta(m_destinazione,
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                            .arg(db::quotedName(m_tabelle.destinazione), keyTest.join(QStringLiteral(" AND "))),
                        db::ParamStyle::AsWritten);
    for (const QString &c : m_colonne) {
        Q_UNUSED(c)
        markers << QStringLiteral("?");
    }
    db::Statement inserisci(m_destinazione,
                            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(db::quotedName(m_tabelle.destinazione), m_colonne.join(QLatin1Char(',')),
                                     markers.join(QLatin1Char(','))),
                            db::ParamStyle::AsWritten);
    // The same rows as the part: "?" markers bound in the order they appear.
    std::vector<int> order;
    const QString text = lettura([&order](int i) {
        order.push_back(i);
        return QStringLiteral("?");
    });
    // Errors here or in conta are not caught locally: they propagate to esegui's outer catch and
    // become ErroreSincro.
    db::Statement righe(m_origine, text, db::ParamStyle::AsWritten);
    for (size_t i = 0; i < order.size(); ++i)
        righe.setParam(int(i), ultima[size_t(order[i])]);
    db::ResultSet rs = righe.open();
    while (rs.next()) {
        ++lette;
        for (size_t i = 0; i < m_chiavi.size(); ++i) {
            // The key fields sit at their destination column index in the origin row; storing them
            // in ultima lets the next part start after this row.
            ultima[i] = rs.value(m_chiavi[i]);
            conta.setParam(int(i), ultima[i]);
        }
        db::ResultSet c = conta.open();
        // A key the destination already holds is skipped, like the block's NOT EXISTS test.
        if (c.next() && c.toInt64(0).value_or(0) > 0)
            continue;
        for (int i = 0; i < m_colonne.size(); ++i)
            inserisci.setParam(i, rs.value(i));
        try {
            inserisci.execute();
        } catch (const db::Error &e) {
            // The refused row's server message is passed on after a fixed first line.
            throw ErroreSincro(QStringLiteral("INSERT SQL non riuscito\n") + e.message());
        }
        ++m_copiate;
    }
}

} // namespace vardof::maintenance
