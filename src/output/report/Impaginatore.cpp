/*
 * Lays a report model out on pages. Each call to dettaglio or totali evaluates the visible columns
 * of its line and fits each cell, either by shrinking a number's font or by wrapping or cutting
 * text with "…". posa then stacks the row downward from the list object's top, opening a page with
 * its header when none is open and closing the page when the row does not fit. Closing a page adds
 * the text objects, evaluated with that page's number, and hands the page to the Consegna
 * callback. interrompiPagina forces a break, and fine delivers the last page, at least one even
 * for an empty report.
 */
#include "output/report/Impaginatore.h"

#include "core/TypedInput.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace vardof::output::report {

namespace {

// The padding inside each cell, applied per side: a column's text is drawn kSpazioX in from both
// of its edges, and each row adds kSpazioY above and below its lines.
constexpr int kSpazioX = 1000; // Space=(1000,500,1000,500) of the columns
constexpr int kSpazioY = 500;
// The smallest point sizes. A number may shrink to kPuntiMinimi so it fits whole, while a header
// title shrinks only to kPuntiTitolo before it is cut.
constexpr double kPuntiMinimi = 2;
constexpr double kPuntiTitolo = 5;

// `font` made smaller, down to `minimo` points, until `testo` fits
// `larghezza`; never larger than it was. The same font when it fits.
FontModello rimpicciolito(const QString &testo, int larghezza, const FontModello &font, double minimo,
                          Misuratore &misura)
{
    const int serve = misura.larghezza(testo, font);
    if (serve <= larghezza || serve <= 0 || larghezza <= 0)
        return font;
    FontModello f = font;
    // The first guess scales the size by the ratio of the widths, floored to a tenth: a 10-point
    // text 12000 wide in a column of 9000 gives 7.5. Steps of 0.25 then go down until the text
    // fits or the size reaches minimo, and minimo wins even if the text still overflows.
    f.punti = std::max(minimo, std::floor(font.punti * larghezza / serve * 10) / 10);
    while (f.punti > minimo && misura.larghezza(testo, f) > larghezza)
        f.punti = std::max(minimo, f.punti - 0.25);
    // A minimum above the font's own size, such as a 4-point title against kPuntiTitolo, would
    // enlarge the font, so the size is brought back.
    if (f.punti > font.punti)
        f.punti = font.punti;
    return f;
}

// A number is never cut: a cut amount reads as another amount. One that
// does not fit its column is written in a smaller font, as small as it
// takes; a text may still be cut with "…".
std::optional<FontModello> fontCheEntra(const QString &testo, int larghezza, const FontModello &font,
                                        Misuratore &misura)
{
    // Only a text that core::readNumber accepts gets a smaller font. Texts, empty cells and
    // numbers that already fit return nullopt, and the caller wraps or cuts them instead.
    if (testo.isEmpty() || larghezza <= 0 || !core::readNumber(testo) || misura.larghezza(testo, font) <= larghezza)
        return std::nullopt;
    return rimpicciolito(testo, larghezza, font, kPuntiMinimi, misura);
}

} // namespace

QStringList aCapo(const QString &testo, int larghezza, const FontModello &font, Misuratore &misura)
{
    QStringList out;
    // Each line break starts a paragraph. An empty paragraph, or an empty text, gives one empty
    // line, so blank lines keep their place.
    const QStringList paragrafi = testo.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &p : paragrafi) {
        QString corrente;
        const QStringList parole = p.split(QLatin1Char(' '));
        // Words are split on single spaces and placed greedily: each joins the current line while
        // the joined text measures within larghezza.
        for (int i = 0; i < parole.size(); ++i) {
            QString parola = parole[i];
            const QString prova = corrente.isEmpty() ? parola : corrente + QLatin1Char(' ') + parola;
            if (misura.larghezza(prova, font) <= larghezza) {
                corrente = prova;
                continue;
            }
            if (!corrente.isEmpty()) {
                out << corrente;
                corrente.clear();
            }
            // A word wider than the column is cut into pieces that fit.
            while (!parola.isEmpty() && misura.larghezza(parola, font) > larghezza) {
                // A piece takes at least one character even when that character alone is too wide,
                // so the cut always advances. What remains of the word begins the next line and
                // can take further words.
                int n = 1;
                while (n < parola.size() && misura.larghezza(parola.left(n + 1), font) <= larghezza)
                    ++n;
                out << parola.left(n);
                parola = parola.mid(n);
            }
            corrente = parola;
        }
        out << corrente;
    }
    return out;
}

QString tagliato(const QString &testo, int larghezza, const FontModello &font, Misuratore &misura)
{
    QString t = testo;
    t.replace(QRegularExpression(QStringLiteral("\r\n|\n|\r")), QStringLiteral(" "));
    if (misura.larghezza(t, font) <= larghezza)
        return t;
    const QString segno(QChar(0x2026));
    int n = int(t.size());
    // Characters are dropped from the end until the rest plus "…" fits; at worst only "…" is left.
    while (n > 0 && misura.larghezza(t.left(n) + segno, font) > larghezza)
        --n;
    return t.left(n) + segno;
}

Impaginatore::Impaginatore(const ModelloReport &modello, Misuratore &misura, Consegna consegna)
    : m_modello(modello)
    , m_misura(misura)
    , m_consegna(std::move(consegna))
{
}

// Hidden columns take no room, and k keeps each column's index in def.colonne so that cells and
// fonts stay matched. Example: a list at 0, 100000 wide, with widths 40000, hidden, 50000 and
// 30000 gives (0, 40000, 0), (40000, 50000, 2) and (90000, 10000, 3).
std::vector<Impaginatore::Colonna> Impaginatore::colonne(const RigaModello &def) const
{
    std::vector<Colonna> out;
    int x = m_modello.elenco.left();
    const int destra = m_modello.elenco.left() + m_modello.elenco.width();
    for (size_t k = 0; k < def.colonne.size(); ++k) {
        const ColonnaModello &c = def.colonne[k];
        if (!c.visibile)
            continue;
        if (x >= destra)
            break;
        // A column wider than what is left of the object is drawn to its edge.
        out.push_back({x, std::min(c.larghezza, destra - x), k});
        x += c.larghezza;
    }
    return out;
}

void Impaginatore::apriPagina()
{
    m_pagina.emplace();
    // The page is numbered from the pages already delivered, so a page opened after a break is one
    // higher.
    m_pagina->numero = m_consegnate + 1;
    m_y = m_modello.elenco.top();
    m_conRighe = false;
    if (!m_modello.testata.colonne.empty()) {
        std::vector<QStringList> celle;
        std::vector<FontModello> fonti;
        const auto col = colonne(m_modello.testata);
        for (size_t i = 0; i < col.size(); ++i) {
            const ColonnaModello &c = m_modello.testata.colonne[col[i].k];
            // A title expression that fails to evaluate is printed as written.
            const QString titolo = valuta(c.espressione, m_ambiente, nullptr).value_or(c.espressione);
            // A title a little wider than its column ("PROV" over two
            // letters) is written smaller rather than cut; a much longer
            // one is cut at a still readable size.
            const int w = col[i].w - 2 * kSpazioX;
            const FontModello f = rimpicciolito(titolo, w, fontDi(c), kPuntiTitolo, m_misura);
            fonti.push_back(f);
            celle.push_back({tagliato(titolo, w, f, m_misura)});
        }
        posa(m_modello.testata, RigaStampata::Testata, celle, &fonti);
    }
}

void Impaginatore::chiudiPagina()
{
    if (!m_pagina)
        return;
    // Texts are evaluated after the rows, with this page's number in the environment, so Page()
    // and Page$() in a footer give this page's number.
    m_ambiente.pagina = m_pagina->numero;
    for (const TestoModello &t : m_modello.testi) {
        if (!t.visibile)
            continue;
        // The lines of a text object follow one another from the top of its rectangle, each as
        // high as its font's line. An expression that fails prints an empty line.
        int y = t.rect.top();
        const int lh = m_misura.altezzaRiga(t.font);
        for (const QString &e : t.righe) {
            QString errore;
            const auto testo = valuta(e, m_ambiente, &errore);
            const QStringList righe =
                t.adatta ? aCapo(testo.value_or(QString()), t.rect.width(), t.font, m_misura)
                         : QStringList{tagliato(testo.value_or(QString()), t.rect.width(), t.font, m_misura)};
            for (const QString &r : righe) {
                m_pagina->elementi.push_back(
                    {ElementoPagina::Testo, QRect(t.rect.left(), y, t.rect.width(), lh), r, t.allinea, t.font});
                y += lh;
            }
        }
    }
    // The page is moved out and the slot emptied, so the next row opens a new page.
    ++m_consegnate;
    m_consegna(std::move(*m_pagina));
    m_pagina.reset();
}

// Places one row from its cells' lines. It may close pages and open new ones, header included, as
// it goes, and a row taller than a whole page is split over several pages.
bool Impaginatore::posa(const RigaModello &def, RigaStampata::Tipo tipo, const std::vector<QStringList> &celle,
                        const std::vector<FontModello> *fonti)
{
    const auto col = colonne(def);
    int righeTesto = 1;
    for (const QStringList &c : celle)
        righeTesto = std::max(righeTesto, int(c.size()));
    // The row's line height is the tallest among the fonts of its visible columns, or the list
    // font when there are none.
    int lh = 0;
    for (size_t i = 0; i < col.size(); ++i)
        lh = std::max(lh, m_misura.altezzaRiga(fontDi(def.colonne[col[i].k])));
    if (lh <= 0)
        lh = m_misura.altezzaRiga(m_modello.font);
    const int fondo = m_modello.elenco.top() + m_modello.elenco.height();

    int fatte = 0;
    while (fatte < righeTesto) {
        if (!m_pagina)
            apriPagina();
        // The lines that still fit. With 20000 left, 500 of padding on each side and 4000 per
        // line, (20000 - 1000) / 4000 = 4.
        int spazio = (fondo - m_y - 2 * kSpazioY) / lh;
        // The header is laid from apriPagina itself, so closing the page for it would open another
        // page and lay the header again without end. Its lines that do not fit are dropped
        // instead.
        if (spazio < righeTesto - fatte && m_conRighe && tipo != RigaStampata::Testata) {
            // A line that fits a page of its own starts one rather than being split.
            chiudiPagina();
            continue;
        }
        // On a page with no row yet, even a row that cannot fit is placed, one line per page, so
        // it is never lost and the loop always ends.
        if (spazio <= 0) {
            if (!m_conRighe && tipo != RigaStampata::Testata)
                spazio = 1; // not even one line fits the object: one per page, never lost
            else if (tipo == RigaStampata::Testata)
                return true;
            else {
                chiudiPagina();
                continue;
            }
        }
        // The part of every cell from line fatte, n lines long, goes on this page; a cell with
        // fewer lines contributes what it has.
        const int n = std::min(spazio, righeTesto - fatte);
        const int altezza = n * lh + 2 * kSpazioY;
        RigaStampata riga;
        riga.tipo = tipo;
        riga.alto = m_y;
        riga.altezza = altezza;
        for (size_t i = 0; i < col.size(); ++i) {
            const ColonnaModello &c = def.colonne[col[i].k];
            const QStringList &testo = i < celle.size() ? celle[i] : QStringList();
            const QStringList parte = testo.mid(fatte, n);
            riga.celle.push_back(parte);
            for (int k = 0; k < parte.size(); ++k)
                m_pagina->elementi.push_back(
                    {ElementoPagina::Testo,
                     QRect(col[i].x + kSpazioX, m_y + kSpazioY + k * lh, std::max(0, col[i].w - 2 * kSpazioX), lh),
                     parte[k], c.allinea, fonti && i < fonti->size() ? (*fonti)[i] : fontDi(c)});
            // Vertical separators stand at the left edge of every column but the first, as high as
            // this part of the row.
            if (i > 0) // separator between the columns
                m_pagina->elementi.push_back(
                    {ElementoPagina::Linea, QRect(QPoint(col[i].x, m_y), QPoint(col[i].x, m_y + altezza)), {}, 0, {}});
        }
        // A rule spans from the first column's left edge to the last column's right edge: under
        // the header, and above the totals.
        if (!col.empty()) {
            const int sx = col.front().x, dx = col.back().x + col.back().w;
            if (tipo == RigaStampata::Testata)
                m_pagina->elementi.push_back(
                    {ElementoPagina::Linea, QRect(QPoint(sx, m_y + altezza), QPoint(dx, m_y + altezza)), {}, 0, {}});
            if (tipo == RigaStampata::Totali)
                m_pagina->elementi.push_back(
                    {ElementoPagina::Linea, QRect(QPoint(sx, m_y), QPoint(dx, m_y)), {}, 0, {}});
        }
        m_pagina->righe.push_back(std::move(riga));
        m_y += altezza;
        fatte += n;
        // Only body rows count as content, so a page holding just its header still takes a row too
        // tall for the space left, splitting it rather than opening yet another page.
        if (tipo != RigaStampata::Testata)
            m_conRighe = true;
    }
    return true;
}

// Every visible column is evaluated before anything is placed, so a failing expression leaves the
// whole row out and keeps its message in m_errore for fine. fonti stays parallel to celle, one
// entry per visible column in the order posa recomputes.
bool Impaginatore::riga(const RigaModello &def, RigaStampata::Tipo tipo)
{
    const auto col = colonne(def);
    std::vector<QStringList> celle;
    std::vector<FontModello> fonti;
    for (size_t i = 0; i < col.size(); ++i) {
        const ColonnaModello &c = def.colonne[col[i].k];
        QString errore;
        const auto testo = valuta(c.espressione, m_ambiente, &errore);
        if (!testo) {
            m_errore = errore;
            return false;
        }
        const int w = std::max(0, col[i].w - 2 * kSpazioX);
        fonti.push_back(fontDi(c));
        // A number too wide for its column is kept whole on one line in the reduced font, even
        // when the smallest size still overflows.
        if (const std::optional<FontModello> ridotto = fontCheEntra(testo->trimmed(), w, fontDi(c), m_misura)) {
            fonti.back() = *ridotto;
            celle.push_back({testo->trimmed()});
            continue;
        }
        celle.push_back(c.adatta ? aCapo(*testo, w, fontDi(c), m_misura)
                                 : QStringList{tagliato(*testo, w, fontDi(c), m_misura)});
    }
    return posa(def, tipo, celle, &fonti);
}

bool Impaginatore::dettaglio()
{
    return riga(m_modello.dettaglio, RigaStampata::Dettaglio);
}

bool Impaginatore::totali()
{
    // A layout without a totals line prints nothing here and succeeds.
    if (m_modello.totali.colonne.empty())
        return true;
    return riga(m_modello.totali, RigaStampata::Totali);
}

void Impaginatore::interrompiPagina()
{
    chiudiPagina();
}

bool Impaginatore::fine()
{
    // An empty report still delivers one page with its header and texts.
    if (!m_pagina && m_consegnate == 0)
        apriPagina();
    chiudiPagina();
    // Returns false when any row failed; the message of the last failure stays in m_errore.
    return m_errore.isEmpty();
}

} // namespace vardof::output::report
