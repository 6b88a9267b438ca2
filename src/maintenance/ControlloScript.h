#pragma once

// The check of a stored update script against its two databases: the
// tables exist, the script parses without problems, it names every key
// field of the destination (or a secondary locate whose fields it assigns),
// and every field, filter and generator it names exists where it should.
// When it passes, the names it found are resolved as the statements write
// them (NomiScript).
//
// Catalogue failures become the blocking message with the server's text.

#include "db/Transaction.h"
#include "maintenance/AnalizzatoreScript.h"
#include "maintenance/TestiScript.h"

#include <QString>

namespace vardof::maintenance {

struct ScriptFDB;

class ControlloScript
{
public:
    // `ignoraOrigine`: the origin's fields are not looked up (the
    // assignments may be SQL expressions of the origin).
    ControlloScript(db::Transaction &origine, db::Transaction &destinazione, bool ignoraOrigine);

    // -1 blocking, 0 correct, 1 not blocking; `messaggio` names the first problem.
    int esegui(const ScriptFDB &script, QString &messaggio);

    // The script as far as the check parsed it, and the names it resolved
    // (empty unless the check got that far).
    const ScriptAnalizzato &script() const { return m_script; }
    const NomiScript &nomi() const { return m_nomi; }

private:
    // The steps of the check, in order: each gives the blocking problem it
    // finds, or nothing.
    QString tabelleMancanti(const ScriptFDB &script);
    QString analisi(const ScriptFDB &script);
    QString incompleto(const ScriptFDB &script);
    QString campiMancanti(const ScriptFDB &script);
    QString generatoreMancante(const ScriptFDB &script);
    void risolviNomi(const ScriptFDB &script);

    db::Transaction &m_origine;
    db::Transaction &m_destinazione;
    bool m_ignoraOrigine;
    ScriptAnalizzato m_script;
    NomiScript m_nomi;
};

} // namespace vardof::maintenance
