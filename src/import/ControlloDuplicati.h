#pragma once

// The duplicate check's work table, TMP_DUPLICATI: one row per key
// combination of the data file (its columns typed as the destination's key
// columns) and INSERITO, which the import pass sets once the combination's
// first line went through. The duplicate pass fills it (registra), the
// import pass asks it (giaImportata) and marks it (marca). The table is
// made beside the run's transaction, everything else runs on it; failures
// throw db::Error with the server's text.

#include "import/ImportScript.h"

#include "db/Statement.h"
#include "db/ValueText.h"

#include <memory>
#include <vector>

namespace vardof::db {
class Transaction;
}

namespace vardof::importcsv {

class ControlloDuplicati
{
public:
    // `tabella`: the destination as the catalogue holds it.
    ControlloDuplicati(db::Transaction &tra, const QString &tabella, const QList<TCampo> &chiavi);

    // Drops an old TMP_DUPLICATI, if there, and commits (retaining).
    void elimina();
    // Creates it from the catalogue and commits the run's transaction,
    // which starts again seeing it.
    void crea();

    // The statements of the duplicate pass.
    void preparaRegistrazione();
    // Adds the combination; false when it was there already.
    bool registra(const std::vector<db::FieldValue> &chiavi);

    // The statement of the import pass that marks a combination.
    void preparaMarcatura();
    // A line of the combination went through already.
    bool giaImportata(const std::vector<db::FieldValue> &chiavi);
    void marca(const std::vector<db::FieldValue> &chiavi);

    // Frees the statements, so that the table can be dropped.
    void chiudi();

private:
    QStringList condizioni() const;

    db::Transaction &m_tra;
    const QString m_tabella;
    const QList<TCampo> m_chiavi;
    std::unique_ptr<db::Statement> m_lookup, m_insert, m_marca;
    std::vector<int> m_lookupChiavi, m_insertChiavi, m_marcaChiavi;
};

} // namespace vardof::importcsv
