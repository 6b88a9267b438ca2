/*
 * Builds SQL text for editable queries. The field-list overload writes an UPDATE or INSERT
 * statement into UpdateStatements as separate lines. The transaction overload first learns the
 * field names by preparing the source query, then hands them to the field-list overload. DataSQL
 * and quoted produce literals for statement text.
 */
#include "context/SqlBuilders.h"

#include "core/TypedInput.h"
#include "db/Catalog.h"
#include "db/Statement.h"

namespace vardof::context {

void GeneraSQLAggiornamento(const QStringList &fields, const QString &table, const QString &kind, UpdateStatements &set)
{
    // Any kind other than UPDATE or INSERT, after upper-casing, leaves `set` untouched; each
    // branch clears and rewrites only its own list, and cancella is never written.
    const QString k = kind.toUpper();
    if (k == QLatin1String("UPDATE")) {
        set.modifica.clear();
        set.modifica << QStringLiteral("UPDATE ") + db::quotedName(table) << QStringLiteral("SET");
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Each field is bound to a parameter of the same name, e.g. {A,B} give "A=:A," and
            // "B=:B"; the last line has no comma, so the caller's WHERE clause follows directly.
            QString line = fields[i] + QStringLiteral("=:") + fields[i];
            if (i + 1 < fields.size())
                line += QLatin1Char(',');
            set.modifica << line;
        }
    } else if (k == QLatin1String("INSERT")) {
        set.inserisci.clear();
        // Only the table goes through quotedName; field names are written as given. For {A,B} the
        // lines are the header, "(", "A,", "B", ")", "VALUES", "(", ":A,", ":B", ")".
        set.inserisci << QStringLiteral("INSERT INTO ") + db::quotedName(table) << QStringLiteral("(");
        for (qsizetype i = 0; i < fields.size(); ++i)
            set.inserisci << fields[i] + (i + 1 < fields.size() ? QStringLiteral(",") : QString());
        set.inserisci << QStringLiteral(")") << QStringLiteral("VALUES") << QStringLiteral("(");
        for (qsizetype i = 0; i < fields.size(); ++i)
            set.inserisci << QLatin1Char(':') + fields[i] + (i + 1 < fields.size() ? QStringLiteral(",") : QString());
        set.inserisci << QStringLiteral(")");
    }
}

void GeneraSQLAggiornamento(db::Transaction &transaction, const QString &sourceSql, const QString &table,
                            const QString &kind, UpdateStatements &set)
{
    // A fresh statement learns the field names without running the query.
    db::Statement probe(transaction, sourceSql);
    QStringList fields;
    for (const db::Column &c : probe.columns())
        fields << (c.alias.isEmpty() ? c.name : c.alias);
    probe.close();
    GeneraSQLAggiornamento(fields, table, kind, set);
}

QString DataSQL(const QDate &date)
{
    // Month first, two-digit month and day, four-digit year, between single quotes; an invalid
    // date gives an empty pair of quotes.
    return QLatin1Char('\'') + date.toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char('\'');
}

QString quoted(const QString &value)
{
    return core::quotedLiteral(value);
}

} // namespace vardof::context
