/*
 * Holds one table's rows in memory as a caller-given select reads them, with a current-row index
 * that ricarica places again after each read. Columns are found by the select's alias when it has
 * one, otherwise by name. ricarica must run before memorizza or elimina, because it builds their
 * statements from those names.
 */
#include "maintenance/ElencoLavori.h"

#include "db/Catalog.h"
#include "db/Statement.h"

#include <algorithm>

namespace vardof::maintenance {

ElencoLavori::ElencoLavori(db::Transaction &transazione, const QString &tabella, const QString &select)
    : m_transazione(transazione)
    , m_tabella(tabella)
    , m_select(select)
{
}

void ElencoLavori::ricarica(int codice, int riserva)
{
    db::Statement s(m_transazione, m_select, db::ParamStyle::AsWritten);
    db::ResultSet rs = s.open();
    m_campi.clear();
    for (const db::Column &c : rs.columns())
        m_campi << (c.alias.isEmpty() ? c.name : c.alias);
    m_righe = rs.fetchAll();
    // The statements are built only on the first load; later reloads reuse them.
    if (m_istruzioni.modifica.isEmpty()) {
        context::GeneraSQLAggiornamento(m_campi, m_tabella, QStringLiteral("UPDATE"), m_istruzioni);
        // The update's WHERE uses OLD_CODICE, so a row's CODICE can itself change; memorizza binds
        // it from vecchioCodice.
        m_istruzioni.modifica << QStringLiteral("WHERE (CODICE=:OLD_CODICE)");
        context::GeneraSQLAggiornamento(m_campi, m_tabella, QStringLiteral("INSERT"), m_istruzioni);
        m_istruzioni.cancella = QStringList{QStringLiteral("DELETE FROM ") + db::quotedName(m_tabella),
                                            QStringLiteral("WHERE (CODICE=:CODICE)")};
    }
    m_corrente = -1;
    // With duplicate CODICE values, the last matching row wins.
    for (int i = 0; i < numeroRighe(); ++i)
        if (testo(i, QStringLiteral("CODICE")).toInt() == codice)
            m_corrente = i;
    // For example, riserva 7 with 5 rows clamps to row 4; an empty list keeps -1.
    if (m_corrente < 0 && numeroRighe() > 0)
        m_corrente = std::clamp(riserva, 0, numeroRighe() - 1);
}

void ElencoLavori::setCorrente(int riga)
{
    m_corrente = (riga >= 0 && riga < numeroRighe()) ? riga : -1;
}

int ElencoLavori::codiceCorrente() const
{
    return m_corrente < 0 ? -1 : testo(m_corrente, QStringLiteral("CODICE")).toInt();
}

db::FieldValue ElencoLavori::valore(int riga, const QString &campo) const
{
    // An unknown field or an out-of-range row yields a null value rather than failing.
    const int at = int(m_campi.indexOf(campo));
    if (riga < 0 || riga >= numeroRighe() || at < 0)
        return std::nullopt;
    return m_righe[size_t(riga)][size_t(at)];
}

QString ElencoLavori::testo(int riga, const QString &campo) const
{
    return db::toText(valore(riga, campo));
}

void ElencoLavori::memorizza(const QMap<QString, db::FieldValue> &valori, int vecchioCodice)
{
    db::Statement s(m_transazione,
                    (vecchioCodice < 0 ? m_istruzioni.inserisci : m_istruzioni.modifica).join(QLatin1Char('\n')));
    for (const QString &f : s.paramNames()) {
        // OLD_CODICE comes from the argument and every other parameter from valori, where a
        // missing name binds a default, null value.
        if (f == QLatin1String("OLD_CODICE"))
            s.setParam(f, db::Value(qint64(vecchioCodice)));
        else
            s.setParam(f, valori.value(f));
    }
    s.execute();
}

void ElencoLavori::elimina(int codice)
{
    db::Statement s(m_transazione, m_istruzioni.cancella.join(QLatin1Char('\n')));
    s.setParam(QStringLiteral("CODICE"), db::Value(qint64(codice)));
    s.execute();
}

} // namespace vardof::maintenance
