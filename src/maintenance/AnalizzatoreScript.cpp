/*
 * Turns the lines of an update script into a ScriptAnalizzato. Each line is classified by keyword
 * in a fixed priority order and becomes a directive, filter, recalculation, secondary-locate list,
 * generator or assignment. Texts too long for their slot are cut, and the cut is recorded in
 * m_problemi. Once all lines are read, each locate field is marked found when some assignment
 * names it. ScriptAnalizzato's accessors then select rows by their type letter: 'D' directives,
 * 'A' assignments, 'F' filters. analizzaScript runs a one-off parser with a predicate that tells
 * which names are destination key fields.
 */
#include "maintenance/AnalizzatoreScript.h"

namespace vardof::maintenance {

namespace {

// Spaces and tabs are removed anywhere in the text: "COD CLI" becomes "CODCLI".
QString withoutBlanks(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    return text;
}

// The text between the first single quote and the next one; `closed` false
// when the opening quote has no partner.
QString betweenQuotes(const QString &text, bool *found = nullptr, bool *closed = nullptr)
{
    // "X;'AB';I" gives AB. An unclosed "'AB" gives AB with closed false. With no quote at all,
    // found is false and closed is true.
    const int open = text.indexOf(QLatin1Char('\''));
    if (found)
        *found = open >= 0;
    if (open < 0) {
        if (closed)
            *closed = true;
        return QString();
    }
    const int close = text.indexOf(QLatin1Char('\''), open + 1);
    if (closed)
        *closed = close >= 0;
    return close < 0 ? text.mid(open + 1) : text.mid(open + 1, close - open - 1);
}

QStringList splitParts(const QString &line)
{
    QStringList parts = line.split(QLatin1Char(';'));
    // Only one trailing empty part is dropped: "a;b;" gives [a, b], while "a;;" gives [a, ""].
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    return parts;
}

QString afterFirstEquals(const QString &text)
{
    const int eq = text.indexOf(QLatin1Char('='));
    return eq < 0 ? QString() : text.mid(eq + 1);
}

const QString kNomeLungo = QStringLiteral("Nome di campo troppo lungo (al massimo %1 caratteri): ");
const QString kEspressioneLunga = QStringLiteral("Espressione troppo lunga (al massimo %1 caratteri): ");
const QString kCostanteLunga = QStringLiteral("Costante troppo lunga (al massimo %1 caratteri): ");
const QString kRicalcoloLungo =
    QStringLiteral("Formula o filtro di ricalcolo troppo lungo (al massimo %1 caratteri): ");

} // namespace

// The last matching directive wins, and an absent directive counts as off. AGGIORNA SI followed by
// AGGIORNA NO gives false.
bool ScriptAnalizzato::direttiva(const QString &nome) const
{
    bool on = false;
    for (const RigaScript &r : righe)
        if (r.Tipo == QLatin1Char('D') && r.Nome == nome)
            on = r.Valore == QLatin1String("SI");
    return on;
}

std::vector<const RigaScript *> ScriptAnalizzato::assegnazioni() const
{
    std::vector<const RigaScript *> out;
    for (const RigaScript &r : righe)
        if (r.Tipo == QLatin1Char('A'))
            out.push_back(&r);
    return out;
}

std::vector<const RigaScript *> ScriptAnalizzato::filtri(const QString &nome) const
{
    std::vector<const RigaScript *> out;
    for (const RigaScript &r : righe)
        if (r.Tipo == QLatin1Char('F') && r.Nome == nome)
            out.push_back(&r);
    return out;
}

QStringList ScriptAnalizzato::campiDiRicerca() const
{
    QStringList out;
    // With a secondary locate, the search fields are the locate names. Otherwise they are the
    // destination fields of the key pairs.
    if (locateSecondario) {
        for (const CampoLocate &c : locate)
            out << c.CampoFDB2;
    } else {
        for (const CoppiaChiave &k : chiavi)
            out << k.CampoFDB2;
    }
    return out;
}

AnalizzatoreScript::AnalizzatoreScript(std::function<bool(const QString &)> isDestinationKey)
    : m_isDestinationKey(std::move(isDestinationKey))
{
}

ScriptAnalizzato AnalizzatoreScript::analizza(const QStringList &righe)
{
    m_problemi.clear();
    ScriptAnalizzato s;
    // Each line is taken as a copy so trailing carriage returns of CRLF text can be chopped.
    for (QString line : righe) {
        while (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        riga(line, s);
    }
    // Marked once every line is read, so that the order of the lines does not matter.
    for (CampoLocate &c : s.locate)
        for (const RigaScript &r : s.righe)
            if (r.Tipo == QLatin1Char('A') && r.Nome == c.CampoFDB2)
                c.Trovato = 1;
    return s;
}

void AnalizzatoreScript::riga(const QString &line, ScriptAnalizzato &s)
{
    // Keywords are matched on the uppercased line, while values are taken from the original. The
    // checks run in order, so a line holding both FILTROTAB1 and '=' is a filter. A line matching
    // nothing and having no '=' is ignored.
    const QString u = line.toUpper();
    const bool paren = u.trimmed().startsWith(QLatin1Char('('));
    if (paren && u.contains(QLatin1String("AGGIORNA"))) {
        s.righe.push_back(direttiva(QStringLiteral("AGGIORNA"), u));
    } else if (paren && u.contains(QLatin1String("AGGIUNGI"))) {
        s.righe.push_back(direttiva(QStringLiteral("AGGIUNGI"), u));
    } else if (u.contains(QLatin1String("FILTROTAB1"))) {
        s.righe.push_back(filtro(line, QStringLiteral("FILTROTAB1")));
        ++s.numeroFiltriOrigine;
    } else if (u.contains(QLatin1String("FILTROTAB2"))) {
        s.righe.push_back(filtro(line, QStringLiteral("FILTROTAB2")));
    } else if (u.contains(QLatin1String("RICALCOLACAMPOTAB2"))) {
        s.ricalcoli.push_back(ricalcolo(line));
    } else if (u.contains(QLatin1String("LOCATESECONDARIO"))) {
        locate(line, u, s);
    } else if (u.contains(QLatin1String("POPOLACONGENERATORE"))) {
        generatore(line, s);
    } else if (u.contains(QLatin1Char('='))) {
        assegnazione(line, s);
    }
}

RigaScript AnalizzatoreScript::direttiva(const QString &nome, const QString &upper) const
{
    RigaScript r;
    r.Tipo = QLatin1Char('D');
    r.Nome = nome;
    // The value is SI whenever the uppercased line contains SI anywhere; otherwise it is NO.
    r.Valore = upper.contains(QLatin1String("SI")) ? QStringLiteral("SI") : QStringLiteral("NO");
    return r;
}

RigaScript AnalizzatoreScript::filtro(const QString &line, const QString &nome)
{
    RigaScript r;
    r.Tipo = QLatin1Char('F');
    r.Nome = nome;
    // "FILTROTAB1=STATO;'A';Includi" gives Valore STATO, Costante A and InclEscl I. A filter with
    // fewer parts is reported but still stored, with its missing fields left empty.
    const QStringList parts = splitParts(line);
    if (parts.size() < 3)
        m_problemi << QStringLiteral("Filtro incompleto (servono campo, valore e Includi o Escludi): ")
                          + line.trimmed();
    if (!parts.isEmpty())
        r.Valore = adattato(withoutBlanks(afterFirstEquals(parts[0])), 256, kEspressioneLunga, line);
    if (parts.size() > 1) {
        bool found = false, closed = false;
        r.Costante = adattato(betweenQuotes(parts[1], &found, &closed), 64, kCostanteLunga, line);
        r.haCostante = found;
        if (!found || !closed)
            m_problemi << QStringLiteral("Valore del filtro non racchiuso tra apici: ") + line.trimmed();
    }
    if (parts.size() > 2) {
        const QString third = parts[2].toUpper();
        if (third.contains(QLatin1String("INCLUDI")))
            r.InclEscl = QStringLiteral("I");
        else if (third.contains(QLatin1String("ESCLUDI")))
            r.InclEscl = QStringLiteral("E");
    }
    return r;
}

Ricalcolo AnalizzatoreScript::ricalcolo(const QString &line)
{
    Ricalcolo r;
    // "RICALCOLACAMPOTAB2=PREZZO;QTA*2;STATO='A'" gives field PREZZO, formula QTA*2 and filter
    // STATO='A'. Only the first two ';' split, so the filter keeps any further ones. Only the
    // field name is trimmed.
    const QString rest = afterFirstEquals(line);
    const int first = rest.indexOf(QLatin1Char(';'));
    r.NomeCampo = adattato((first < 0 ? rest : rest.left(first)).trimmed(), 31, kNomeLungo, line);
    if (first >= 0) {
        const QString tail = rest.mid(first + 1);
        const int second = tail.indexOf(QLatin1Char(';'));
        r.Formula = adattato(second < 0 ? tail : tail.left(second), 512, kRicalcoloLungo, line);
        if (second >= 0)
            r.Filtro = adattato(tail.mid(second + 1), 512, kRicalcoloLungo, line);
    }
    return r;
}

void AnalizzatoreScript::locate(const QString &line, const QString &upper, ScriptAnalizzato &s)
{
    s.locateSecondario = true;
    const int at = int(upper.indexOf(QLatin1String("LOCATESECONDARIO")));
    // The offset skips the 16 letters of the keyword plus one separator character.
    // "LOCATESECONDARIO=A,B;" yields A and B; names are not trimmed, and empty ones are skipped.
    QString names = line.mid(at + 17);
    const int stop = names.indexOf(QLatin1Char(';'));
    if (stop >= 0)
        names = names.left(stop);
    for (const QString &n : names.split(QLatin1Char(','))) {
        if (!n.isEmpty())
            s.locate.push_back({adattato(n, 31, kNomeLungo, line), 0});
    }
}

void AnalizzatoreScript::generatore(const QString &line, ScriptAnalizzato &s)
{
    // "POPOLACONGENERATORE=ID;GEN_ID;" gives field ID and generator GEN_ID. A later generator line
    // replaces an earlier one.
    const QString rest = afterFirstEquals(line);
    const int semi = rest.indexOf(QLatin1Char(';'));
    s.campoGenerato = (semi < 0 ? rest : rest.left(semi)).trimmed();
    s.generatore = semi < 0 ? QString() : rest.mid(semi + 1).trimmed();
    if (s.generatore.endsWith(QLatin1Char(';')))
        s.generatore.chop(1);
}

void AnalizzatoreScript::assegnazione(const QString &line, ScriptAnalizzato &s)
{
    RigaScript r;
    r.Tipo = QLatin1Char('A');
    const int eq = line.indexOf(QLatin1Char('='));
    // The name is everything before the first '=', without blanks. When the line contains no '=',
    // eq is -1 and left() yields the whole line.
    r.Nome = adattato(withoutBlanks(line.left(eq)), 31, kNomeLungo, line);
    // Any quote makes the line a constant assignment, leaving Valore empty. Otherwise Valore is
    // everything after the first '='.
    if (line.contains(QLatin1Char('\''))) {
        bool closed = true;
        r.Costante = adattato(betweenQuotes(line, nullptr, &closed), 64, kCostanteLunga, line);
        r.haCostante = true;
        if (!closed)
            m_problemi << QStringLiteral("Costante senza apice di chiusura: ") + line.trimmed();
    } else {
        r.Valore = adattato(line.mid(eq + 1), 256, kEspressioneLunga, line);
    }
    // The predicate may be empty and is then skipped. For a key field, the pair stores the trimmed
    // origin expression, cut to 31, next to the destination name. A constant key therefore gets an
    // empty origin.
    if (m_isDestinationKey && m_isDestinationKey(r.Nome))
        s.chiavi.push_back({r.Valore.trimmed().left(31), r.Nome});
    ++s.numeroAssegnazioni;
    s.righe.push_back(r);
}

// A text longer than its place in the parsed tables would reach the
// statements cut, naming another field or writing another value: the check
// refuses it instead.
QString AnalizzatoreScript::adattato(const QString &text, int size, const QString &problem, const QString &line)
{
    // A 40-character field name against the 31 limit is recorded as a problem and returned cut to
    // 31 characters.
    if (text.size() > size)
        m_problemi << problem.arg(size) + line.trimmed();
    return text.left(size);
}

ScriptAnalizzato analizzaScript(const QStringList &righe, const std::function<bool(const QString &)> &isKey)
{
    return AnalizzatoreScript(isKey).analizza(righe);
}

} // namespace vardof::maintenance
