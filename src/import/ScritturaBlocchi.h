#pragma once

// The import's lines sent to the server many at a time: lines in, blocks
// out. Lines wait here until a block is full; the block carries each line's
// statements exactly as the single statements would run them and gives
// back, per line, what the counters need. A block the server refuses is
// undone whole, and its lines are handed back one by one to the caller,
// which runs them with the single statements; so are the lines of a last
// block that is not full. How many lines a block takes (the server's limits
// on text and message size) is decided once, when it is made.

#include "import/IstruzioniImport.h"
#include "import/PreparazioneRighe.h"

#include "db/Statement.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vardof::importcsv {

class ScritturaBlocchi
{
public:
    // The blocks for the statements of a run; nullptr when its lines go
    // one by one (a table the block cannot describe, a line too long for
    // two of them in a block, or nothing the block would write).
    static std::unique_ptr<ScritturaBlocchi> crea(db::Transaction &tra, IstruzioniImport &istruzioni,
                                                  const QList<TCampo> &colonne, const QList<TCampo> &chiavi,
                                                  int righePerBlocco);

    // Takes the line (swapped with one whose storage it had); true when
    // the block is full and should be sent.
    bool accoda(RigaPronta &riga);

    // What a line's statements did in a block that went through: the rows
    // updated (> 0), -1 for a row added, 0 for neither (a row that is
    // there, when the insert itself is the lookup).
    using NelBlocco = std::function<void(const RigaPronta &, qint64 esito)>;
    // A line to run on its own; false stops the sending.
    using DaSola = std::function<bool(const RigaPronta &)>;
    // Sends the waiting lines: as one block when they fill one and the
    // server takes it (nelBlocco for each, in order), else each through
    // daSola. False when daSola stopped it.
    bool svuota(const NelBlocco &nelBlocco, const DaSola &daSola);

    // A line run on its own met a key that is there: the blocks handle
    // such keys from now on, as the file likely holds more.
    void conChiaviPresenti() { m_conGestore = true; }

    // Blocks the server took whole.
    qint64 blocchi() const { return m_blocchi; }

private:
    ScritturaBlocchi() = default;
    // The prepared block run once on the waiting lines: true with m_esiti
    // filled, false when the server refused it (`duplicato` tells whether a
    // key already there was the reason).
    bool esegui(db::Statement &blocco, bool conEsiti, bool &duplicato);

    std::unique_ptr<db::Statement> m_blocco;
    // Adding only with the insert as the lookup: m_blocco is the plain
    // inserts, m_bloccoGestore the same with the refusal of a key that is
    // there handled per line, used from the first such refusal on.
    std::unique_ptr<db::Statement> m_bloccoGestore;
    bool m_conGestore = false;
    bool m_conEsiti = true;
    // Per line of the block, in marker order: a key (true) or a column
    // (false) and its index.
    std::vector<std::pair<bool, int>> m_marcatoriRiga;
    std::vector<RigaPronta> m_inAttesa;
    size_t m_quante = 0;
    std::vector<qint64> m_esiti;
    qint64 m_blocchi = 0;
};

} // namespace vardof::importcsv
