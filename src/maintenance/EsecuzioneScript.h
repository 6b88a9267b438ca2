#pragma once

// The writing part of an update script's run, once the script is checked
// and every origin row read: per row its lookup in the destination and its
// update or insert, in blocks where it can (db::BlockWriter), then the
// recalculations. Log lines, progress and interruption go through the
// feedback; the counters into the run's EsitoAggiornamento. A lost
// destination connection ends the run at its first failure.
//
// Blocks of rows. Through a server every statement is a network round trip,
// and a row costs two (the lookup and the write), each a new text the server
// must compile. A block carries the lookups and writes of many rows in one
// round trip, and is compiled once per run: its statements are the row's
// own, with each literal's text as an input that the server converts to the
// column's type as it converts the literal; it gives back per row what the
// counters need.
//
// A block fails whole: the server undoes it to its savepoint, and its rows
// then run again one by one, so the failing row, its lines in the log and
// every counter are those of a run that sent no blocks. A row another user
// holds makes the block wait the lock timeout and fail, and the row waits
// once more on its own: such a row costs two waits instead of one.
//
// Rows that cannot fill a block (a run shorter than a block, the last rows
// of a longer one) go one by one as they come, and so do those waiting when
// the run is interrupted. A block holds as many rows as the server takes in
// one input message, so a script with a very long value sends none. A run
// with destination filters sends no blocks: the filter compares the found
// row's value as the client shows it, which the server cannot write. When a
// failed block's rows all succeed on their own, the block failed for a
// reason of its own and the rest of the run sends no more blocks. A block
// undone by the server keeps the generator values it drew, as a failed
// insert does: the rows added after it carry later numbers.

#include "db/BlockWriter.h"
#include "db/Column.h"
#include "db/ResultSet.h"
#include "db/Transaction.h"
#include "db/ValueText.h"
#include "maintenance/TestiScript.h"
#include "platform/RunFeedback.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace vardof::maintenance {

struct EsitoAggiornamento;

class EsecuzioneScript
{
public:
    using Righe = std::vector<std::vector<db::FieldValue>>;

    // `colonne` and `righe`: the origin read, one value per assignment.
    EsecuzioneScript(db::Transaction &destinazione, const ScriptAnalizzato &script, const NomiScript &nomi,
                     const std::vector<db::Column> &colonne, const Righe &righe, platform::RunFeedback &feedback,
                     EsitoAggiornamento &esito);
    ~EsecuzioneScript();

    // Every row; `righePerBlocco` 1 sends each row's statements on their own.
    void scriviRighe(int righePerBlocco);
    // The recalculations, after rows that were neither interrupted nor cut
    // off by a lost connection.
    void ricalcoli();

private:
    struct Pronta
    {
        qint64 n = 0;
        QStringList valori; // the literals of the row, in assignment order
        QStringList chiavi; // the literals of the locating fields
    };

    Pronta prepara(qint64 n) const;
    void avanza(qint64 n);
    void apriBlocchi(int righePerBlocco);
    void bind(const Pronta &p, db::BlockInputs &ingressi) const;
    void scritte(const std::vector<Pronta> &righe, const std::vector<qint64> &codici);
    db::RowOutcome unaRiga(const Pronta &p);
    std::optional<db::RowOutcome> cerca(const Pronta &p, QStringList &scrittura);
    bool esclusaDaiFiltri(const db::ResultSet &trovata) const;
    db::RowOutcome scrivi(const Pronta &p, const QStringList &scrittura);
    void scritturaFallita(const Pronta &p, const QStringList &scrittura, const db::Error &e);
    void connessionePersa(const db::Error &e);

    db::Transaction &m_destinazione;
    const ScriptAnalizzato &m_script;
    const NomiScript &m_nomi;
    TestiScript m_testi;
    const std::vector<db::Column> &m_colonne;
    const Righe &m_righe;
    platform::RunFeedback &m_feedback;
    EsitoAggiornamento &m_esito;
    qint64 m_totale = 0;
    QStringList m_campiScritti;         // the locating fields as the script writes them
    std::vector<int> m_posizioniLocate; // per locating field, the assignment giving its value
    std::vector<const RigaScript *> m_filtriDestinazione;
    db::BlockWriter<Pronta> m_blocchi;
};

} // namespace vardof::maintenance
