#pragma once

// The statements of an import run, prepared once at its start on the work
// context's transaction and run for each line that goes on its own: the
// lookup of the row by its keys, the update, the insert. Which of them a
// run has follows from the script (adding, updating, the keys) and from the
// table (one unique index on the keys lets the insert itself tell a row
// that is there). Values are bound by position, so that the per-line work
// does no name lookups. Failures throw db::Error with the server's text.

#include "import/ImportScript.h"
#include "import/PreparazioneRighe.h"

#include "db/Statement.h"

#include <memory>
#include <vector>

namespace vardof::db {
class Transaction;
}

namespace vardof::importcsv {

class IstruzioniImport
{
public:
    // Throws db::Error when the destination is not in the catalogue or a
    // statement is refused.
    IstruzioniImport(db::Transaction &tra, const TParametriScript &parametri, const QList<TCampo> &colonne,
                     const QList<TCampo> &chiavi);

    // The destination as the catalogue holds it: every statement names it
    // quoted.
    const QString &tabella() const { return m_tabella; }

    bool conInsert() const { return m_insert != nullptr; }
    bool conLookup() const { return m_lookup != nullptr; }
    bool conUpdate() const { return m_update != nullptr; }
    // Adding only, on the table's one unique index: the insert itself says
    // whether the row is there (a duplicate-key refusal).
    bool insertVerifica() const { return m_insertVerifica; }

    // Per column, where its value goes in the insert and in the update; -1
    // for a column the statement does not send (or no such statement).
    const std::vector<int> &parametriInsert() const { return m_insertParam; }
    const std::vector<int> &parametriUpdate() const { return m_updateParam; }

    // The row of the line's keys is there.
    bool trova(const RigaPronta &riga);
    // The rows the update touched.
    qint64 aggiorna(const RigaPronta &riga);
    void aggiungi(const RigaPronta &riga);

    // The bytes a line's values take in the input messages of the single
    // statements (db::inputBytes of each of their parameters).
    int byteRiga();

private:
    void preparaInsert(db::Transaction &tra, const QList<TCampo> &colonne);
    void preparaLookup(db::Transaction &tra, const QList<TCampo> &chiavi, const QStringList &condizioni);
    void preparaUpdate(db::Transaction &tra, const QList<TCampo> &colonne, const QList<TCampo> &chiavi,
                       const QStringList &condizioni);
    bool unicoIndiceSulleChiavi(db::Transaction &tra, const QList<TCampo> &chiavi) const;

    QString m_tabella;
    std::unique_ptr<db::Statement> m_insert, m_lookup, m_update;
    std::vector<int> m_insertParam, m_updateParam, m_updateChiavi, m_lookupChiavi;
    bool m_insertVerifica = false;
};

// Where each value goes in a prepared statement.
int indiceParametro(db::Statement &st, const QString &nome);
// The lines of a list with a separator line between each two, as the
// statements have always been written.
QStringList elencoConSeparatore(const QStringList &voci, const QString &separatore);

} // namespace vardof::importcsv
