/*
 * Prints a layout model from an answer or from a list of lines. SorgenteRisposta exposes the
 * answer's cursor field by field as ValoreReport. The three run functions feed records to an
 * Impaginatore, which resolves names through the callback each one installs and hands finished
 * pages to a Consegna. Pages are measured and drawn in 1/1000 mm through Qt painting. CachePagine
 * serves preview pages by repeating a run and keeping a window of its pages. ScriviPdf runs a
 * layout twice when it prints a page total, once to count and once to draw, and keeps the file
 * only after a complete run.
 */
#include "output/report/StampaReport.h"

#include "core/SommaEsatta.h"
#include "db/Error.h"
#include "platform/OutputFile.h"

#include <QFontMetricsF>
#include <QIODevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace vardof::output::report {

// ---- the answer as a source --------------------------------------------------

ValoreReport valoreDi(const db::FieldValue &v, const db::Column &c)
{
    // A null value reads as empty text, whatever the column's type.
    if (!v)
        return ValoreReport::diTesto(QString());
    // A column with a scale counts as numeric even when isNumeric says no. The value goes along
    // with its double (0 when it does not convert) and its text.
    if (c.isNumeric() || c.scale > 0)
        return ValoreReport::diValore(*v, db::toDouble(*v).value_or(0.0), db::toText(v));
    if (c.typeCode == db::TypeDate || c.typeCode == db::TypeTimestamp) {
        ValoreReport r;
        r.tipo = ValoreReport::Data;
        r.testo = db::toText(v);
        // The date stays unset when the value holds neither a QDate nor a QDateTime; the text is
        // still kept.
        if (const auto *d = std::get_if<QDate>(&*v))
            r.data = *d;
        else if (const auto *dt = std::get_if<QDateTime>(&*v))
            r.data = dt->date();
        return r;
    }
    QString t = db::toText(v);
    // Blob text passes through rtfInChiaro before it is printed.
    if (c.typeCode == db::TypeBlob)
        t = rtfInChiaro(t);
    // A TAB has no width of its own on a page: it is a blank there.
    t.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return ValoreReport::diTesto(t);
}

SorgenteRisposta::SorgenteRisposta(const RispostaDaEsportare &risposta) : m_risposta(risposta) { }
SorgenteRisposta::~SorgenteRisposta() = default;

bool SorgenteRisposta::apri(QString *errore)
{
    try {
        // Each call builds a new cursor, so a second apri starts a new pass; scriviPunti's
        // repeated passes rely on this.
        m_cursore = std::make_unique<CursoreRisposta>(m_risposta);
        m_cursore->apri();
        return true;
    } catch (const db::Error &e) {
        if (errore)
            *errore = e.message();
        // After a failure there is no cursor, so prossimo returns false and campo returns nullopt.
        m_cursore.reset();
        return false;
    }
}

bool SorgenteRisposta::prossimo()
{
    return m_cursore && m_cursore->prossima();
}

std::optional<ValoreReport> SorgenteRisposta::campo(const QString &nome) const
{
    if (!m_cursore)
        return std::nullopt;
    const auto &col = m_cursore->colonne();
    for (int i = 0; i < int(col.size()); ++i) {
        // The alias wins when present, and the first case-insensitive match is taken. The value is
        // read from the current record.
        const QString n = col[size_t(i)].alias.isEmpty() ? col[size_t(i)].name : col[size_t(i)].alias;
        if (n.compare(nome, Qt::CaseInsensitive) == 0)
            return valoreDi(m_cursore->valore(i), col[size_t(i)]);
    }
    return std::nullopt;
}

QStringList SorgenteRisposta::campiConTotale() const
{
    QStringList out;
    if (!m_cursore)
        return out;
    for (const CampoEsportato &c : m_cursore->campi())
        if (conTotale(c.codice) && eNumerico(m_cursore->colonne()[size_t(c.colonna)]))
            out << c.nome;
    return out;
}

qint64 SorgenteRisposta::quanti()
{
    try {
        // -1 means unknown: either no cursor is open or the count failed. Callers then fall back
        // to keep-alives.
        return m_cursore ? m_cursore->conta() : -1;
    } catch (const db::Error &) {
        return -1;
    }
}

const std::vector<CampoEsportato> &SorgenteRisposta::campi() const
{
    // An empty static is returned when no cursor is open, so the returned reference stays valid.
    static const std::vector<CampoEsportato> nessuno;
    return m_cursore ? m_cursore->campi() : nessuno;
}

const std::vector<db::Column> &SorgenteRisposta::colonne() const
{
    static const std::vector<db::Column> nessuna;
    return m_cursore ? m_cursore->colonne() : nessuna;
}

// ---- runs --------------------------------------------------------------------

namespace {

// A total as the layout reads it: its text exact, with its scale, when the
// column's values were; a mask writes it to its last digit.
ValoreReport valoreTotale(const core::SommaEsatta &totale)
{
    // Exact to the last digit in its text, past INT64 too: the masks round
    // from the text.
    return ValoreReport::diValore(totale.comeDouble(), totale.comeDouble(), totale.testo());
}

} // namespace

bool StampaAvanzata(const ModelloReport &modello, SorgenteStampa &sorgente, const DatiStampa &dati, Misuratore &misura,
                    const Impaginatore::Consegna &consegna, platform::RunFeedback *feedback, QString *errore,
                    int *pagine)
{
    if (!sorgente.apri(errore))
        return false;
    // The count is asked for only when there is feedback to show it.
    const qint64 quanti = feedback ? sorgente.quanti() : -1;
    QStringList conTotale = sorgente.campiConTotale();
    // A total asked for in the designer is kept like those of the answer.
    if (modello.conRigaTotali) {
        // Each "Totale.name" in a totals column adds that name. A name that repeats collapses into
        // one map entry below.
        static const QRegularExpression reTotale(QStringLiteral("Totale\\.([A-Za-z0-9_@$]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        for (const ColonnaModello &c : modello.totali.colonne)
            for (auto it = reTotale.globalMatch(c.espressione); it.hasNext();)
                conTotale << it.next().captured(1);
    }
    std::map<QString, core::SommaEsatta> totali;
    for (const QString &n : conTotale)
        totali[n.toUpper()] = core::SommaEsatta();
    bool suRecord = true;

    Impaginatore imp(modello, misura, consegna);
    if (dati.pagineTotali > 0)
        imp.pagineTotali(dati.pagineTotali);
    // Fixed names are tried before fields, so a field named "Titolo" or "Note" cannot be reached
    // by that name. TipoRiga feeds the rows' conditions.
    imp.nomi([&](const QString &nome) -> std::optional<ValoreReport> {
        if (nome == QLatin1String("Titolo"))
            return ValoreReport::diTesto(dati.titolo);
        if (nome == QLatin1String("Note"))
            return ValoreReport::diTesto(dati.note);
        if (nome == QLatin1String("NumeraPagine"))
            return ValoreReport::diTesto(dati.numeraPagine ? QStringLiteral("Si") : QStringLiteral("No"));
        if (nome == QLatin1String("TipoRiga"))
            return ValoreReport::diTesto(suRecord ? QStringLiteral("DETTAGLI") : QStringLiteral("TOTALI"));
        if (nome.startsWith(QLatin1String("Totale."), Qt::CaseInsensitive)) {
            // mid(7) drops the seven characters of "Totale.". An unknown total name falls through
            // to the source under its full name.
            auto it = totali.find(nome.mid(7).toUpper());
            if (it != totali.end())
                return valoreTotale(it->second);
        }
        // Past the last record the fields read as empty: the cursor is spent.
        if (!suRecord)
            return ValoreReport::diTesto(QString());
        return sorgente.campo(nome);
    });

    qint64 n = 0;
    while (sorgente.prossimo()) {
        ++n;
        for (auto &[nome, totale] : totali)
            if (auto v = sorgente.campo(nome))
                totale.aggiungi(v->esatto ? *v->esatto : core::Value(v->numero));
        // On failure the paginator's reason is passed on, and the run stops at this record.
        if (!imp.dettaglio()) {
            if (errore)
                *errore = imp.errore();
            return false;
        }
        if (feedback) {
            if (quanti > 0)
                feedback->step(n, quanti);
            else if (n % 256 == 0)
                feedback->keepAlive();
            if (feedback->interruptRequested()) {
                if (errore)
                    *errore = testoStampaInterrotta();
                return false;
            }
        }
    }
    // The totals line is printed only when some total is kept. A layout with a totals row but no
    // "Totale." names, on an answer without totals, prints none.
    if (!totali.empty()) {
        // This switches before the totals line, so TipoRiga reads TOTALI and plain fields read as
        // empty.
        suRecord = false;
        if (!imp.totali()) {
            if (errore)
                *errore = imp.errore();
            return false;
        }
    }
    imp.fine();
    if (pagine)
        *pagine = imp.pagine();
    return true;
}

bool StampaSemplice(const ModelloReport &modello, const std::vector<std::pair<int, QString>> &righe, Misuratore &misura,
                    const Impaginatore::Consegna &consegna, QString *errore, int *pagine)
{
    // corrente points into righe, which lives for the whole call. Before the first row, the names
    // read as empty text and 0.
    const std::pair<int, QString> *corrente = nullptr;
    Impaginatore imp(modello, misura, consegna);
    imp.nomi([&](const QString &nome) -> std::optional<ValoreReport> {
        if (nome == QLatin1String("Descrizione"))
            return ValoreReport::diTesto(corrente ? corrente->second : QString());
        if (nome == QLatin1String("NumeroPagina"))
            return ValoreReport::diNumero(corrente ? corrente->first : 0,
                                          QString::number(corrente ? corrente->first : 0));
        return std::nullopt;
    });
    int pagina = -1;
    for (const auto &r : righe) {
        // A page break comes whenever a row's page differs from the previous row's, never before
        // the first row. Pages 1, 1, 2 give one break, before the third row.
        if (pagina != -1 && r.first != pagina)
            imp.interrompiPagina();
        pagina = r.first;
        corrente = &r;
        if (!imp.dettaglio()) {
            if (errore)
                *errore = imp.errore();
            return false;
        }
    }
    imp.fine();
    if (pagine)
        *pagine = imp.pagine();
    return true;
}

bool StampaRighe(const ModelloReport &modello, SorgenteStampa &sorgente, const DatiStampa &dati, Misuratore &misura,
                 const Impaginatore::Consegna &consegna, QString *errore, int *pagine)
{
    if (!sorgente.apri(errore))
        return false;
    Impaginatore imp(modello, misura, consegna);
    if (dati.pagineTotali > 0)
        imp.pagineTotali(dati.pagineTotali);
    // Here every name goes to the source: there are no fixed names and no totals.
    imp.nomi([&](const QString &nome) { return sorgente.campo(nome); });
    while (sorgente.prossimo())
        if (!imp.dettaglio()) {
            if (errore)
                *errore = imp.errore();
            return false;
        }
    imp.fine();
    if (pagine)
        *pagine = imp.pagine();
    return true;
}

// ---- drawing -------------------------------------------------------------------

namespace {

QFont fontQt(const FontModello &f)
{
    QFont q(f.nome);
    // Where no Courier is installed the stand-in must still be fixed-pitch,
    // or the text pages lose their columns.
    if (f.nome.startsWith(QLatin1String("Courier"), Qt::CaseInsensitive))
        q.setStyleHint(QFont::TypeWriter);
    q.setPointSizeF(f.punti);
    q.setBold(f.grassetto);
    q.setItalic(f.corsivo);
    q.setUnderline(f.sottolineato);
    q.setStrikeOut(f.barrato);
    return q;
}

double unitaPerPixel(const QPaintDevice *d)
{
    // An inch is 25.4 mm, which is 25400 units, so at 600 dpi one pixel is about 42.33 units.
    return 25400.0 / double(d->logicalDpiX());
}

} // namespace

MisuratoreDispositivo::MisuratoreDispositivo(QPaintDevice *dispositivo) : m_dispositivo(dispositivo) { }

int MisuratoreDispositivo::larghezza(const QString &testo, const FontModello &font)
{
    QFontMetricsF m(fontQt(font), m_dispositivo);
    // Rounding up means a text is never measured narrower than it draws on this device: 100.2
    // pixels at 600 dpi gives 4242.
    return int(std::ceil(m.horizontalAdvance(testo) * unitaPerPixel(m_dispositivo)));
}

int MisuratoreDispositivo::altezzaRiga(const FontModello &font)
{
    QFontMetricsF m(fontQt(font), m_dispositivo);
    return int(std::ceil(m.height() * unitaPerPixel(m_dispositivo)));
}

QPageLayout layoutPagina(const ModelloReport &m)
{
    const double w = m.larghezzaPagina / 1000.0, h = m.altezzaPagina / 1000.0;
    // In landscape the shorter side is passed as the width and the page is then turned, whatever
    // order the model stores the sides in.
    const QSizeF mm = m.orizzontale ? QSizeF(std::min(w, h), std::max(w, h)) : QSizeF(w, h);
    QPageSize formato(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // Margins are zero because model rectangles are measured from the page's edge.
    return QPageLayout(formato, m.orizzontale ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

Disegnatore::Disegnatore(QPainter &pittore, QPagedPaintDevice &dispositivo)
    : m_pittore(pittore)
    , m_dispositivo(dispositivo)
{
}

void Disegnatore::disegna(const PaginaReport &pagina)
{
    // The device starts on its first page, so newPage is called only before the second and later
    // pages.
    if (!m_prima)
        m_dispositivo.newPage();
    m_prima = false;
    DisegnaPagina(m_pittore, pagina, 1.0 / unitaPerPixel(&m_dispositivo));
}

void DisegnaPagina(QPainter &pittore, const PaginaReport &pagina, double s)
{
    // Converts a rectangle in units to device pixels with the scale s.
    auto px = [&](const QRect &r) { return QRectF(r.left() * s, r.top() * s, r.width() * s, r.height() * s); };
    QPen penna(Qt::black);
    // std::max keeps the pen at least one device pixel wide when the scale is small.
    penna.setWidthF(std::max(1.0, 150 * s)); // 0.15 mm
    for (const ElementoPagina &e : pagina.elementi) {
        if (e.tipo == ElementoPagina::Linea) {
            pittore.setPen(penna);
            // A line element runs from its top-left corner to its bottom-right corner, inclusive;
            // a height of 1 gives a horizontal line.
            pittore.drawLine(
                QPointF(e.rect.left() * s, e.rect.top() * s),
                QPointF((e.rect.left() + e.rect.width() - 1) * s, (e.rect.top() + e.rect.height() - 1) * s));
            continue;
        }
        pittore.setFont(fontQt(e.font));
        pittore.setPen(QColor(e.font.rosso, e.font.verde, e.font.blu));
        // 2 is right, 1 is centred, and any other value is left.
        const Qt::Alignment a = e.allinea == 2 ? Qt::AlignRight : e.allinea == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
        // The paginator made every text fit its cell as measured with the
        // device's fonts; drawn at another resolution (the preview's screen)
        // a text may come out a little wider. It then goes on into the
        // column's spacing rather than lose a digit at the cell's edge.
        pittore.drawText(px(e.rect), int(a | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip), e.testo);
    }
}

namespace {

// QPdfWriter writes through this into the output file.
class DispositivoUscita : public QIODevice
{
public:
    // The device opens itself for writing, so QPdfWriter can write as soon as it is made.
    explicit DispositivoUscita(platform::OutputFile &f) : m_file(f) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // A write is all or nothing: a failed write reports -1 and never a partial length.
    qint64 writeData(const char *data, qint64 len) override { return m_file.write(data, len) ? len : -1; }

private:
    platform::OutputFile &m_file;
};

} // namespace

namespace {

// Ends a preview's run once the pages it wanted are made.
struct BastaPagine
{ };

} // namespace

// The window holds at least one page.
CachePagine::CachePagine(Corsa corsa, bool serveTotale, int capienza)
    : m_corsa(std::move(corsa))
    , m_capienza(std::max(1, capienza))
    , m_serveTotale(serveTotale)
{
}

bool CachePagine::corri(int da, int a, Misuratore &misura, QString *errore, const std::function<void()> &ogniPagina,
                        int *contate)
{
    ++m_corse;
    // The previous run's pages are dropped, so a pointer returned by pagina() before this run no
    // longer points to a kept page.
    m_tenute.clear();
    auto consegna = [&](PaginaReport &&p) {
        if (ogniPagina)
            ogniPagina();
        const int numero = p.numero;
        // Every page is still made, since the paginator must pass through it, but only pages
        // inside the window are kept.
        if (numero >= da && numero <= a)
            m_tenute.push_back(std::move(p));
        // When not counting, the run is cut by throwing BastaPagine once page a is delivered; this
        // is caught below as success. When counting, the run goes to its end.
        if (!contate && numero >= a)
            throw BastaPagine{};
    };
    try {
        // The page total is passed only when the layout prints one; otherwise the run gets 0.
        if (!m_corsa(misura, consegna, m_serveTotale ? m_pagine : 0, errore, contate)) {
            m_tenute.clear();
            return false;
        }
    } catch (const BastaPagine &) {
    } catch (const StampaInterrotta &) {
        m_tenute.clear();
        if (errore)
            *errore = testoStampaInterrotta();
        return false;
    }
    return true;
}

bool CachePagine::conta(Misuratore &misura, QString *errore, const std::function<void()> &ogniPagina)
{
    // With m_pagine at zero, the counting run is told there is no total, and pagina() puts no
    // upper bound on page numbers meanwhile.
    m_pagine = 0;
    QString e;
    int n = 0;
    // Pages that print "of y" are made again once y is known.
    if (!corri(1, m_capienza, misura, &e, ogniPagina, &n)) {
        if (errore)
            *errore = e;
        return false;
    }
    m_pagine = n;
    if (m_serveTotale)
        m_tenute.clear();
    return true;
}

const PaginaReport *CachePagine::pagina(int n, Misuratore &misura, QString *errore,
                                        const std::function<void()> &ogniPagina)
{
    // Asking beyond the counted total returns null without a reason. Before conta, only n < 1 is
    // refused.
    if (n < 1 || (m_pagine > 0 && n > m_pagine))
        return nullptr;
    for (const PaginaReport &p : m_tenute)
        if (p.numero == n)
            return &p;
    // Around the page asked for, more after it than before: pages are
    // mostly read forward.
    const int prima = (m_capienza - 1) / 3;
    // With capienza 10, prima is 3: page 20 gives the window 17..26, and page 2 gives 1..10.
    const int da = std::max(1, n - prima);
    const int a = da + m_capienza - 1;
    if (!corri(da, a, misura, errore, ogniPagina, nullptr))
        return nullptr;
    for (const PaginaReport &p : m_tenute)
        if (p.numero == n)
            return &p;
    // The run ended before page n, so the answer has fewer pages than asked for.
    if (errore)
        *errore = QStringLiteral("pagina %1 non prodotta dalla stampa").arg(n);
    return nullptr;
}

bool contaPagine(const ModelloReport &m)
{
    for (const TestoModello &t : m.testi)
        for (const QString &r : t.righe)
            if (r.contains(QLatin1String("TotalPages$"), Qt::CaseInsensitive))
                return true;
    return false;
}

void AvanzamentoPagine::fine()
{
    if (m_feedback)
        m_feedback->line(QStringLiteral("Pagine stampate: %1").arg(m_fatte));
}

QString testoStampaInterrotta()
{
    return QStringLiteral("Stampa interrotta");
}

void AvanzamentoPagine::pagina()
{
    ++m_fatte;
    if (!m_feedback)
        return;
    // Progress shows steps when the total is known, and keep-alives otherwise.
    if (m_totale > 0)
        m_feedback->step(m_fatte, m_totale);
    else
        m_feedback->keepAlive();
    if (m_feedback->interruptRequested())
        throw StampaInterrotta{};
}

bool ScriviPdf(const QString &percorso, const ModelloReport &modello, const Corsa &corsa, QString *errore, int *pagine,
               platform::RunFeedback *feedback)
{
    platform::OutputFile file(percorso);
    if (!file.open()) {
        if (errore)
            *errore = file.errorString();
        return false;
    }
    bool ok = false;
    // This copy outlives the inner scope, so the number of printed pages can be reported after the
    // commit.
    AvanzamentoPagine stampate(feedback, 0);
    {
        // The device, the writer and the painter end inside this scope, so all writing is over
        // before the file is committed.
        DispositivoUscita uscita(file);
        QPdfWriter pdf(&uscita);
        // The measurer uses this same device, so text measured at 600 dpi is drawn at 600 dpi.
        pdf.setResolution(600);
        pdf.setPageLayout(layoutPagina(modello));
        pdf.setCreator(QStringLiteral("VardoF"));
        MisuratoreDispositivo misura(&pdf);
        int totale = 0;
        // The first run draws nothing: it only counts pages into totale, and runs only when a text
        // prints the total.
        if (contaPagine(modello)) {
            // Counting the pages is a whole run too: it can be stopped.
            auto contata = [feedback](PaginaReport &&) {
                if (!feedback)
                    return;
                // Each counted page keeps the feedback alive, and a stop request throws out of the
                // counting run.
                feedback->keepAlive();
                if (feedback->interruptRequested())
                    throw StampaInterrotta{};
            };
            try {
                // Returning from inside the scope skips the commit, so nothing of the file stays.
                if (!corsa(misura, contata, 0, errore, &totale))
                    return false;
            } catch (const StampaInterrotta &) {
                if (errore)
                    *errore = testoStampaInterrotta();
                return false;
            }
        }
        QPainter pittore;
        if (!pittore.begin(&pdf)) {
            if (errore)
                *errore = QStringLiteral("il file PDF non si apre in scrittura");
            return false;
        }
        Disegnatore disegno(pittore, pdf);
        AvanzamentoPagine avanzamento(feedback, totale);
        try {
            // The drawing run gets totale, which is 0 when the pages were not counted.
            ok = corsa(
                misura,
                [&](PaginaReport &&p) {
                    disegno.disegna(p);
                    avanzamento.pagina();
                },
                totale, errore, pagine);
        } catch (const StampaInterrotta &) {
            ok = false;
            if (errore)
                *errore = testoStampaInterrotta();
        }
        pittore.end();
        stampate = avanzamento;
    }
    if (!ok)
        return false; // the output file is dropped: nothing of a partial print stays
    // The file is committed only after a complete run, and the printed count is reported only
    // after a successful commit.
    if (!file.commit()) {
        if (errore)
            *errore = file.errorString();
        return false;
    }
    stampate.fine();
    return true;
}

} // namespace vardof::output::report
