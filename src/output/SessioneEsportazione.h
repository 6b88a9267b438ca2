#pragma once

// What every export of an answer shares while it runs: the answer and the
// run feedback it reports to, the outcome (the error told, a question the
// user declined, the rows written, characters CP1252 has no byte for) and
// the steps of a run: the row limit of a sheet, counting and opening the
// answer with a work folder beside the target, the rows handed one at a
// time with the progress and the user's interruption between them. Each
// format is a run of its own built on it (EsportaTesto, EsportaXlsx,
// EsportaLibreOffice, EsportaTabella); Esportatore gives them to callers.

#include "output/Esportazione.h"
#include "platform/OutputFile.h"

#include <functional>
#include <memory>
#include <optional>

namespace vardof::output {

class SessioneEsportazione
{
public:
    // `conteggio`: the answer's rows counted first (see Esportatore::setConteggio).
    SessioneEsportazione(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback, bool conteggio);

    const QString &errore() const { return m_errore; }
    bool rinunciato() const { return m_rinunciato; }
    qint64 righeScritte() const { return m_righe; }
    bool caratteriNonRappresentabili() const { return m_nonRappresentabili; }

protected:
    // A spreadsheet export once its answer is counted and open.
    struct Foglio
    {
        qint64 totale = -1; // the answer's rows, -1 when not counted
        qint64 limite = -1; // the data rows to write, -1 all
        std::unique_ptr<platform::WorkFolder> lavoro;
    };

    void inizia();
    // Tells `messaggio` as the run's error; false, for returning at once.
    bool fallito(const QString &messaggio);
    bool interrotto();
    // Counts the answer against a sheet of `righeFoglio` rows, opens it and
    // makes a work folder beside `file`; nothing after telling why, or when
    // the user declined the row limit.
    std::optional<Foglio> preparaFoglio(CursoreRisposta &cur, const QString &file, qint64 righeFoglio,
                                        const QString &formato, int righeExtra);
    // The answer's rows up to `limite` (negative: all), each handed to
    // `scrivi`, with the progress and the user's interruption between rows.
    // A row the server cannot give or whose values it cannot read fails
    // the export with its reason; `scrivi` says false after fallito().
    bool scriviRighe(CursoreRisposta &cur, qint64 totale, qint64 limite, const std::function<bool()> &scrivi);
    // The row limit of a spreadsheet format: asks when the answer has more
    // rows; the data rows to write (-1 no limit), nullopt when declined.
    std::optional<qint64> limiteRighe(qint64 conteggio, qint64 righeFoglio, const QString &formato, int righeExtra);

    const RispostaDaEsportare &m_risposta;
    platform::RunFeedback &m_fb;
    const bool m_conteggio;
    QString m_errore;
    bool m_rinunciato = false;
    bool m_nonRappresentabili = false;
    qint64 m_righe = 0;
};

} // namespace vardof::output
