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
#include "maintenance/TSincroDB.h"

#include <QString>
#include <QStringList>

#include <memory>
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
// row would have seen), read through a transaction of its own and never
// held: memory stays the same whatever the number of keys. One whole-number
// key is read in order beside the origin's ordered rows and the two streams
// merged. Any other key (text, several fields) is asked of the destination
// a block of origin keys at a time, one EXECUTE BLOCK telling which of them
// it holds: the server compares them by its own rules (trailing blanks,
// collations), which a merge in this program would have to repeat.
class ChiaviPresenti
{
public:
    void leggi(const TabelleSincro &tabelle, db::Transaction &chiavi);
    // Whether one whole-number key is merged row by row (manca); else the
    // keys are asked in blocks (cerca).
    bool inOrdine() const { return m_inOrdine; }
    // Whether the key of the cursor's current row is missing; the origin's
    // rows must come in ascending key order.
    bool manca(const db::ResultSet &riga, const std::vector<int> &posizioni);
    // Origin keys asked at most per block.
    int righePerRicerca() const { return m_righePerRicerca; }
    // `chiavi`: the key fields of `righe` rows one after the other; on
    // return `presenti[i]` tells whether the destination holds row i's key.
    void cerca(const std::vector<db::FieldValue> &chiavi, int righe, std::vector<char> &presenti);

private:
    bool avanza();
    static QString testoRicerca(const TabelleSincro &tabelle, int righe);
    static int righeRicerca(const TabelleSincro &tabelle);

    // The keys read in order: the cursor, its current key, its end.
    std::unique_ptr<db::Statement> m_cursore;
    db::ResultSet m_ordinate;
    bool m_inOrdine = false;
    bool m_finite = false;
    qint64 m_corrente = 0;
    // The keys asked in blocks: the statement, its rows, the key fields.
    std::unique_ptr<db::Statement> m_ricerca;
    int m_righePerRicerca = 0;
    int m_campi = 0;
};

class CopiaMancanti
{
public:
    // `chiaviInOrdine`: a transaction of its own on the destination for
    // reading its keys (ChiaviPresenti); without it every origin row is
    // counted on the destination, as with ConteggioPerRiga.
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
    bool manca(const db::ResultSet &riga);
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

    QStringList m_colonne;                      // the destination's columns, in their order
    std::unique_ptr<db::Statement> m_conteggio; // one count per origin row (ConteggioPerRiga)
    ChiaviPresenti m_presenti;                  // the destination's keys (Confronto)
    std::unique_ptr<db::Statement> m_inserimento;
    db::BlockWriter<Riga> m_blocchi;
    std::vector<int> m_posizioniChiave;  // per key field, its origin column
    std::vector<int> m_posizioniColonna; // per destination column, its origin column
    int m_colonnaAssente = -1;           // a destination column the origin lacks
    qint64 m_copiate = 0;
};

} // namespace vardof::maintenance
