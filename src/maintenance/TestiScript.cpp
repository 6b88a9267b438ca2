/*
 * Builds the SQL text of an update script's run as lists of lines, from the analysed script and
 * the names in NomiScript. origine gives the read of the origin table. ricerca, aggiornamento and
 * inserimento give the per-row lookup, update and insert with literal values, and ricalcolo gives
 * one recalculation. blocco puts the lookup and the update or insert of many rows into one execute
 * block: its inputs carry the row values and its outputs carry one result code per row. Key
 * conditions come from whereLines, which compares a NULL literal with IS NULL and any other
 * literal with "=".
 */
#include "maintenance/TestiScript.h"

#include "db/ExecuteBlock.h"
#include "maintenance/SqlText.h"

namespace vardof::maintenance {

namespace {

// Builds the AND-joined key conditions, one per field, and needs literals to have at least as many
// entries as campi. Example: campi {A,B} with literals {1, NULL} give "(A=1)", "AND", "(B IS
// NULL)".
QStringList whereLines(const QStringList &campi, const QStringList &literals)
{
    QStringList lines;
    for (int i = 0; i < campi.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral("AND");
        if (literals[i] == QLatin1String("NULL"))
            lines << QStringLiteral("(%1 IS NULL)").arg(campi[i]);
        else
            lines << QStringLiteral("(%1=%2)").arg(campi[i], literals[i]);
    }
    return lines;
}

} // namespace

// Both arguments are held by reference, so the script and the names must outlive the builder.
TestiScript::TestiScript(const ScriptAnalizzato &script, const NomiScript &nomi) : m_script(script), m_nomi(nomi) { }

QStringList TestiScript::origine() const
{
    QStringList lines{QStringLiteral("SELECT")};
    // colonne and espressioni are read in pairs by position, so espressioni needs at least as many
    // entries as colonne.
    for (int i = 0; i < m_nomi.colonne.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral(",");
        lines << QStringLiteral("%1 AS %2").arg(m_nomi.espressioni[i], m_nomi.colonne[i]);
    }
    lines << QStringLiteral("FROM ") + m_nomi.origine;
    if (m_nomi.filtriOrigine.isEmpty())
        return lines;
    lines << QStringLiteral("WHERE");
    int k = 0;
    // Filters are paired with filtriOrigine by position: the k-th FILTROTAB1 filter takes the k-th
    // field, and filters beyond the end of that list are dropped.
    for (const RigaScript *r : m_script.filtri(QStringLiteral("FILTROTAB1"))) {
        if (k >= m_nomi.filtriOrigine.size())
            break;
        const QString &campo = m_nomi.filtriOrigine[k];
        if (k > 0)
            lines << QStringLiteral("AND");
        ++k;
        // "I" keeps only rows equal to the constant. Any other value excludes the constant, and
        // the OR IS NULL keeps rows whose field is NULL, which "<>" alone would drop.
        if (r->InclEscl == QLatin1String("I")) {
            lines << QStringLiteral("(%1=%2)").arg(campo, sqlQuote(r->Costante));
        } else {
            lines << QStringLiteral("((%1<>%2)OR(").arg(campo, sqlQuote(r->Costante))
                  << QStringLiteral("%1 IS NULL))").arg(campo);
        }
    }
    return lines;
}

QStringList TestiScript::ricerca(const QString &tabella, const QStringList &campi, const QStringList &literals) const
{
    return QStringList{QStringLiteral("SELECT * FROM ") + tabella, QStringLiteral("WHERE")}
           + whereLines(campi, literals);
}

QStringList TestiScript::aggiornamento(const QString &tabella, const QStringList &nomi, const QStringList &valori,
                                       const QStringList &campi, const QStringList &literals) const
{
    QStringList lines{QStringLiteral("UPDATE %1 SET").arg(tabella)};
    for (int i = 0; i < nomi.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral(",");
        lines << nomi[i] + QLatin1Char('=') + valori[i];
    }
    // A NULL key is matched with IS NULL here too: "=NULL" would match no row
    // and the row found by the lookup would count as updated without being so.
    lines << QStringLiteral("WHERE");
    return lines + whereLines(campi, literals);
}

QStringList TestiScript::inserimento(const QString &tabella, const QStringList &nomi, const QStringList &valori) const
{
    // A named generated field is written first in both lists, with the generator's next value.
    // Example: campoGenerato ID, generator G, nomi {A,B}, valori {1,2} give "INSERT INTO T (",
    // "ID,", "A", ",", "B", ") VALUES(", "GEN_ID(G,1)", ",", "1", ",", "2", ")".
    const bool generated = !m_nomi.campoGenerato.isEmpty();
    QStringList lines{QStringLiteral("INSERT INTO %1 (").arg(tabella)};
    if (generated)
        lines << m_nomi.campoGenerato + QLatin1Char(',');
    for (int i = 0; i < nomi.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral(",");
        lines << nomi[i];
    }
    lines << QStringLiteral(") VALUES(");
    if (generated) {
        lines << QStringLiteral("GEN_ID(%1,1)").arg(m_nomi.generatore);
        // The comma after GEN_ID is written only when values follow it.
        if (!valori.isEmpty())
            lines << QStringLiteral(",");
    }
    for (int i = 0; i < valori.size(); ++i) {
        if (i > 0)
            lines << QStringLiteral(",");
        lines << valori[i];
    }
    lines << QStringLiteral(")");
    return lines;
}

QStringList TestiScript::ricalcolo(const QString &campo, const Ricalcolo &r) const
{
    // Formula and filter go into the statement as written, always against the destination table.
    return QStringList{QStringLiteral("UPDATE %1 SET").arg(m_nomi.destinazione),
                       QStringLiteral("%1=%2").arg(campo, r.Formula), QStringLiteral("WHERE %1").arg(r.Filtro)};
}

QString TestiScript::blocco(int righe, const std::vector<int> &lunghezze, const std::vector<int> &posizioniLocate) const
{
    const QString &tabella = m_nomi.destinazione;
    const QStringList &campi = m_nomi.locate;
    const QStringList &nomi = m_nomi.colonne;
    db::ExecuteBlock b;
    // Each row declares its own inputs, one per entry of lunghezze, and its own output, so rows
    // share no variables.
    for (int k = 0; k < righe; ++k) {
        QStringList param;
        for (int l : lunghezze)
            param << b.inputOfType(QStringLiteral("VARCHAR(%1) CHARACTER SET WIN1252").arg(l));
        const QString esito = b.output(QStringLiteral("INTEGER"));
        // A NULL literal asks IS NULL and a value asks "="; together that
        // is IS NOT DISTINCT FROM the input.
        QStringList dove;
        for (int j = 0; j < campi.size(); ++j) {
            if (j > 0)
                dove << QStringLiteral("AND");
            // posizioniLocate needs one entry per locating field, and each non-negative entry must
            // index one of this row's inputs.
            const int at = posizioniLocate[size_t(j)];
            dove << (at < 0 ? QStringLiteral("(%1 IS NULL)").arg(campi[j])
                            : QStringLiteral("(%1 IS NOT DISTINCT FROM %2)").arg(campi[j], param[at]));
        }
        QStringList corpo{QStringLiteral("IF (EXISTS(SELECT 1 FROM %1 WHERE").arg(tabella)};
        corpo << dove << QStringLiteral(")) THEN");
        if (m_script.aggiorna()) {
            // The first colonne.size() inputs are assigned to the columns in order, so lunghezze
            // must begin with one entry per column.
            corpo << QStringLiteral("BEGIN") << QStringLiteral("UPDATE %1 SET").arg(tabella);
            for (int i = 0; i < nomi.size(); ++i) {
                if (i > 0)
                    corpo << QStringLiteral(",");
                corpo << nomi[i] + QLatin1Char('=') + param[i];
            }
            corpo << QStringLiteral("WHERE") << dove << QStringLiteral(";")
                  << QStringLiteral("%1 = %2;").arg(esito).arg(kAggiornata) << QStringLiteral("END");
        } else {
            corpo << QStringLiteral("%1 = %2;").arg(esito).arg(kGiaPresente);
        }
        corpo << QStringLiteral("ELSE");
        // The insert reuses inserimento with the inputs as values, so a generated field gets its
        // GEN_ID here as well.
        if (m_script.aggiungi())
            corpo << QStringLiteral("BEGIN") << inserimento(tabella, nomi, param) << QStringLiteral(";")
                  << QStringLiteral("%1 = %2;").arg(esito).arg(kAggiunta) << QStringLiteral("END");
        else
            corpo << esito + QStringLiteral(" = 0;");
        // A row another transaction holds fails alone, inside the block,
        // once its wait is over: sent again by itself it would wait the
        // lock time-out a second time. Its result is the error's code,
        // negative.
        corpo.prepend(QStringLiteral("BEGIN"));
        // Only lock and conflict codes are caught per row; any other error is left uncaught by the
        // row's handler.
        corpo << QStringLiteral("WHEN GDSCODE lock_timeout, GDSCODE lock_conflict, GDSCODE update_conflict, "
                                "GDSCODE deadlock DO")
              << QStringLiteral("%1 = -GDSCODE;").arg(esito) << QStringLiteral("END");
        for (const QString &line : corpo)
            b.line(line);
    }
    // A single SUSPEND after the last row hands back all the outputs together, one per row.
    b.line(QStringLiteral("SUSPEND;"));
    return b.text();
}

} // namespace vardof::maintenance
