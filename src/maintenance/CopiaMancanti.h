#pragma once

// The copy of one synchronisation's missing rows: the origin read in key
// order, and every row whose primary key the destination lacks inserted
// there with the destination's columns. Nothing is committed here: the
// synchronisation commits after the copy, or drops its transaction.
//
// Failures are thrown: ErroreSincro with the text shown to the user (an
// insert the destination refuses names its row through the server's
// message), SincroInterrotta when the feedback asked to stop.

#include "db/BlockWriter.h"
#include "db/Catalog.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "maintenance/SincroDB.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <unordered_set>
#include <vector>

namespace vardof::maintenance {

// The column of `columns` with this name: the same characters first, then
// the same name in any case (how the tool has always matched the two
// tables' columns). -1 when none.
template <class Columns, class NameOf>
int findColumn(const Columns &columns, const QString &name, NameOf nameOf)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (nameOf(columns[i]) == name)
            return int(i);
    for (size_t i = 0; i < columns.size(); ++i)
        if (nameOf(columns[i]).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The destination's keys, read once in the copy's snapshot (what a count
// per row would have seen) and kept in memory.
class ChiaviPresenti
{
public:
    void leggi(db::Transaction &destinazione, const TabelleSincro &tabelle);
    // Whether the key of the cursor's current row is missing; `chiave` is a
    // buffer the caller keeps from row to row.
    bool manca(const db::ResultSet &riga, const std::vector<int> &posizioni, QString &chiave) const;

private:
    // One whole-number key (the usual code or id) is kept as the number
    // itself: no text to build per key on either side.
    bool m_numerica = false;
    std::unordered_set<qint64> m_numeri;
    QSet<QString> m_testi;
};

class CopiaMancanti
{
public:
    CopiaMancanti(db::Transaction &origine, db::Transaction &destinazione, const TabelleSincro &tabelle,
                  TSincroDB::Metodo metodo, platform::RunFeedback *avanzamento);
    ~CopiaMancanti();
    CopiaMancanti(const CopiaMancanti &) = delete;
    CopiaMancanti &operator=(const CopiaMancanti &) = delete;

    // Copies the missing rows and returns how many.
    qint64 esegui();

private:
    using Riga = std::vector<db::FieldValue>;

    void preparaRicerca();
    void preparaInserimento();
    void apriBlocchi();
    QString testoBlocco(int righe) const;
    void posizioni(const db::ResultSet &righe);
    bool manca(const db::ResultSet &riga, QString &chiave);
    void riempi(const db::ResultSet &riga, Riga &valori) const;
    ErroreSincro colonnaAssente() const;
    db::RowOutcome inserisciUna(const Riga &valori);
    qint64 inParallelo(db::ResultSet &righe, qint64 totale);
    qint64 perRiga(db::ResultSet &righe, qint64 totale);

    db::Transaction &m_origine;
    db::Transaction &m_destinazione;
    const TabelleSincro &m_tabelle;
    TSincroDB::Metodo m_metodo;
    platform::RunFeedback *m_avanzamento;

    QStringList m_colonne; // the destination's columns, in their order
    std::unique_ptr<db::Statement> m_conteggio; // one count per origin row (ConteggioPerRiga)
    ChiaviPresenti m_presenti;                 // the keys read once (Confronto)
    std::unique_ptr<db::Statement> m_inserimento;
    db::BlockWriter<Riga> m_blocchi;
    std::vector<int> m_posizioniChiave;   // per key field, its origin column
    std::vector<int> m_posizioniColonna;  // per destination column, its origin column
    int m_colonnaAssente = -1;            // a destination column the origin lacks
    qint64 m_copiate = 0;
};

} // namespace vardof::maintenance
