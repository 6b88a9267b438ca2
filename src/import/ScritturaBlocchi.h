#pragma once

// The import's lines sent to the server many at a time, through
// db::BlockWriter: lines in, blocks out. This class writes the block's text
// for the statements of a run (each line's statements exactly as the single
// statements would run them), says what a line costs a block, and binds a
// line's values where the block declares them. A block the server refuses
// is undone whole and its lines are handed back one by one (daSola), as are
// the lines of a last block that is not full.

#include "import/IstruzioniImport.h"
#include "import/PreparazioneRighe.h"

#include "db/BlockWriter.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vardof::importcsv {

class ScritturaBlocchi
{
public:
    // A block that went through: its lines and, per line, what its
    // statements did: the rows updated (> 0), -1 for a row added, 0 for
    // neither (a row that is there, when the insert itself is the lookup).
    using NelBlocco = std::function<void(const std::vector<RigaPronta> &, const std::vector<qint64> &esiti)>;
    // A line run on its own with the single statements.
    using DaSola = std::function<db::RowOutcome(const RigaPronta &)>;

    // The blocks for the statements of a run; nullptr when its lines go
    // one by one (a table the block cannot describe, a line too long for
    // two of them in a block, or nothing the block would write).
    static std::unique_ptr<ScritturaBlocchi> crea(db::Transaction &tra, IstruzioniImport &istruzioni,
                                                  const QList<TCampo> &colonne, const QList<TCampo> &chiavi,
                                                  int righePerBlocco, NelBlocco nelBlocco, DaSola daSola);

    // Takes the line (swapped with one whose storage it had); a full block
    // is sent. False when a line run on its own stopped the run.
    bool accoda(RigaPronta &riga) { return m_scrittura.add(std::move(riga)); }
    // Sends the waiting lines. False when a line run on its own stopped the
    // run.
    bool svuota() { return m_scrittura.flush(); }

    // A line run on its own met a key that is there: the blocks handle
    // such keys from now on, as the file likely holds more.
    void conChiaviPresenti() { m_scrittura.useSecond(); }

    int righePerBlocco() const { return m_scrittura.rowsPerBlock(); }

private:
    explicit ScritturaBlocchi(db::BlockWriter<RigaPronta>::Steps passi) : m_scrittura(std::move(passi)) { }

    db::BlockWriter<RigaPronta> m_scrittura;
};

} // namespace vardof::importcsv
