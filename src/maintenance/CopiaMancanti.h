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

// The destination's keys as the copy's snapshot has them (what a count per
// row would have seen). One whole-number key is read in order beside the
// origin's ordered rows, through a transaction of its own, and never held:
// memory stays the same whatever the number of keys. Other keys are read
// once and kept in memory.
class ChiaviPresenti
{
public:
    // `ordinate`: a snapshot transaction of its own on the destination,
    // used for a whole-number key (else the keys are kept); may be null.
    void leggi(db::Transaction &destinazione, const TabelleSincro &tabelle, db::Transaction *ordinate = nullptr);
    // Whether the key of the cursor's current row is missing; `chiave` is a
    // buffer the caller keeps from row to row. With the keys read in order,
    // the origin's rows must come in ascending key order.
    bool manca(const db::ResultSet &riga, const std::vector<int> &posizioni, QString &chiave);

private:
    bool avanza();

    // One whole-number key (the usual code or id) is kept as the number
    // itself: no text to build per key on either side.
    bool m_numerica = false;
    std::unordered_set<qint64> m_numeri;
    QSet<QString> m_testi;
    // The keys read in order: the cursor, its current key, its end.
    std::unique_ptr<db::Statement> m_cursore;
    db::ResultSet m_ordinate;
    bool m_inOrdine = false;
    bool m_finite = false;
    qint64 m_corrente = 0;
};

class CopiaMancanti
{
public:
    // `chiaviInOrdine`: a transaction of its own on the destination for
    // reading its keys in order (ChiaviPresenti); may be null.
    CopiaMancanti(db::Transaction &origine, db::Transaction &destinazione, const TabelleSincro &tabelle,
                  TSincroDB::Metodo metodo, platform::RunFeedback *avanzamento,
                  db::Transaction *chiaviInOrdine = nullptr);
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
    db::Transaction *m_chiaviInOrdine;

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
