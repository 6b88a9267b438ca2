#pragma once

// The merge into a template ("con unione"): the answer fills the data sheet
// of the user's template (the sheet named "Dati", else the first one) and
// the result is saved as the target, in the format its extension names
// (.xls or .xlsx). The template itself is never changed. LibreOffice does
// the filling, run headless with a macro of our own in a private profile
// (output/LibreOffice.h).
//
// The caller lends the answer and the run feedback. Failures are told
// through the feedback with the reason and kept in errore(); the target is
// then as it was. LibreOffice at work can be stopped through the
// feedback's interruption, as the export before it can.

#include "output/Risposta.h"
#include "platform/RunFeedback.h"

#include <QString>

namespace vardof::output {

class UnioneModello
{
public:
    UnioneModello(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback);

    // `dirProgramma` empty: LibreOffice where it is found.
    bool Unisci(const QString &modello, const QString &target, const QString &dirProgramma);

    // The reason told; after a stop, kMsgEsportazioneInterrotta (told as a
    // warning).
    const QString &errore() const { return m_errore; }

private:
    // The soffice to run, once the template, LibreOffice and the target
    // are checked; empty after telling why.
    QString verifica(const QString &modello, const QString &target, const QString &dirProgramma);
    // Makes our profile ready to run the macro; false after telling why.
    bool preparaProfilo(const QString &programma, const QString &profilo);
    // Runs the macro over the control file; false after telling why.
    bool eseguiMacro(const QString &programma, const QString &profilo, const QString &controllo, const QString &uscita);
    bool fallito(const QString &messaggio);
    // The user stopped LibreOffice: told as a warning, not a failure.
    bool fermata();
    // Asked while LibreOffice works: keeps the window alive, false to stop.
    bool continua();

    const RispostaDaEsportare &m_risposta;
    platform::RunFeedback &m_fb;
    QString m_errore;
};

// One merge: UnioneModello(risposta, feedback).Unisci(...).
bool UnisciConModello(const RispostaDaEsportare &risposta, platform::RunFeedback &feedback, const QString &modello,
                      const QString &target, const QString &dirProgramma);

} // namespace vardof::output
