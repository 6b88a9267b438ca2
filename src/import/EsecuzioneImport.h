#pragma once

// The inside of one import run (ImportRun::esegui, once the file and the
// user have been checked): the run's frame (its commit points, the deletion
// by reference value, the ways a run ends), the passes over the file (the
// duplicate check's, the import's) and what becomes of each line. The
// statements, the blocks, the duplicate check's
// work table and the preparation of the lines each live in a class of their
// own; this class decides, counts and reports.

#include "import/ControlloDuplicati.h"
#include "import/DataFileReader.h"
#include "import/ImportRun.h"
#include "import/IstruzioniImport.h"
#include "import/PreparazioneRighe.h"
#include "import/RigheScartate.h"
#include "import/ScritturaBlocchi.h"

#include <memory>
#include <optional>

namespace vardof::importcsv {

class EsecuzioneImport
{
public:
    EsecuzioneImport(ImportRun &run, platform::RunFeedback &feedback, FasiImport *fasi, const QString &file, bool salta,
                     const OpzioniImport &opzioni);

    EsitoImport esegui();

private:
    // What is said, and how far the run is.
    void log(const QString &testo);
    void logOra(const QString &testo);
    void avanza(qint64 letti, bool forza = false);

    // The statements, the blocks and the preparation of the lines, made
    // once before the first pass; throws db::Error.
    void prepara();
    bool eliminazione();

    // The duplicate pass: fills TMP_DUPLICATI with the file's keys; nullopt
    // when the import pass may follow, else how the run ended.
    std::optional<EsitoImport> passoDuplicati();
    std::optional<EsitoImport> rigaDuplicati(const RigaPronta &riga, qint64 &letti);
    std::optional<EsitoImport> duplicatiFalliti(const QString &messaggio);

    EsitoImport passoImport();
    EsitoImport riepilogo();
    // One line of the import pass, in the order of the file: the stop
    // request, the progress, then what becomes of it. The line may be kept
    // (swapped) by the blocks. nullopt when the run goes on.
    std::optional<EsitoImport> rigaImport(RigaPronta &riga, qint64 &letti);
    // The duplicate check of a line: `prosegui` false when the line is left
    // out (a duplicate, or a failed lookup).
    std::optional<EsitoImport> controlloDuplicata(const RigaPronta &riga, bool &prosegui);
    // What is done with a line that is not stored, after the lines waiting
    // for their block are sent: a line with characters no text holds
    // counts as failed (and may end the run); a line whose key does not
    // convert is skipped.
    std::optional<EsitoImport> rigaFallita(qint64 numero, QByteArrayView grezza, const QString &motivo);
    std::optional<EsitoImport> chiaveNonValida(qint64 numero, QByteArrayView grezza, const QString &motivo);
    // The rejects could not be written: the run ends, keeping nothing.
    std::optional<EsitoImport> scartiFalliti();
    // A confirmed stop: the lines waiting for their block are sent first,
    // so that the summary holds what a line-by-line run would show.
    std::optional<EsitoImport> fermata();

    // The lines waiting for a block: sent as one block, or one by one when
    // there are fewer than a block or the block fails.
    std::optional<EsitoImport> svuotaBlocco();
    void bloccoScritto(const std::vector<RigaPronta> &righe, const std::vector<qint64> &esiti);
    void esitoNelBlocco(const RigaPronta &riga, qint64 esito);
    // A line of a block run on its own: how it went, and why the run stops
    // (m_fermoBlocco) when it does.
    db::RowOutcome rigaDaSola(const RigaPronta &riga);
    // The line through the statements of one line: lookup, update, insert.
    std::optional<EsitoImport> scriviRiga(const RigaPronta &riga);
    std::optional<EsitoImport> aggiornaRiga(const RigaPronta &riga, bool &trovata);
    std::optional<EsitoImport> aggiungiRiga(const RigaPronta &riga);
    // A statement of the line failed: counted, reported, rejected.
    std::optional<EsitoImport> istruzioneFallita(const RigaPronta &riga, const QString &motivo, bool connessionePersa);
    // The messages of the columns a statement sends (parameter >= 0).
    void scriviMessaggi(const RigaPronta &riga, const std::vector<int> &parametri);

    // The ways a run ends.
    void interrompi();
    void pulizia();
    void rollbackSeAttiva();
    void scarta(qint64 numero, QByteArrayView grezza, const QString &motivo);
    // A failed line has just been counted: true when that is one too many.
    bool oltreIlLimite() const;
    EsitoImport fermaPerErrori();
    EsitoImport connessionePersa();
    // The rejects take their place; false (and the run failed) when they
    // cannot be written.
    bool chiudiScarti();
    // A write of the rejects failed during the pass: the run stops and
    // keeps nothing, as the user would not learn which lines were left out.
    EsitoImport scartiNonScritti();
    // A spreadsheet found damaged while its rows were read: what the run
    // did is undone.
    EsitoImport letturaFallita(const QString &motivo);

    ImportRun &r;
    platform::RunFeedback &m_sink;
    FasiImport m_nessunaFase;
    FasiImport &m_fasi;
    const QString m_file;
    const bool m_salta;
    const OpzioniImport m_opzioni;
    const TParametriScript &p;
    RigheScartate m_scarti;
    QString m_ultimaRiga;
    qint64 m_totali = 0;
    // The data file's encoding, found by the preliminary count.
    platform::TextEncoding m_codifica = platform::TextEncoding::Cp1252;

    std::unique_ptr<IstruzioniImport> m_istruzioni;
    // Lines sent to the server in blocks; none with the duplicate check.
    std::unique_ptr<ScritturaBlocchi> m_blocchi;
    std::optional<EsitoImport> m_fermoBlocco;
    std::unique_ptr<ControlloDuplicati> m_duplicati;
    std::unique_ptr<PreparazioneRighe> m_righe;
};

} // namespace vardof::importcsv
