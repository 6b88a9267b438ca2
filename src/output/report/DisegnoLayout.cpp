/*
 * Edits a report layout (ModelloReport) column by column and writes it out as the report engine's
 * text file. Each column k may exist in the header, detail and totals lines. Getters read the
 * first line long enough, in the order detail, header, totals. Setters pad the lines with blank
 * columns through assicura and write all three at once. Titles and totals are stored as
 * expressions: texts become quoted literals, and a total is the detail's field renamed
 * "Totale.name" inside its Fstr$ formatting. ScriviLayoutModello then emits the header, the list
 * object and the free texts through ScritturaModello. It encodes the result as CP1252 and refuses
 * the whole file when a text cannot be written as it is.
 */
#include "output/report/DisegnoLayout.h"

#include "core/Cp1252.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace vardof::output::report {

namespace {

const QRegularExpression &reNome()
{
    // A bare field name with optional surrounding spaces; the single group is the name, dots and @
    // allowed.
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_@][A-Za-z0-9_.@]*)\\s*$"));
    return re;
}

const QRegularExpression &reFstr()
{
    // Groups: 1 is "Fstr$(" with its spaces, 2 is the field name, 3 is the rest from the comma on;
    // setTotale rebuilds the expression from 1 and 3.
    static const QRegularExpression re(QStringLiteral("^(\\s*Fstr\\$\\(\\s*)([A-Za-z_@][A-Za-z0-9_.@]*)(\\s*,.*)$"),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

bool eTotale(const QString &nome)
{
    // Running totals are fields whose name starts with "Totale.", in any case.
    return nome.startsWith(QLatin1String("Totale."), Qt::CaseInsensitive);
}

// "¨ ¨" and '" "' are the blank texts the system writes for a column
// without a total.
bool espressioneVuota(const QString &e)
{
    // Trimmed first, so "  ' ' " also counts as blank.
    const QString t = e.trimmed();
    return t.isEmpty() || t == QLatin1String("\" \"") || t == QLatin1String("\"\"") || t == QLatin1String("' '");
}

} // namespace

QString campoDellEspressione(const QString &espressione)
{
    auto m = reNome().match(espressione);
    if (!m.hasMatch())
        m = reFstr().match(espressione);
    if (!m.hasMatch())
        return {};
    // reNome captures one group, reFstr three, so the last captured index tells which matched:
    // "Fstr$(Importo, \"0.00\")" yields "Importo".
    const QString nome = m.captured(m.lastCapturedIndex() == 1 ? 1 : 2);
    // A running total is not a field of its own, so "Totale.Importo" yields nothing.
    if (eTotale(nome))
        return {};
    return nome;
}

QString testoComeEspressione(const QString &testo)
{
    // The common cases: no double quote, so double quotes around it; else no single quote, so
    // single quotes around it.
    if (!testo.contains(QLatin1Char('"')))
        return QLatin1Char('"') + testo + QLatin1Char('"');
    if (!testo.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + testo + QLatin1Char('\'');
    // The expressions have no escape: a text with both quotes is written as
    // literals joined by "+", each in the quote it does not contain.
    QStringList parti;
    qsizetype i = 0;
    while (i < testo.size()) {
        const qsizetype doppio = testo.indexOf(QLatin1Char('"'), i);
        const qsizetype singolo = testo.indexOf(QLatin1Char('\''), i);
        // Up to the first double quote in double quotes, else up to the
        // first single quote in single quotes.
        const bool inDoppie = doppio != i;
        const QChar quota = inDoppie ? QLatin1Char('"') : QLatin1Char('\'');
        qsizetype fine = inDoppie ? doppio : singolo;
        // No closing quote character ahead: the literal runs to the end of the text.
        if (fine < 0)
            fine = testo.size();
        parti << quota + testo.mid(i, fine - i) + quota;
        // Each literal stops before a quote of its own kind, so every pass takes at least one
        // character and the loop ends.
        i = fine;
    }
    return parti.join(QLatin1Char('+'));
}

namespace {

// The text of an expression made only of literals joined by "+"; nothing
// when it holds anything else.
std::optional<QString> soloLetterali(const QString &e)
{
    QString testo;
    qsizetype i = 0;
    auto spazi = [&] {
        while (i < e.size() && e[i].isSpace())
            ++i;
    };
    for (;;) {
        spazi();
        if (i >= e.size() || (e[i] != QLatin1Char('"') && e[i] != QLatin1Char('\'')))
            return std::nullopt;
        // The literal closes at the next occurrence of its own opening quote; "\"a\" + 'b'" gives
        // "ab".
        const qsizetype fine = e.indexOf(e[i], i + 1);
        if (fine < 0)
            return std::nullopt;
        testo += e.mid(i + 1, fine - i - 1);
        i = fine + 1;
        spazi();
        if (i >= e.size())
            return testo;
        // Anything between literals other than "+" means a real expression, e.g. a field.
        if (e[i] != QLatin1Char('+'))
            return std::nullopt;
        ++i;
    }
}

} // namespace

// Takes the layout by value; the editor works on its own copy until it is written.
DisegnoLayout::DisegnoLayout(ModelloReport modello) : m_modello(std::move(modello)) { }

RigaModello *DisegnoLayout::righe(int i)
{
    switch (i) {
    case 0: return &m_modello.testata;
    case 1: return &m_modello.dettaglio;
    // Index 0 header, 1 detail, anything else totals; the setters loop i over 0 to 2.
    default: return &m_modello.totali;
    }
}

int DisegnoLayout::colonne() const
{
    // The report is as wide as its widest line; shorter lines are padded only when written to.
    return int(std::max(
        {m_modello.testata.colonne.size(), m_modello.dettaglio.colonne.size(), m_modello.totali.colonne.size()}));
}

// A line shorter than the report gets blank columns as wide as the detail's.
void DisegnoLayout::assicura(RigaModello &riga, int k)
{
    // Example: detail has 3 columns and the header none, k=4: columns 0 to 2 copy width, alignment
    // and visibility from the detail, columns 3 and 4 copy the width of the column added before
    // them.
    while (int(riga.colonne.size()) <= k) {
        const size_t i = riga.colonne.size();
        ColonnaModello c;
        if (i < m_modello.dettaglio.colonne.size()) {
            c.larghezza = m_modello.dettaglio.colonne[i].larghezza;
            c.allinea = m_modello.dettaglio.colonne[i].allinea;
            c.visibile = m_modello.dettaglio.colonne[i].visibile;
        } else if (!riga.colonne.empty()) {
            c.larghezza = riga.colonne.back().larghezza;
        }
        // A padding column prints a blank text, which totale() reads as "no total".
        c.espressione = QStringLiteral("\" \"");
        riga.colonne.push_back(c);
    }
}

QString DisegnoLayout::titolo(int k) const
{
    if (k < 0 || k >= int(m_modello.testata.colonne.size()))
        return {};
    const QString e = m_modello.testata.colonne[size_t(k)].espressione.trimmed();
    // A title built from literals shows as plain text; any other expression is shown as written.
    return soloLetterali(e).value_or(e);
}

void DisegnoLayout::setTitolo(int k, const QString &testo)
{
    if (k < 0 || k >= colonne())
        return;
    // A layout without a header line gets one at its first title.
    assicura(m_modello.testata, colonne() - 1);
    m_modello.testata.colonne[size_t(k)].espressione = testoComeEspressione(testo);
}

QString DisegnoLayout::campo(int k) const
{
    if (k < 0 || k >= int(m_modello.dettaglio.colonne.size()))
        return {};
    return m_modello.dettaglio.colonne[size_t(k)].espressione;
}

void DisegnoLayout::setCampo(int k, const QString &espressione)
{
    if (k < 0 || k >= colonne())
        return;
    // Only the detail is padded, up to k; the header and totals stay as they are.
    assicura(m_modello.dettaglio, k);
    m_modello.dettaglio.colonne[size_t(k)].espressione = espressione;
    // A total follows its field and the field's formatting.
    if (totale(k)) {
        // The total is cleared and rebuilt so it carries the new field and its formatting; once
        // cleared, totale(k) is false, so the total comes back only if the new field is
        // right-aligned or formatted with Fstr$, and stays blank otherwise.
        setTotale(k, false);
        if (puoTotale(k))
            setTotale(k, true);
    }
}

int DisegnoLayout::larghezza(int k) const
{
    // Detail first, as the line that defines the column; a column present in no line reads as
    // width 0.
    for (const RigaModello *r : {&m_modello.dettaglio, &m_modello.testata, &m_modello.totali})
        if (k >= 0 && k < int(r->colonne.size()))
            return r->colonne[size_t(k)].larghezza;
    return 0;
}

void DisegnoLayout::setLarghezza(int k, int larghezza)
{
    // Negative widths become 0; lines too short for k are left unpadded.
    larghezza = std::max(0, larghezza);
    for (int i = 0; i < 3; ++i)
        if (RigaModello *r = righe(i); k >= 0 && k < int(r->colonne.size()))
            r->colonne[size_t(k)].larghezza = larghezza;
}

int DisegnoLayout::allinea(int k) const
{
    for (const RigaModello *r : {&m_modello.dettaglio, &m_modello.testata, &m_modello.totali})
        if (k >= 0 && k < int(r->colonne.size()))
            return r->colonne[size_t(k)].allinea;
    return 0;
}

void DisegnoLayout::setAllinea(int k, int allinea)
{
    // Alignment is kept to 0 to 2; puoTotale treats 2 as the sign of a numeric field.
    allinea = std::clamp(allinea, 0, 2);
    for (int i = 0; i < 3; ++i)
        if (RigaModello *r = righe(i); k >= 0 && k < int(r->colonne.size()))
            r->colonne[size_t(k)].allinea = allinea;
}

bool DisegnoLayout::visibile(int k) const
{
    for (const RigaModello *r : {&m_modello.dettaglio, &m_modello.testata, &m_modello.totali})
        if (k >= 0 && k < int(r->colonne.size()))
            return r->colonne[size_t(k)].visibile;
    // A column present in no line counts as visible.
    return true;
}

void DisegnoLayout::setVisibile(int k, bool visibile)
{
    for (int i = 0; i < 3; ++i)
        if (RigaModello *r = righe(i); k >= 0 && k < int(r->colonne.size()))
            r->colonne[size_t(k)].visibile = visibile;
}

bool DisegnoLayout::puoTotale(int k) const
{
    // No totals line in the layout, or a detail that is not a single field (or is itself a total),
    // means no total.
    if (!m_modello.conRigaTotali || campoDellEspressione(campo(k)).isEmpty())
        return false;
    // The layouts tell numbers by their formatting or their right
    // alignment (written for every numeric field); a total of a text
    // would only print 0.
    return totale(k) || allinea(k) == 2 || reFstr().match(campo(k)).hasMatch();
}

bool DisegnoLayout::totale(int k) const
{
    if (k < 0 || k >= int(m_modello.totali.colonne.size()))
        return false;
    return !espressioneVuota(m_modello.totali.colonne[size_t(k)].espressione);
}

void DisegnoLayout::setTotale(int k, bool totale)
{
    // Nothing is added to a layout without a totals line.
    if (k < 0 || k >= colonne() || !m_modello.conRigaTotali)
        return;
    // The totals line is padded to full width, so k is in range below.
    assicura(m_modello.totali, colonne() - 1);
    ColonnaModello &c = m_modello.totali.colonne[size_t(k)];
    if (!totale) {
        c.espressione = QStringLiteral("\" \"");
        return;
    }
    const QString e = campo(k);
    const QString nome = campoDellEspressione(e);
    // A detail that is not a single field leaves the existing total expression unchanged.
    if (nome.isEmpty())
        return;
    // The detail's own formatting, on the running total of its field.
    const auto f = reFstr().match(e);
    // "Fstr$(Importo, \"#,##0\")" becomes "Fstr$(Totale.Importo, \"#,##0\")"; a bare "Importo"
    // becomes "Totale.Importo".
    c.espressione = f.hasMatch() ? f.captured(1) + QStringLiteral("Totale.") + nome + f.captured(3)
                                 : QStringLiteral("Totale.") + nome;
    // A totals line printed in the detail's font would not stand out.
    if (!c.font) {
        FontModello grassetto = m_modello.font;
        grassetto.grassetto = true;
        c.font = grassetto;
    }
}

void DisegnoLayout::sposta(int da, int a)
{
    const int n = colonne();
    // Out-of-range or equal positions do nothing.
    if (da < 0 || da >= n || a < 0 || a >= n || da == a)
        return;
    for (int i = 0; i < 3; ++i) {
        RigaModello *r = righe(i);
        // An absent line stays absent, so moving a column never creates a header or totals line.
        if (r->colonne.empty())
            continue;
        // Padding to the full width makes da and a valid in every line that is kept.
        assicura(*r, n - 1);
        auto &v = r->colonne;
        // Copied before the erase, which would invalidate a reference into the vector.
        ColonnaModello c = v[size_t(da)];
        v.erase(v.begin() + da);
        v.insert(v.begin() + a, c);
    }
}

void DisegnoLayout::setOrizzontale(bool orizzontale)
{
    if (orizzontale == m_modello.orizzontale)
        return;
    const int vecchiaL = m_modello.larghezzaPagina, vecchiaA = m_modello.altezzaPagina;
    // The short and long sides are kept and only assigned to width and height, so the page area
    // never changes.
    const int corto = std::min(vecchiaL, vecchiaA), lungo = std::max(vecchiaL, vecchiaA);
    m_modello.larghezzaPagina = orizzontale ? lungo : corto;
    m_modello.altezzaPagina = orizzontale ? corto : lungo;
    m_modello.orizzontale = orizzontale;
    // Example: 21000 by 29700 turned landscape gives 29700 by 21000, so dL=8700 and dA=-8700.
    const int dL = m_modello.larghezzaPagina - vecchiaL, dA = m_modello.altezzaPagina - vecchiaA;
    // The list keeps its margins; texts in the lower half keep their
    // distance from the bottom, those in the right half from the right
    // edge, the others stretch with the page.
    QRect &e = m_modello.elenco;
    // The list grows or shrinks with the page but never below 1000 on either side.
    e.setWidth(std::max(1000, e.width() + dL));
    e.setHeight(std::max(1000, e.height() + dA));
    for (TestoModello &t : m_modello.testi) {
        // Compared with half the old page: in the example, a text with top above 14850 moves up by
        // 8700 and one with left above 10500 moves right by 8700.
        if (t.rect.top() > vecchiaA / 2)
            t.rect.translate(0, dA);
        if (t.rect.left() > vecchiaL / 2)
            t.rect.translate(dL, 0);
        else
            t.rect.setWidth(std::max(1000, t.rect.width() + dL));
    }
}

void DisegnoLayout::setFont(const FontModello &font)
{
    // Columns without a font of their own follow the layout font when written, so only the ones
    // with a font are rewritten.
    m_modello.font = font;
    for (RigaModello *r : {&m_modello.testata, &m_modello.dettaglio, &m_modello.totali})
        for (ColonnaModello &c : r->colonne)
            if (c.font) {
                const bool grassetto = c.font->grassetto;
                c.font = font;
                // Bold survives a font change, as on totals made bold by setTotale, and the new
                // font's bold applies to all.
                c.font->grassetto = grassetto || font.grassetto;
            }
}

// ---- the file ------------------------------------------------------------------

namespace {

QString testoFont(const FontModello &f)
{
    // Only colour, size, bold, italic, underline, strikeout and name vary; the other fields are
    // written as fixed values.
    return QStringLiteral("{(%1,%2,%3),%4,-16,0,0,0,%5,%6,%7,%8,0,0,0,0,0,%9}")
        .arg(f.rosso)
        .arg(f.verde)
        .arg(f.blu)
        .arg(QString::number(f.punti))
        .arg(f.grassetto ? 700 : 400)
        .arg(f.corsivo ? 255 : 0)
        .arg(f.sottolineato ? 1 : 0)
        .arg(f.barrato ? 1 : 0)
        .arg(f.nome);
}

QString rect(const QRect &r)
{
    // The file wants left, top, right, bottom: QRect(100,200,300,50) is written
    // "(100,200,400,250)".
    return QStringLiteral("(%1,%2,%3,%4)")
        .arg(r.left())
        .arg(r.top())
        .arg(r.left() + r.width())
        .arg(r.top() + r.height());
}

} // namespace

namespace {

// What the steps of the writer share: the lines written so far and the
// first expression the file could not hold on one line.
struct ScritturaModello
{
    // Lines of the file without line ends; codificaModello joins them.
    QStringList r;
    // Non-empty when an expression could not be written on one line; the file is then refused.
    QString cattivo;

    // Every expression stands on one line of the file between the quotes.
    QString espressione(const QString &e)
    {
        const QChar q(0xA8);
        // A line break, or the quote character itself inside the text, would break the one-line
        // quoted form.
        if (e.contains(QLatin1Char('\r')) || e.contains(QLatin1Char('\n')) || e.contains(q))
            cattivo = e;
        return q + e + q;
    }
};

// The description, the page and the one layer.
void intestazioneModello(QStringList &r, const ModelloReport &m)
{
    // Landscape is written as 2, portrait as 1.
    const int orientamento = m.orizzontale ? 2 : 1;
    r << QStringLiteral("[List description]") << QStringLiteral("[Description]") << QStringLiteral(" Text=Report")
      << QStringLiteral(" FileVersion=3") << QStringLiteral(" Units=SCM-Units")
      << QStringLiteral(" TextQuote.Start=168") << QStringLiteral(" TextQuote.End=168")
      << QStringLiteral(" LastModifiedByApp=VARDOF.DLL [designer]");
    r << QStringLiteral("[Layout]");
    // The same page size is written under the unprefixed, "P1." and "P2." keys.
    for (const QString &p : {QString(), QStringLiteral("P1."), QStringLiteral("P2.")})
        r << QStringLiteral(" %1xOffset=0").arg(p) << QStringLiteral(" %1yOffset=0").arg(p)
          << QStringLiteral(" %1xSize=%2").arg(p).arg(m.larghezzaPagina)
          << QStringLiteral(" %1ySize=%2").arg(p).arg(m.altezzaPagina);
    for (const QString &p : {QString(), QStringLiteral("P1."), QStringLiteral("P2.")})
        r << QStringLiteral(" %1Orientation=%2").arg(p).arg(orientamento);
    r << QStringLiteral(" Decimals=2");
    r << QStringLiteral("[UserSection]") << QStringLiteral("[Layer]") << QStringLiteral(" Name=Base")
      << QStringLiteral(" Condition=") << QStringLiteral(" Visible=TRUE") << QStringLiteral(" LayerID=0");
}

// A block of columns of the list: one line per column, hidden ones too.
void righeModello(ScritturaModello &s, const char *nome, const RigaModello &def)
{
    s.r << QStringLiteral(" [%1]").arg(QLatin1String(nome)) << QStringLiteral("  {");
    for (const ColonnaModello &c : def.colonne) {
        // Each column line starts with a comma before Width and ends with its quoted expression as
        // Text.
        QString l = QStringLiteral(",Width=%1,Align=%2").arg(c.larghezza).arg(c.allinea);
        if (c.adatta)
            l += QStringLiteral(",Fit=1");
        if (!c.visibile)
            l += QStringLiteral(",Visible=FALSE");
        l += QStringLiteral(",Separator=TRUE,SepWidth=0,Expression=TRUE,");
        // A Font entry appears only for columns with their own font; the others take the list font
        // written in elencoModello.
        if (c.font)
            l += QStringLiteral(" Font=") + testoFont(*c.font) + QLatin1Char(',');
        l += QStringLiteral("Space=(1000,500,1000,500),bRTF=FALSE,Text=") + s.espressione(c.espressione);
        s.r << QStringLiteral("  ") + l;
    }
    // The line's condition is written verbatim after "LCondition=".
    s.r << QStringLiteral("  LFont=default") << QStringLiteral("  LCondition=") + def.condizione
        << QStringLiteral("  IgnoreEmpty=1") << QStringLiteral("  }");
}

// The list object: details, totals when the layout has them, the header
// line when it has one.
void elencoModello(ScritturaModello &s, const ModelloReport &m)
{
    s.r << QStringLiteral("[Object]") << QStringLiteral(" ObjectID=6") << QStringLiteral(" ObjectName=Elenco")
        << QStringLiteral(" Rect=") + rect(m.elenco) << QStringLiteral(" LayerID=0")
        << QStringLiteral(" Font=") + testoFont(m.font);
    // The detail block is always written, even with no columns.
    righeModello(s, "Columns", m.dettaglio);
    // Totals and header blocks follow the same rules the editor uses: totals only with
    // conRigaTotali, the header only when it has columns.
    if (m.conRigaTotali)
        righeModello(s, "Columns1", m.totali);
    if (!m.testata.colonne.empty())
        righeModello(s, "HeaderColumns", m.testata);
}

void testiModello(ScritturaModello &s, const ModelloReport &m)
{
    for (const TestoModello &t : m.testi) {
        // Each free text becomes its own object; a hidden one is written with the condition
        // "False", a visible one with an empty condition.
        s.r << QStringLiteral("[Object]") << QStringLiteral(" ObjectID=1") << QStringLiteral(" ObjectName=Testo")
            << QStringLiteral(" Rect=") + rect(t.rect)
            << QStringLiteral(" Condition=") + QString(t.visibile ? QString() : QStringLiteral("False"))
            << QStringLiteral(" LayerID=0") << QStringLiteral(" [Lines]") << QStringLiteral("  {");
        // One entry per text line, all with the text's alignment, fit and font.
        for (const QString &e : t.righe)
            s.r << QStringLiteral("  ,Align=%1,Fit=%2, Font=%3,OptimSpaces=TRUE,Text=")
                           .arg(t.allinea)
                           .arg(t.adatta ? 1 : 0)
                           .arg(testoFont(t.font))
                       + s.espressione(e);
        s.r << QStringLiteral("  }");
    }
}

// The lines as the file's bytes; empty, with the reason, when a text would
// not be written as it is.
QByteArray codificaModello(const ScritturaModello &s, QString *errore)
{
    // A multi-line text refuses the whole file rather than writing it changed.
    if (!s.cattivo.isEmpty()) {
        if (errore)
            *errore = QStringLiteral("il testo \"%1\" va scritto su una sola riga").arg(s.cattivo);
        return {};
    }
    // CRLF line ends, with one after the last line too.
    const QString testo = s.r.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    bool perso = false;
    QByteArray out = core::toCp1252(testo, &perso);
    if (perso) {
        // Name the first text that would change.
        for (const QString &l : s.r)
            if (!core::isCp1252(l)) {
                // errore may be null; the result is empty either way.
                if (errore)
                    *errore = QStringLiteral("un carattere non previsto dalla codifica del file in: ") + l.trimmed();
                break;
            }
        return {};
    }
    return out;
}

} // namespace

QByteArray ScriviLayoutModello(const ModelloReport &m, QString *errore)
{
    // Sections in file order: description and page, list, free texts, then an empty UserVariables
    // section.
    ScritturaModello s;
    intestazioneModello(s.r, m);
    elencoModello(s, m);
    testiModello(s, m);
    s.r << QStringLiteral("[UserVariables]");
    return codificaModello(s, errore);
}

} // namespace vardof::output::report
