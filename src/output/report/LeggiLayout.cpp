/*
 * Parses a report layout file, decoded from Windows-1252, into a ModelloReport, and accepts both
 * the older flat text format and the nested one. First, sezioni cuts the text into sections that
 * start at column 0 with "[Name]". leggiContenuto fills each section (a Nodo) with its key lines,
 * its raw lines and its nested "[Name]" + "{ ... }" blocks. LeggiLayout then walks the sections in
 * file order, and the Description, Layout and Object readers write into one shared Lettura.
 * Reading stops at the first failing step, whose message goes to the optional error output. A file
 * also fails without a list object or without detail columns.
 */
#include "output/report/ModelloReport.h"

#include "core/Cp1252.h"

#include <QRegularExpression>

namespace vardof::output::report {

namespace {

// A section or a block in braces, with its key lines, its raw lines (those
// that start with ",", the column and text lines of the older format) and
// the blocks inside it.
struct Nodo
{
    QString nome;
    // Pairs kept in file order with duplicates; the value is everything after the first "=", so
    // "Text=a=b" gives "a=b".
    QList<QPair<QString, QString>> chiavi;
    // Lines starting with "," plus any line whose "=" is missing or comes first.
    QStringList grezze;
    std::vector<Nodo> figli;

    // Case-insensitive and first match wins; a key that is present but empty returns empty, not
    // the default.
    QString chiave(const QString &k, const QString &predefinito = {}) const
    {
        for (const auto &p : chiavi)
            if (p.first.compare(k, Qt::CaseInsensitive) == 0)
                return p.second;
        return predefinito;
    }
    bool ha(const QString &k) const
    {
        for (const auto &p : chiavi)
            if (p.first.compare(k, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    const Nodo *figlio(const QString &n) const
    {
        for (const Nodo &f : figli)
            if (f.nome.compare(n, Qt::CaseInsensitive) == 0)
                return &f;
        return nullptr;
    }
    // Every child of that name in file order; the pointers stay valid only while figli is
    // unchanged.
    std::vector<const Nodo *> tutti(const QString &n) const
    {
        std::vector<const Nodo *> out;
        for (const Nodo &f : figli)
            if (f.nome.compare(n, Qt::CaseInsensitive) == 0)
                out.push_back(&f);
        return out;
    }
    // Follows the first matching child at each level; an empty list returns this node itself.
    const Nodo *percorso(const QStringList &nomi) const
    {
        const Nodo *n = this;
        for (const QString &x : nomi)
            if (!(n = n->figlio(x)))
                return nullptr;
        return n;
    }
};

bool nomeTraParentesi(const QString &t)
{
    // "[]" is not a name: at least one character must sit between the brackets.
    return t.size() > 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

QString senzaRientro(const QString &r)
{
    // Only leading spaces and tabs go; trailing blanks stay, so the exact comparisons below see
    // them.
    int i = 0;
    while (i < r.size() && (r[i] == QLatin1Char(' ') || r[i] == QLatin1Char('\t')))
        ++i;
    return r.mid(i);
}

// Reads the lines of `n` from `i` until the end of its block ("}") or, for
// a section, until the next section at column 0.
void leggiContenuto(const QStringList &righe, int &i, Nodo &n, bool sezione)
{
    while (i < righe.size()) {
        const QString &r = righe[i];
        // Checked on the raw line, so inside a section a column-0 "[" ends it even when "{"
        // follows; nested block names must be indented. The line is left for the caller.
        if (sezione && r.startsWith(QLatin1Char('[')))
            return;
        const QString t = senzaRientro(r);
        if (t.isEmpty()) {
            ++i;
            continue;
        }
        // Inside a section a "}" is not a closer and ends up among the raw lines.
        if (!sezione && t == QLatin1String("}")) {
            ++i;
            return;
        }
        // A block is "[Name]" with "{" on the next line: both are skipped and the recursion
        // consumes up to and past the matching "}", or to the end of the text when none comes.
        if (nomeTraParentesi(t) && i + 1 < righe.size() && senzaRientro(righe[i + 1]) == QLatin1String("{")) {
            Nodo b;
            b.nome = t.mid(1, t.size() - 2);
            i += 2;
            leggiContenuto(righe, i, b, false);
            n.figli.push_back(std::move(b));
            continue;
        }
        // Raw even when it holds "=", e.g. ",Width=10,...,Text=...".
        if (t.startsWith(QLatin1Char(',')))
            n.grezze << t;
        else {
            const int uguale = int(t.indexOf(QLatin1Char('=')));
            // Greater than zero, not zero or more: a line starting with "=" has no key and stays
            // raw.
            if (uguale > 0)
                n.chiavi.append({t.left(uguale), t.mid(uguale + 1)});
            else
                n.grezze << t;
        }
        ++i;
    }
}

std::vector<Nodo> sezioni(const QString &testo)
{
    // CR LF is tried first, so it counts as one break, not two.
    QStringList righe = testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    std::vector<Nodo> out;
    int i = 0;
    while (i < righe.size()) {
        const QString &r = righe[i];
        // Lines before the first section header are skipped.
        if (r.startsWith(QLatin1Char('[')) && nomeTraParentesi(r.trimmed())) {
            Nodo s;
            s.nome = r.trimmed().mid(1, r.trimmed().size() - 2);
            ++i;
            leggiContenuto(righe, i, s, true);
            out.push_back(std::move(s));
        } else {
            ++i;
        }
    }
    return out;
}

// Splits "a=1,b={x,y},c=(1,2)" at the commas outside braces and brackets.
QStringList dividi(const QString &s)
{
    QStringList out;
    // Braces and parentheses share one depth counter; the parts are not trimmed, and an empty
    // string gives one empty part.
    int livello = 0, inizio = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('('))
            ++livello;
        else if (c == QLatin1Char('}') || c == QLatin1Char(')'))
            --livello;
        else if (c == QLatin1Char(',') && livello == 0) {
            out << s.mid(inizio, i - inizio);
            inizio = i + 1;
        }
    }
    out << s.mid(inizio);
    return out;
}

std::optional<int> numero(const QString &t)
{
    bool ok = false;
    // Blanks around the number are allowed; "" or "12a" give no value.
    const int v = t.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// "{(r,g,b),size,...,weight,italic,underline,strike,...,name}"
std::optional<FontModello> leggiFont(QString t)
{
    t = t.trimmed();
    if (!t.startsWith(QLatin1Char('{')) || !t.endsWith(QLatin1Char('}')))
        return std::nullopt;
    const QStringList p = dividi(t.mid(1, t.size() - 2));
    // Fewer than ten parts is not a font; p[6] is the weight (700 or more is bold), p[7]..p[9] are
    // italic, underline and strike, and the last part is the name.
    if (p.size() < 10)
        return std::nullopt;
    FontModello f;
    const QStringList rgb = p[0].mid(1, p[0].size() - 2).split(QLatin1Char(','));
    // A colour that does not split into three parts keeps the default colour.
    if (rgb.size() == 3) {
        f.rosso = rgb[0].toInt();
        f.verde = rgb[1].toInt();
        f.blu = rgb[2].toInt();
    }
    f.punti = p[1].toDouble();
    // An unreadable or non-positive size falls back to 8 points.
    if (f.punti <= 0)
        f.punti = 8;
    f.grassetto = p[6].toInt() >= 700;
    f.corsivo = p[7].toInt() != 0;
    f.sottolineato = p[8].toInt() != 0;
    f.barrato = p[9].toInt() != 0;
    f.nome = p.last().trimmed();
    return f;
}

std::optional<QRect> rettangolo(const QString &t) // (left,top,right,bottom)
{
    QString s = t.trimmed();
    if (!s.startsWith(QLatin1Char('(')) || !s.endsWith(QLatin1Char(')')))
        return std::nullopt;
    const QStringList p = s.mid(1, s.size() - 2).split(QLatin1Char(','));
    if (p.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        auto n = numero(p[i]);
        if (!n)
            return std::nullopt;
        v[i] = *n;
    }
    // Right and bottom become width and height: "(10,20,110,70)" gives x 10, y 20, width 100,
    // height 50.
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

QString tolgiQuote(QString t)
{
    // The same quote character as kQuota; one is dropped at each end, each end independently.
    const QChar q(0xA8);
    if (t.startsWith(q))
        t.remove(0, 1);
    if (t.endsWith(q))
        t.chop(1);
    return t;
}

// ",Width=...,Align=2,..., Font={...},Space=(...),bRTF=FALSE,Text=¨expr¨"
std::optional<ColonnaModello> colonnaV3(const QString &riga)
{
    // Text comes last, so everything after the first ",Text=" is the expression and its commas are
    // not split.
    const int testo = int(riga.indexOf(QLatin1String(",Text=")));
    if (testo < 0)
        return std::nullopt;
    ColonnaModello c;
    c.espressione = tolgiQuote(riga.mid(testo + 6));
    bool conLarghezza = false;
    for (const QString &parte : dividi(riga.left(testo))) {
        // The line's leading comma yields an empty first part, which has no "=" and is skipped.
        const QString p = parte.trimmed();
        const int u = int(p.indexOf(QLatin1Char('=')));
        if (u < 0)
            continue;
        const QString k = p.left(u), v = p.mid(u + 1);
        if (k == QLatin1String("Width")) {
            auto n = numero(v);
            // A missing, unreadable or negative Width rejects the whole column line; unknown keys
            // are ignored.
            if (!n || *n < 0)
                return std::nullopt;
            c.larghezza = *n;
            conLarghezza = true;
        } else if (k == QLatin1String("Align")) {
            c.allinea = v.toInt();
        } else if (k == QLatin1String("Fit")) {
            c.adatta = v.toInt() != 0;
        } else if (k == QLatin1String("Font")) {
            c.font = leggiFont(v);
        } else if (k == QLatin1String("Visible")) {
            // Only "FALSE" in any case hides the column; any other value shows it.
            c.visibile = v.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
        }
    }
    if (!conLarghezza)
        return std::nullopt;
    return c;
}

bool rigaV3(const Nodo *blocco, RigaModello &riga)
{
    // A missing block is no error and leaves the line without columns; a single unreadable raw
    // line fails the block.
    if (!blocco)
        return true;
    for (const QString &g : blocco->grezze) {
        auto c = colonnaV3(g);
        if (!c)
            return false;
        riga.colonne.push_back(*c);
    }
    riga.condizione = blocco->chiave(QStringLiteral("LCondition"));
    return true;
}

std::optional<QRect> posizione(const Nodo &o)
{
    // All four Position keys must be whole numbers, or there is no position.
    auto l = numero(o.chiave(QStringLiteral("Position/Left"))), t = numero(o.chiave(QStringLiteral("Position/Top")));
    auto w = numero(o.chiave(QStringLiteral("Position/Width"))),
         h = numero(o.chiave(QStringLiteral("Position/Height")));
    if (!l || !t || !w || !h)
        return std::nullopt;
    return QRect(*l, *t, *w, *h);
}

FontModello fontV6(const Nodo *f, FontModello base)
{
    if (!f)
        return base;
    // Starts from base, so an absent name or size is inherited, while an absent Bold or Italic
    // turns it off.
    QString nome = f->chiave(QStringLiteral("FaceName"), base.nome);
    nome.remove(QLatin1Char('"'));
    base.nome = nome;
    if (auto s = f->chiave(QStringLiteral("Size")).toDouble(); s > 0)
        base.punti = s;
    base.grassetto = f->chiave(QStringLiteral("Bold")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    base.corsivo = f->chiave(QStringLiteral("Italic")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    return base;
}

bool rigaV6(const Nodo *gruppo, const FontModello &base, RigaModello &riga)
{
    if (!gruppo)
        return true;
    // Only the first Line of the group is read.
    const Nodo *colonne =
        gruppo->percorso({QStringLiteral("Lines"), QStringLiteral("Line"), QStringLiteral("Columns")});
    if (!colonne)
        return true;
    for (const Nodo *c : colonne->tutti(QStringLiteral("Column"))) {
        auto w = numero(c->chiave(QStringLiteral("Width")));
        // A column without a readable, non-negative Width fails the table.
        if (!w || *w < 0)
            return false;
        ColonnaModello m;
        m.larghezza = *w;
        m.allinea = c->chiave(QStringLiteral("Align")).toInt();
        m.adatta = c->chiave(QStringLiteral("LineWrap")).toInt() != 0;
        m.espressione = c->chiave(QStringLiteral("Text"));
        m.font = fontV6(c->figlio(QStringLiteral("Font")), base);
        m.visibile = c->chiave(QStringLiteral("Visible")).compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
        riga.colonne.push_back(m);
    }
    return true;
}

bool vero(const QString &t)
{
    // An absent value counts as true; anything other than "True" in any case, "1" included, is
    // false.
    return t.isEmpty() || t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// What the steps of the reader share: the model read so far and, once a
// step fails, the reason.
struct Lettura
{
    ModelloReport m;
    // Set once an ObjectID 6 object is met, even if reading it then fails.
    bool conElenco = false;
    QString errore;

    // Returns false so that a step can end with "return l.fallisci(...)".
    bool fallisci(const QString &e)
    {
        errore = e;
        return false;
    }
};

// "[Description]": the format's version.
void leggiDescrizione(const Nodo &n, Lettura &l)
{
    // An absent FileVersion gives 3; a non-number gives 0.
    l.m.formato = n.chiave(QStringLiteral("FileVersion"), QStringLiteral("3")).toInt();
}

// "[Layout]": the page's size and orientation.
bool leggiPagina(const Nodo &n, Lettura &l)
{
    auto x = numero(n.chiave(QStringLiteral("xSize"))), y = numero(n.chiave(QStringLiteral("ySize")));
    if (!x || !y || *x <= 0 || *y <= 0)
        return l.fallisci(QStringLiteral("dimensioni della pagina non leggibili"));
    l.m.larghezzaPagina = *x;
    l.m.altezzaPagina = *y;
    // Landscape when Orientation is "2" or the page is wider than tall: xSize 29700, ySize 21000
    // is landscape.
    l.m.orizzontale = n.chiave(QStringLiteral("Orientation")) == QLatin1String("2") || *x > *y;
    return true;
}

// The list object of the older text format: a rectangle, a font and the
// blocks of columns of each line.
bool leggiElencoV3(const Nodo &n, Lettura &l)
{
    auto r = rettangolo(n.chiave(QStringLiteral("Rect")));
    if (!r)
        return l.fallisci(QStringLiteral("posizione dell'elenco non leggibile"));
    l.m.elenco = *r;
    // An unreadable font keeps the model's default font.
    if (auto f = leggiFont(n.chiave(QStringLiteral("Font"))))
        l.m.font = *f;
    // Detail, totals and title columns; the first failing block stops the rest and all share one
    // message.
    if (!rigaV3(n.figlio(QStringLiteral("Columns")), l.m.dettaglio)
        || !rigaV3(n.figlio(QStringLiteral("Columns1")), l.m.totali)
        || !rigaV3(n.figlio(QStringLiteral("HeaderColumns")), l.m.testata))
        return l.fallisci(QStringLiteral("colonna dell'elenco non leggibile"));
    // The totals line exists whenever a Columns1 block exists, even one without columns.
    l.m.conRigaTotali = n.figlio(QStringLiteral("Columns1")) != nullptr;
    return true;
}

// The table object of the nested format: a position, a default font, the
// data ("Body") and titles ("Header") lines.
bool leggiTabellaV6(const Nodo &n, Lettura &l)
{
    auto r = posizione(n);
    if (!r)
        return l.fallisci(QStringLiteral("posizione della tabella non leggibile"));
    l.m.elenco = *r;
    if (auto f = leggiFont(n.chiave(QStringLiteral("DefaultFont"))))
        l.m.font = *f;
    // A missing table path is an error, unlike a missing Body or Header; both lines take the
    // table's default font as the base for their columns.
    const Nodo *t = n.percorso({QStringLiteral("@Tables"), QStringLiteral("Tables"), QStringLiteral("Table")});
    if (!t || !rigaV6(t->figlio(QStringLiteral("Body")), l.m.font, l.m.dettaglio)
        || !rigaV6(t->figlio(QStringLiteral("Header")), l.m.font, l.m.testata))
        return l.fallisci(QStringLiteral("colonna della tabella non leggibile"));
    return true;
}

// One line of a text object in the older format: its expression, and the
// alignment, wrapping and font as our designer writes them.
void rigaTestoV3(const QString &g, TestoModello &t)
{
    const int i = int(g.indexOf(QLatin1String(",Text=")));
    // A line without ",Text=" adds nothing; each later line's alignment, fit and font override the
    // earlier ones.
    if (i < 0)
        return;
    t.righe << tolgiQuote(g.mid(i + 6));
    for (const QString &parte : dividi(g.left(i))) {
        const QString p = parte.trimmed();
        const int u = int(p.indexOf(QLatin1Char('=')));
        if (u < 0)
            continue;
        const QString k = p.left(u), v = p.mid(u + 1);
        if (k == QLatin1String("Align"))
            t.allinea = v.toInt();
        else if (k == QLatin1String("Fit"))
            t.adatta = v.toInt() != 0;
        else if (k == QLatin1String("Font"))
            if (auto f = leggiFont(v))
                t.font = *f;
    }
}

bool leggiTestoV3(const Nodo &n, TestoModello &t, Lettura &l)
{
    auto r = rettangolo(n.chiave(QStringLiteral("Rect")));
    if (!r)
        return l.fallisci(QStringLiteral("posizione di un testo non leggibile"));
    t.rect = *r;
    // Visible when Condition is absent or "True"; any other expression hides the text.
    t.visibile = vero(n.chiave(QStringLiteral("Condition")));
    if (const Nodo *righe = n.figlio(QStringLiteral("Lines")))
        for (const QString &g : righe->grezze)
            rigaTestoV3(g, t);
    return true;
}

bool leggiTestoV6(const Nodo &n, TestoModello &t, Lettura &l)
{
    auto r = posizione(n);
    if (!r)
        return l.fallisci(QStringLiteral("posizione di un testo non leggibile"));
    t.rect = *r;
    t.visibile = vero(n.chiave(QStringLiteral("Condition")));
    // Each Line overrides alignment and wrapping, and its font starts from the previous line's
    // font, so fonts chain.
    if (const Nodo *righe = n.percorso({QStringLiteral("@Lines"), QStringLiteral("Lines")}))
        for (const Nodo *riga : righe->tutti(QStringLiteral("Line"))) {
            t.righe << riga->chiave(QStringLiteral("Text"));
            t.allinea = riga->chiave(QStringLiteral("Align")).toInt();
            // Wrapping is on unless LineWrap is exactly "0", so an absent key means on.
            t.adatta = riga->chiave(QStringLiteral("LineWrap")) != QLatin1String("0");
            t.font = fontV6(riga->figlio(QStringLiteral("Font")), t.font);
        }
    return true;
}

// "[Object]": the list (ObjectID 6) or a text (ObjectID 1), in either
// format (the older one places objects by "Rect"); other objects are
// not printed.
bool leggiOggetto(const Nodo &n, Lettura &l)
{
    const int id = n.chiave(QStringLiteral("ObjectID")).toInt();
    // The format is chosen per object by the presence of a Rect key, not by FileVersion.
    const bool v3 = n.ha(QStringLiteral("Rect"));
    if (id == 6) {
        // A second list object reads into the same model: its rectangle replaces the first and its
        // columns are appended to the same lines.
        l.conElenco = true;
        return v3 ? leggiElencoV3(n, l) : leggiTabellaV6(n, l);
    }
    if (id == 1) {
        TestoModello t;
        // Texts start at 10 points before their own font is read.
        t.font.punti = 10;
        if (!(v3 ? leggiTestoV3(n, t, l) : leggiTestoV6(n, t, l)))
            return false;
        l.m.testi.push_back(t);
    }
    return true;
}

} // namespace

std::optional<ModelloReport> LeggiLayout(const QByteArray &file, QString *errore)
{
    Lettura l;
    bool letto = true;
    // Section names match case-sensitively here, unlike keys; unknown sections are ignored.
    for (const Nodo &n : sezioni(core::fromCp1252(file))) {
        if (n.nome == QLatin1String("Description"))
            leggiDescrizione(n, l);
        else if (n.nome == QLatin1String("Layout"))
            letto = leggiPagina(n, l);
        else if (n.nome == QLatin1String("Object"))
            letto = leggiOggetto(n, l);
        // The first failing step stops reading; later sections are not looked at.
        if (!letto)
            break;
    }
    if (letto && !l.conElenco)
        letto = l.fallisci(QStringLiteral("manca l'elenco delle colonne"));
    if (letto && l.m.dettaglio.colonne.empty())
        letto = l.fallisci(QStringLiteral("l'elenco non ha colonne"));
    // The error text is written only on failure and only when a place for it was given.
    if (!letto) {
        if (errore)
            *errore = l.errore;
        return std::nullopt;
    }
    return l.m;
}

} // namespace vardof::output::report
