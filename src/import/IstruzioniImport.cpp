/*
 * Builds, once per run, the prepared statements that write the lines into the destination table:
 * an insert, a lookup of the row by its keys, and an update. The script's adding and updating
 * flags, the keys and the table's unique indexes decide which of these exist. For each column the
 * constructor records the statement's positional parameter index, so that trova, aggiorna and
 * aggiungi only bind a RigaPronta's chiavi and valori by position and run. The constructor must
 * complete first. After it, both per-column parameter vectors hold one entry per column, whether
 * or not their statement was prepared.
 */
#include "import/IstruzioniImport.h"

#include "import/ScriptLoader.h"

#include "db/BlockWriter.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Transaction.h"

#include <algorithm>

namespace vardof::importcsv {

// The name is compared upper-cased against the statement's parameter names. QStringList::indexOf
// gives -1 when the name is absent, and callers treat -1 as nothing to bind.
int indiceParametro(db::Statement &st, const QString &nome)
{
    const QStringList nomi = st.paramNames();
    return int(nomi.indexOf(nome.toUpper()));
}

// For example, {"A=:P", "B=:Q"} with "AND" gives {"A=:P", "AND", "B=:Q"}. One entry gives just
// that entry, and an empty list stays empty; the pieces are later joined with newlines.
QStringList elencoConSeparatore(const QStringList &voci, const QString &separatore)
{
    QStringList righe;
    for (qsizetype i = 0; i < voci.size(); ++i) {
        if (i > 0)
            righe << separatore;
        righe << voci[i];
    }
    return righe;
}

IstruzioniImport::IstruzioniImport(db::Transaction &tra, const TParametriScript &p, const QList<TCampo> &colonne,
                                   const QList<TCampo> &chiavi)
{
    m_tabella = tabellaCatalogo(tra, p.tabellaDestinazione);
    // An empty catalogue name means the table was not found, so no statement is built.
    if (m_tabella.isEmpty())
        throw db::Error(QStringLiteral("Tabella di destinazione inesistente"));

    QStringList condizioni;
    // Each key becomes a name=:parameter test. Lookup and update share these conditions, so a key
    // binds under the same parameter name in both.
    for (const TCampo &k : chiavi)
        condizioni << QStringLiteral("%1=:%2").arg(db::quotedName(k.nome), nomeParametro(k));
    condizioni = elencoConSeparatore(condizioni, QStringLiteral("AND"));

    if (p.aggiungi)
        preparaInsert(tra, colonne);

    // A single key that is a generated column gets its value from GEN_ID only inside the insert.
    // The line has no value for it to look up, so no lookup is prepared.
    const bool soloGenerato = chiavi.size() == 1 && std::any_of(colonne.begin(), colonne.end(), [&](const TCampo &c) {
                                  return c.ruolo == RuoloGenerato && c.nome == chiavi.first().nome;
                              });
    // Adding only, on the table's one unique index: the insert itself says
    // whether the row is there (a duplicate-key refusal), which spares a
    // lookup per line and ends in the same rows and counters.
    m_insertVerifica = p.aggiungi && !p.aggiorna && p.aggiornaPersonalizzato.isEmpty() && !chiavi.isEmpty()
                       && !soloGenerato && unicoIndiceSulleChiavi(tra, chiavi);
    // With updating on, the update itself finds the rows (rows affected
    // > 0): a lookup first would double the statements per line.
    if (!chiavi.isEmpty() && !soloGenerato && !m_insertVerifica && !p.aggiorna)
        preparaLookup(tra, chiavi, condizioni);
    if (p.aggiorna)
        preparaUpdate(tra, colonne, chiavi, condizioni);
    // With no insert or update prepared, the vector is filled with -1 per column. Per-column
    // indexing in aggiorna, aggiungi, byteRiga and the callers then stays in range and sends
    // nothing.
    if (m_insertParam.empty())
        m_insertParam.assign(size_t(colonne.size()), -1);
    if (m_updateParam.empty())
        m_updateParam.assign(size_t(colonne.size()), -1);
}

bool IstruzioniImport::unicoIndiceSulleChiavi(db::Transaction &tra, const QList<TCampo> &chiavi) const
{
    const std::vector<QStringList> indici = db::catalog::relationUniqueIndexes(tra, m_tabella);
    // Zero or several unique indexes give false.
    if (indici.size() != 1)
        return false;
    QStringList a = indici.front(), b;
    for (const TCampo &k : chiavi)
        b << k.nome;
    // Sorting both lists makes the test ignore order. For example, an index on {B, A} matches keys
    // A, B.
    a.sort();
    b.sort();
    return a == b;
}

void IstruzioniImport::preparaInsert(db::Transaction &tra, const QList<TCampo> &colonne)
{
    QStringList nomi, valori;
    for (const TCampo &c : colonne) {
        nomi << db::quotedName(c.nome);
        // A generated column is filled by the statement itself from its generator, so it has no
        // parameter, and its index is -1 below.
        valori << (c.ruolo == RuoloGenerato ? QStringLiteral("GEN_ID(%1,1)").arg(db::quotedName(c.generatore))
                                            : QStringLiteral(":%1").arg(nomeParametro(c)));
    }
    QStringList sql{QStringLiteral("INSERT INTO %1 (").arg(db::quotedName(m_tabella))};
    sql << elencoConSeparatore(nomi, QStringLiteral(",")) << QStringLiteral(")") << QStringLiteral("VALUES(")
        << elencoConSeparatore(valori, QStringLiteral(",")) << QStringLiteral(")");
    m_insert = std::make_unique<db::Statement>(tra, sql.join(QLatin1Char('\n')));
    m_insert->prepare();
    m_insertParam.clear();
    for (const TCampo &c : colonne)
        m_insertParam.push_back(c.ruolo == RuoloGenerato ? -1 : indiceParametro(*m_insert, nomeParametro(c)));
}

void IstruzioniImport::preparaLookup(db::Transaction &tra, const QList<TCampo> &chiavi, const QStringList &condizioni)
{
    QStringList colonneChiave;
    for (const TCampo &k : chiavi)
        colonneChiave << db::quotedName(k.nome);
    QStringList sql{QStringLiteral("SELECT")};
    sql << elencoConSeparatore(colonneChiave, QStringLiteral(","))
        << QStringLiteral("FROM %1").arg(db::quotedName(m_tabella)) << QStringLiteral("WHERE") << condizioni;
    m_lookup = std::make_unique<db::Statement>(tra, sql.join(QLatin1Char('\n')));
    m_lookup->prepare();
    m_lookupChiavi.clear();
    for (const TCampo &k : chiavi)
        m_lookupChiavi.push_back(indiceParametro(*m_lookup, nomeParametro(k)));
}

void IstruzioniImport::preparaUpdate(db::Transaction &tra, const QList<TCampo> &colonne, const QList<TCampo> &chiavi,
                                     const QStringList &condizioni)
{
    QStringList assegna;
    for (const TCampo &c : colonne) {
        // Generated and excluded columns are assigned to themselves. The SET list keeps one entry
        // per column, and these columns get no parameter (-1).
        if (c.ruolo == RuoloGenerato || c.ruolo == RuoloEsclusoAggiornamento)
            assegna << QStringLiteral("%1=%1").arg(db::quotedName(c.nome));
        else
            assegna << QStringLiteral("%1=:%2").arg(db::quotedName(c.nome), nomeParametro(c));
    }
    QStringList sql{QStringLiteral("UPDATE %1 SET").arg(db::quotedName(m_tabella))};
    sql << elencoConSeparatore(assegna, QStringLiteral(",")) << QStringLiteral("WHERE") << condizioni;
    m_update = std::make_unique<db::Statement>(tra, sql.join(QLatin1Char('\n')));
    m_update->prepare();
    m_updateParam.clear();
    for (const TCampo &c : colonne) {
        const bool scritto = c.ruolo != RuoloGenerato && c.ruolo != RuoloEsclusoAggiornamento;
        m_updateParam.push_back(scritto ? indiceParametro(*m_update, nomeParametro(c)) : -1);
    }
    m_updateChiavi.clear();
    for (const TCampo &k : chiavi)
        m_updateChiavi.push_back(indiceParametro(*m_update, nomeParametro(k)));
}

bool IstruzioniImport::trova(const RigaPronta &riga)
{
    // The keys bind in the order given to the constructor, and the statement must have been
    // prepared (conLookup). The result is true as soon as one row comes back.
    for (size_t i = 0; i < riga.chiavi.size(); ++i)
        m_lookup->setParam(m_lookupChiavi[i], riga.chiavi[i]);
    db::ResultSet rs = m_lookup->open();
    return rs.next();
}

qint64 IstruzioniImport::aggiorna(const RigaPronta &riga)
{
    // riga.valori is indexed by column, so it must not hold more entries than the columns given to
    // the constructor.
    for (size_t i = 0; i < riga.valori.size(); ++i)
        if (m_updateParam[i] >= 0)
            m_update->setParam(m_updateParam[i], riga.valori[i]);
    for (size_t i = 0; i < riga.chiavi.size(); ++i)
        m_update->setParam(m_updateChiavi[i], riga.chiavi[i]);
    m_update->execute();
    // 0 means no row matched the keys, and the caller may then add the line.
    return m_update->rowsAffected();
}

void IstruzioniImport::aggiungi(const RigaPronta &riga)
{
    for (size_t i = 0; i < riga.valori.size(); ++i)
        if (m_insertParam[i] >= 0)
            m_insert->setParam(m_insertParam[i], riga.valori[i]);
    m_insert->execute();
}

// Only the insert and the update are measured; the lookup is not. Entries that are -1, or beyond
// the statement's parameter list, add nothing.
int IstruzioniImport::byteRiga()
{
    int byte = 0;
    const auto misura = [&](db::Statement *st, const std::vector<int> &indici) {
        if (!st)
            return;
        const std::vector<db::Column> &param = st->paramColumns();
        for (int i : indici)
            if (i >= 0 && size_t(i) < param.size())
                byte += db::inputBytes(param[size_t(i)].typeCode, param[size_t(i)].length);
    };
    misura(m_insert.get(), m_insertParam);
    misura(m_update.get(), m_updateParam);
    return byte;
}

} // namespace vardof::importcsv
