#pragma once

// The rows of a table of stored maintenance work (STOAGGFDBFDB,
// STOAGGSINCRODBFAST) as the two list windows browse and edit them, on the
// work context's default transaction. Writes use the statements
// GeneraSQLAggiornamento builds for the table; the caller commits.
// Failures are thrown as db::Error.

#include "context/SqlBuilders.h"
#include "db/Transaction.h"
#include "db/ValueText.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace vardof::maintenance {

class ElencoLavori
{
public:
    ElencoLavori(db::Transaction &transazione, const QString &tabella, const QString &select);

    // Reads every row again; the current row becomes the one with `codice`
    // when it still exists, otherwise `riserva` (clamped).
    void ricarica(int codice, int riserva = 0);

    const QStringList &campi() const { return m_campi; }
    int numeroRighe() const { return int(m_righe.size()); }
    int corrente() const { return m_corrente; }
    void setCorrente(int riga);
    int codiceCorrente() const;
    QString testo(int riga, const QString &campo) const;
    db::FieldValue valore(int riga, const QString &campo) const;

    // Inserts (vecchioCodice < 0) or updates the row that had vecchioCodice.
    void memorizza(const QMap<QString, db::FieldValue> &valori, int vecchioCodice);
    void elimina(int codice);

    const context::UpdateStatements &istruzioni() const { return m_istruzioni; }

private:
    db::Transaction &m_transazione;
    QString m_tabella;
    QString m_select;
    QStringList m_campi;
    std::vector<std::vector<db::FieldValue>> m_righe;
    int m_corrente = -1;
    context::UpdateStatements m_istruzioni;
};

} // namespace vardof::maintenance
