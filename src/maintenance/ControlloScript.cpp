/*
 * Checks a stored update script against its origin and destination databases in a fixed sequence
 * and, when it passes, resolves the names the statements will use. esegui runs five steps through
 * a list of member pointers and stops at the first one that returns a message. analisi fills
 * m_script, which the later steps and risolviNomi read, so the order of that list matters.
 * Catalogue lookups compare names exactly once trailing blanks are removed, and a db::Error from
 * any lookup becomes the blocking message. The result separates blocking problems, a script that
 * would do nothing, and success.
 */
#include "maintenance/ControlloScript.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "maintenance/AggiornamentoFDB.h"
#include "maintenance/SqlText.h"

namespace vardof::maintenance {

namespace {

// Names are compared exactly as the script writes them: the catalogue's
// name for what is written is those very characters only when it holds them.
// (Trailing blanks never counted: the catalogue pads its names with them.)
QString withoutTrailingBlanks(QString name)
{
    // Only spaces at the end go: "ZONE  " becomes "ZONE", while leading and inner blanks stay and
    // make the name differ.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

bool tableExists(db::Transaction &tra, const QString &table)
{
    const QString name = withoutTrailingBlanks(table);
    // An empty or all-blank name is rejected before any query is made.
    return !name.isEmpty() && db::catalog::relationName(tra, name) == name;
}

bool fieldExists(db::Transaction &tra, const QString &table, const QString &field)
{
    const QString name = withoutTrailingBlanks(field);
    // A field is found only when its table is, so a missing table makes every one of its fields
    // missing too.
    return tableExists(tra, table) && !name.isEmpty()
           && db::catalog::columnName(tra, withoutTrailingBlanks(table), name) == name;
}

// The primary-key fields of the relation with exactly this name ("zone"
// has its own key beside ZONE's).
QStringList primaryKey(db::Transaction &tra, const QString &relation)
{
    // Lists the key's columns in their position within the key; the catalogue returns them padded
    // with blanks, so each one is stripped below.
    db::Statement s(tra, QStringLiteral("SELECT S.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS C "
                                        "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                        "WHERE C.RDB$RELATION_NAME = CAST(:NAME AS VARCHAR(63)) "
                                        "AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                        "ORDER BY S.RDB$FIELD_POSITION"));
    s.setParam(QStringLiteral("NAME"), relation);
    db::ResultSet rs = s.open();
    QStringList out;
    while (rs.next())
        out << withoutTrailingBlanks(rs.text(0));
    return out;
}

bool destinationKey(db::Transaction &tra, const QString &table, const QString &field)
{
    const QString relation = withoutTrailingBlanks(table);
    // A table that the catalogue does not hold under exactly this name has no key, so every field
    // counts as not a key.
    if (relation.isEmpty() || db::catalog::relationName(tra, relation) != relation)
        return false;
    // Exactly as written: the completeness check compares the assignments'
    // names with the key fields character by character.
    return primaryKey(tra, relation).contains(field);
}

// A column name as a statement writes it: quoted as the catalogue holds it
// when the catalogue has exactly what was written (what the check accepts),
// otherwise the user's text as it stands.
QString sqlColumn(db::Transaction &tra, const QString &relation, const QString &written)
{
    // With an empty relation, which is what risolviNomi passes when the origin was not resolved,
    // the written text always goes through unchanged, so it may also be an SQL expression. Only
    // when the catalogue holds it exactly is the trimmed name quoted.
    const QString name = written.trimmed();
    if (!name.isEmpty() && !relation.isEmpty() && db::catalog::columnName(tra, relation, name) == name)
        return db::quotedName(name);
    return written;
}

QString notInDestination(const QString &field)
{
    return QStringLiteral("Il campo \"%1\" non è stato trovato nella tabella FDB Destinazione").arg(field);
}

QString notInOrigin(const QString &field)
{
    return QStringLiteral("Il campo \"%1\" non è stato trovato nella tabella FDB Origine").arg(field);
}

} // namespace

ControlloScript::ControlloScript(db::Transaction &origine, db::Transaction &destinazione, bool ignoraOrigine)
    : m_origine(origine)
    , m_destinazione(destinazione)
    , m_ignoraOrigine(ignoraOrigine)
{
}

int ControlloScript::esegui(const ScriptFDB &script, QString &messaggio)
{
    // Resets every result, so that script() and nomi() never show what an earlier run left behind.
    messaggio.clear();
    m_script = ScriptAnalizzato();
    m_nomi = NomiScript();
    try {
        using Passo = QString (ControlloScript::*)(const ScriptFDB &);
        // The order matters: analisi must fill m_script before the three steps that read it.
        for (const Passo passo :
             {&ControlloScript::tabelleMancanti, &ControlloScript::analisi, &ControlloScript::incompleto,
              &ControlloScript::campiMancanti, &ControlloScript::generatoreMancante}) {
            messaggio = (this->*passo)(script);
            if (!messaggio.isEmpty())
                return -1;
        }
        // Names are resolved only after all five steps pass, so a result of 1 still comes with
        // names.
        risolviNomi(script);
        // Neither directive is a warning (1), not a block: the script is valid but writes nothing.
        if (!m_script.aggiorna() && !m_script.aggiungi()) {
            messaggio = QStringLiteral("Nessuna condizione di AGGIORNA o AGGIUNGI - questo script non farà nulla");
            return 1;
        }
    } catch (const db::Error &e) {
        messaggio = e.message();
        return -1;
    }
    return 0;
}

QString ControlloScript::tabelleMancanti(const ScriptFDB &script)
{
    // A blank script is reported before the table names are looked at; each name must be given and
    // then exist exactly as written.
    if (script.script.trimmed().isEmpty())
        return QStringLiteral("Non è stato scritto uno script");
    if (script.tabellaOrigine.isEmpty())
        return QStringLiteral("Non è stata specificata nessuna tabella FDB Origine");
    if (script.tabellaDestinazione.isEmpty())
        return QStringLiteral("Non è stata specificata nessuna tabella FDB Destinazione");
    if (!tableExists(m_origine, script.tabellaOrigine))
        return QStringLiteral("La tabella FDB Origine specificata non esiste");
    if (!tableExists(m_destinazione, script.tabellaDestinazione))
        return QStringLiteral("La tabella FDB Destinazione specificata non esiste");
    return QString();
}

QString ControlloScript::analisi(const ScriptFDB &script)
{
    const QString &destinazione = script.tabellaDestinazione;
    // The key predicate lets the parser tell which assigned destination fields belong to the
    // primary key, which is what fills chiavi.
    AnalizzatoreScript analizzatore(
        [&](const QString &field) { return destinationKey(m_destinazione, destinazione, field); });
    m_script = analizzatore.analizza(script.script.split(QLatin1Char('\n')));
    // A script with no recognised line reports that first; otherwise only the first problem, in
    // line order, is returned.
    if (m_script.righe.empty())
        return QStringLiteral("Script invalido: non è stata riconosciuta nessuna indicazione");
    if (!analizzatore.problemi().isEmpty())
        return analizzatore.problemi().first();
    return QString();
}

// Every key field of the destination assigned, or every field of the
// secondary locate.
QString ControlloScript::incompleto(const ScriptFDB &script)
{
    const ScriptAnalizzato &s = m_script;
    // With a secondary locate the primary key is never checked; each locate field needs a nonzero
    // Trovato, which the parse sets.
    if (s.locateSecondario) {
        for (const CampoLocate &c : s.locate)
            if (c.Trovato == 0)
                return QStringLiteral("Script incompleto: non tutti i campi del LocateSecondario "
                                      "sono presenti nell'elenco delle assegnazioni");
        return QString();
    }
    if (s.chiavi.empty())
        return QStringLiteral("Script incompleto: non è stato coinvolto nessun campo chiave nelle assegnazioni o in "
                              "alternativa non risulta implementato un locate secondario");
    const QStringList keys = primaryKey(m_destinazione, withoutTrailingBlanks(script.tabellaDestinazione));
    const auto assigned = s.assegnazioni();
    // Needs as many key assignments as the key has fields and every key field among the assigned
    // names. Key (A,B) with A and B assigned passes; with only A, 1 against 2 fails.
    bool complete = int(keys.size()) == int(s.chiavi.size());
    for (const QString &k : keys) {
        bool any = false;
        for (const RigaScript *a : assigned)
            any = any || a->Nome == k;
        complete = complete && any;
    }
    if (!complete)
        return QStringLiteral(
            "Script incompleto: è necessario coinvolgere tutti i campi chiave della Tabella FDB Destinazione");
    return QString();
}

QString ControlloScript::campiMancanti(const ScriptFDB &script)
{
    const QString &origine = script.tabellaOrigine;
    const QString &destinazione = script.tabellaDestinazione;
    for (const RigaScript &r : m_script.righe) {
        if (r.Tipo == QLatin1Char('A')) {
            // A quoted empty constant still gets here, since an empty Valore with an empty
            // Costante fails whatever haCostante says.
            if (r.Valore.isEmpty() && r.Costante.isEmpty())
                return QStringLiteral("Il campo %1 non è stato associato a nessun campo o costante").arg(r.Nome);
            // The destination field is always looked up, even when the origin is ignored.
            if (!fieldExists(m_destinazione, destinazione, r.Nome))
                return notInDestination(r.Nome);
            // Constants need no origin field; Valore is trimmed for the lookup but shown in the
            // message as written.
            if (!r.haCostante && !m_ignoraOrigine && !fieldExists(m_origine, origine, r.Valore.trimmed()))
                return notInOrigin(r.Valore);
        } else if (r.Tipo == QLatin1Char('F') && r.Nome == QLatin1String("FILTROTAB2")) {
            if (!fieldExists(m_destinazione, destinazione, r.Valore))
                return notInDestination(r.Valore);
        } else if (r.Tipo == QLatin1Char('F') && !m_ignoraOrigine) {
            if (!fieldExists(m_origine, origine, r.Valore))
                return notInOrigin(r.Valore);
        }
    }
    // Recalculated fields belong to the destination but are looked up only when ignoraOrigine is
    // false.
    if (!m_ignoraOrigine)
        for (const Ricalcolo &r : m_script.ricalcoli)
            if (!fieldExists(m_destinazione, destinazione, r.NomeCampo))
                return notInDestination(r.NomeCampo);
    return QString();
}

QString ControlloScript::generatoreMancante(const ScriptFDB &script)
{
    const ScriptAnalizzato &s = m_script;
    // A script without a generator line has nothing to check here.
    if (s.campoGenerato.isEmpty())
        return QString();
    if (!fieldExists(m_destinazione, script.tabellaDestinazione, s.campoGenerato))
        return notInDestination(s.campoGenerato);
    // The generator name must appear in the destination's list exactly as written.
    if (!db::catalog::generators(m_destinazione).contains(s.generatore))
        return QStringLiteral("Il generatore \"%1\" non è stato trovato nella tabella FDB Destinazione")
            .arg(s.generatore);
    return QString();
}

void ControlloScript::risolviNomi(const ScriptFDB &script)
{
    db::Transaction &dt = m_destinazione;
    const QString origine = withoutTrailingBlanks(script.tabellaOrigine);
    const QString destinazione = withoutTrailingBlanks(script.tabellaDestinazione);
    const bool origineEsiste = db::catalog::relationName(m_origine, origine) == origine;
    NomiScript n;
    // When the origin is not held under exactly its name, both it and all its columns are written
    // as the user typed them.
    n.origine = origineEsiste ? db::quotedName(origine) : script.tabellaOrigine;
    n.destinazione = db::quotedName(destinazione);
    const QString relOrigine = origineEsiste ? origine : QString();
    for (const RigaScript *a : m_script.assegnazioni()) {
        n.colonne << sqlColumn(dt, destinazione, a->Nome);
        // Both kinds of value are put in parentheses: a constant as a quoted literal, an origin
        // expression so that it keeps its precedence. "PREZZO*2", which is no column, becomes
        // "(PREZZO*2)".
        n.espressioni << (a->haCostante ? QStringLiteral("(%1)").arg(sqlQuote(a->Costante))
                                        : QStringLiteral("(%1)").arg(sqlColumn(m_origine, relOrigine, a->Valore)));
    }
    // Only origin filters get names here; destination filters are not resolved.
    for (const RigaScript *r : m_script.filtri(QStringLiteral("FILTROTAB1")))
        n.filtriOrigine << sqlColumn(m_origine, relOrigine, r->Valore);
    // The secondary locate's fields when there is one, otherwise the assigned key fields.
    for (const QString &campo : m_script.campiDiRicerca())
        n.locate << sqlColumn(dt, destinazione, campo);
    if (!m_script.campoGenerato.isEmpty()) {
        n.campoGenerato = sqlColumn(dt, destinazione, m_script.campoGenerato);
        n.generatore = db::catalog::generators(dt).contains(m_script.generatore) ? db::quotedName(m_script.generatore)
                                                                                 : m_script.generatore;
    }
    for (const Ricalcolo &r : m_script.ricalcoli)
        n.ricalcoli << sqlColumn(dt, destinazione, r.NomeCampo);
    // Set only at the end, so an error partway through leaves the empty names that esegui set.
    m_nomi = n;
}

} // namespace vardof::maintenance
