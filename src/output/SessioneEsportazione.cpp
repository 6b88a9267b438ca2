/*
 * Shared run state of the exports: errors and interruptions are recorded in m_errore and told to
 * the feedback. The spreadsheet formats go through preparaFoglio, which counts the rows, asks
 * about the row limit, opens the cursor and makes the work folder, in that order; scriviRighe then
 * hands out the rows. inizia() resets the outcome of an earlier run.
 */
#include "output/SessioneEsportazione.h"

#include "db/Error.h"
#include "output/EsportazioneComune.h"
#include "platform/Formats.h"
#include "platform/HostPaths.h"
#include "platform/Process.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include <QFile>
#include <QFileInfo>

namespace vardof::output {

SessioneEsportazione::SessioneEsportazione(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback,
                                           bool conteggio)
    : m_risposta(risposta)
    , m_fb(feedback)
    , m_conteggio(conteggio)
{
}

// Always false, so a caller can write "return fallito(...)".
bool SessioneEsportazione::fallito(const QString &messaggio)
{
    m_errore = messaggio;
    m_fb.tell(platform::Error, messaggio);
    return false;
}

// A requested interruption is recorded as the run's error and told as a warning.
bool SessioneEsportazione::interrotto()
{
    if (!m_fb.interruptRequested())
        return false;
    m_errore = kMsgEsportazioneInterrotta;
    m_fb.tell(platform::Warning, kMsgEsportazioneInterrotta);
    return true;
}

// Example: righeFoglio 65536 with one header row (righeExtra 1) gives limite 65535. An uncounted
// answer (conteggio -1) always fits and returns -1 without asking. Above the limit, declining the
// question sets m_rinunciato.
std::optional<qint64> SessioneEsportazione::limiteRighe(qint64 conteggio, qint64 righeFoglio, const QString &formato,
                                                        int righeExtra)
{
    const qint64 limite = righeFoglio - righeExtra;
    if (conteggio <= limite)
        return -1;
    const QString testo =
        QStringLiteral(
            "Ci sono %1 record da esportare. Il formato %2 può gestire fino a %3 righe: continuare lo stesso?")
            .arg(platform::formatFloat(QStringLiteral("###,###,##0"), double(conteggio)), formato,
                 platform::formatFloat(QStringLiteral("###,##0"), double(righeFoglio)));
    if (!m_fb.confirm(testo, platform::Warning)) {
        m_rinunciato = true;
        return std::nullopt;
    }
    return limite;
}

void SessioneEsportazione::inizia()
{
    m_errore.clear();
    m_rinunciato = false;
    m_righe = 0;
}

std::optional<SessioneEsportazione::Foglio> SessioneEsportazione::preparaFoglio(CursoreRisposta &cur,
                                                                                const QString &file, qint64 righeFoglio,
                                                                                const QString &formato, int righeExtra)
{
    Foglio f;
    // The count and the question come before apri(), so a declined limit never opens the answer's
    // cursor.
    f.totale = cur.conta();
    const std::optional<qint64> limite = limiteRighe(f.totale, righeFoglio, formato, righeExtra);
    if (!limite)
        return std::nullopt;
    f.limite = *limite;
    try {
        cur.apri();
    } catch (const db::Error &e) {
        fallito(QStringLiteral("Operazione fallita:\r") + e.message());
        return std::nullopt;
    }
    QString errore;
    f.lavoro = cartellaLavoro(file, QStringLiteral(".vardof-export-"), &errore);
    if (!f.lavoro) {
        fallito(errore);
        return std::nullopt;
    }
    return f;
}

bool SessioneEsportazione::scriviRighe(CursoreRisposta &cur, qint64 totale, qint64 limite,
                                       const std::function<bool()> &scrivi)
{
    m_fb.report(0, totale);
    // m_righe counts the rows written since inizia(); a negative limit means no limit.
    while (limite < 0 || m_righe < limite) {
        try {
            if (!cur.prossima())
                break;
            if (!scrivi())
                return false;
        } catch (const db::Error &e) {
            return fallito(QStringLiteral("Operazione fallita:\r") + e.message());
        }
        ++m_righe;
        // The interruption is checked only on rows for which step() returns true.
        if (m_fb.step(m_righe, totale) && interrotto())
            return false;
    }
    return true;
}

} // namespace vardof::output
