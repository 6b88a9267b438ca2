#pragma once

// The copy of one synchronisation's missing rows done by the destination's
// own engine: one EXECUTE BLOCK in the destination reads the origin as an
// external data source (FOR EXECUTE STATEMENT ... ON EXTERNAL), skips the
// keys the destination has and inserts the others. No row passes through
// this program, and nothing grows with the number of keys. The origin is
// read in key order a part at a time; between two parts the progress is
// told and the interruption request read.
//
// The engine reaches the origin when both databases are local files (the
// embedded engine opens both) or both live on the same server. When the
// first part fails (the origin out of the engine's reach, or its first row
// refused) nothing of it stays and esegui() answers false: the caller copies
// through the program, which names a refused row. A later part that fails
// is copied again here row by row, so that a refused row is named by the
// server's message exactly as the program's copy names it.

#include "db/Statement.h"
#include "db/Transaction.h"
#include "maintenance/TSincroDB.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vardof::maintenance {

class CopiaNelMotore
{
public:
    // The name under which the destination's engine opens the origin, when
    // it can: both local paths, or the same server for both.
    static std::optional<QString> fonteEsterna(const QString &origine, const QString &destinazione);

    // Origin rows read per part.
    static constexpr int kRighePerParte = 16384;

    CopiaNelMotore(db::Transaction &origine, db::Transaction &destinazione, const TabelleSincro &tabelle, QString fonte,
                   platform::RunFeedback *avanzamento);
    ~CopiaNelMotore();
    CopiaNelMotore(const CopiaNelMotore &) = delete;
    CopiaNelMotore &operator=(const CopiaNelMotore &) = delete;

    // False, with nothing written, when the engine could not copy the first
    // part. Throws ErroreSincro or SincroInterrotta like the program's copy.
    bool esegui();
    qint64 copiate() const { return m_copiate; }

private:
    bool colonneTrovate();
    QString dopo(const std::function<QString(int)> &marker) const;
    // Without `marker`, the first part; else the part after the last key.
    QString lettura(const std::function<QString(int)> &marker) const;
    QString blocco(bool seguito) const;
    void rifaiParte(std::vector<db::FieldValue> &ultima, qint64 &lette);

    db::Transaction &m_origine;
    db::Transaction &m_destinazione;
    const TabelleSincro &m_tabelle;
    QString m_fonte;
    platform::RunFeedback *m_avanzamento;
    QStringList m_colonne;        // the destination's columns, quoted
    QStringList m_colonneOrigine; // per destination column, the origin's, quoted
    std::vector<int> m_chiavi;    // per key field, its destination column
    qint64 m_copiate = 0;
};

} // namespace vardof::maintenance
