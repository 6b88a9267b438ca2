/*
 * A modal preview of a report. On opening, the window counts the pages through CachePagine. After
 * that it draws only the requested page, into one image at the current zoom. Printing and saving
 * as PDF run the same Corsa again on their own devices. Each run is wrapped in a Corso: the
 * buttons are disabled, progress and "Interrompi" are shown, and m_inCorso refuses nested runs. To
 * stop a run, interrompi() is called. The feedback's interruption check then reports it, and the
 * per-page callbacks throw StampaInterrotta out of the run.
 */
#include "output/report/ui/FinestraAnteprima.h"

#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/Services.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vardof::output::report {

namespace {

constexpr double kDpiSchermo = 96.0;

} // namespace

// While a run goes: the progress and "Interrompi" shown, every other
// button off (a second run, a page change or closing would pull the pages
// from under the one going).
class FinestraAnteprima::Corso
{
public:
    // Records the enabled state of each button before disabling it, so the destructor can put back
    // exactly what was enabled.
    explicit Corso(FinestraAnteprima &f) : m_f(f)
    {
        m_f.m_inCorso = true;
        m_f.m_interrompi = false;
        for (QPushButton *b : m_f.m_bottoni) {
            m_abilitati << b->isEnabled();
            b->setEnabled(false);
        }
        m_f.m_progresso->setValue(0);
        m_f.m_progresso->show();
        m_f.m_interrompiBottone->show();
        m_f.m_interrompiBottone->setEnabled(true);
        m_f.m_feedback.restartThrottle();
    }
    ~Corso()
    {
        // Any button without a saved state is enabled.
        for (int i = 0; i < m_f.m_bottoni.size(); ++i)
            m_f.m_bottoni[i]->setEnabled(m_abilitati.value(i, true));
        m_f.m_progresso->hide();
        m_f.m_interrompiBottone->hide();
        m_f.m_inCorso = false;
    }

private:
    FinestraAnteprima &m_f;
    QList<bool> m_abilitati;
};

FinestraAnteprima::FinestraAnteprima(QWidget *parent, const QString &titolo, const ModelloReport &modello, Corsa corsa)
    : QDialog(parent)
    , m_modello(modello)
{
    setObjectName(QStringLiteral("FinestraAnteprima"));
    setWindowTitle(titolo);
    resize(900, 1000);
    auto *v = new QVBoxLayout(this);
    v->addLayout(creaBarra());
    v->addLayout(creaCorso());
    v->addWidget(creaFoglio(), 1);

    // The interruption check first calls the controllo hook, when one is set, and then reports the
    // flag set by interrompi().
    m_feedback.onProgress = [this](int p) { m_progresso->setValue(p); };
    m_feedback.interruption = [this] {
        if (controllo)
            controllo();
        return m_interrompi;
    };

    // Pages are measured on a high-resolution printer with the layout's page, so the page breaks
    // in the preview match those of a printed run.
    m_misura = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_misura->setPageLayout(layoutPagina(m_modello));
    m_corsa = std::move(corsa);
    m_cache = std::make_unique<CachePagine>(m_corsa, contaPagine(m_modello));

    // When counting fails or is interrupted, the window hides itself with the reason in errore().
    // m_pagine stays 0, so vaiAPagina refuses every page.
    if (!contaPagineAllApertura()) {
        hide();
        return;
    }
    m_pagine = m_cache->pagine();
    vaiAPagina(1);
}

// Page navigation, zoom, printing, saving and closing, in one row.
QLayout *FinestraAnteprima::creaBarra()
{
    auto *barra = new QHBoxLayout;
    // Every button goes into m_bottoni so that Corso can disable it. autoDefault is off so that
    // Enter does not press one.
    auto bottone = [&](const char *nome, const QString &testo) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        barra->addWidget(b);
        m_bottoni << b;
        return b;
    };
    QPushButton *prima = bottone("ButtonPrima", QStringLiteral("|<"));
    QPushButton *indietro = bottone("ButtonIndietro", QStringLiteral("<"));
    m_pagina = new QLabel(this);
    m_pagina->setObjectName(QStringLiteral("LabelPagina"));
    barra->addWidget(m_pagina);
    QPushButton *avanti = bottone("ButtonAvanti", QStringLiteral(">"));
    QPushButton *ultima = bottone("ButtonUltima", QStringLiteral(">|"));
    QPushButton *piu = bottone("ButtonZoomPiu", QStringLiteral("Zoom +"));
    QPushButton *meno = bottone("ButtonZoomMeno", QStringLiteral("Zoom -"));
    QPushButton *larghezza = bottone("ButtonAdattaLarghezza", QStringLiteral("Larghezza pagina"));
    QPushButton *intera = bottone("ButtonPaginaIntera", QStringLiteral("Pagina intera"));
    barra->addStretch();
    QPushButton *stampa = bottone("ButtonStampa", QStringLiteral("&Stampa..."));
    QPushButton *pdf = bottone("ButtonSalvaPdf", QStringLiteral("Salva &PDF..."));
    QPushButton *chiudi = bottone("ButtonChiudi", QStringLiteral("Ch&iudi"));

    connect(prima, &QPushButton::clicked, this, [this] { vaiAPagina(1); });
    connect(indietro, &QPushButton::clicked, this, [this] { vaiAPagina(std::max(1, m_corrente - 1)); });
    // The result is kept within 1..m_pagine; vaiAPagina would also refuse anything outside that
    // range.
    connect(avanti, &QPushButton::clicked, this, [this] { vaiAPagina(std::min(m_pagine, m_corrente + 1)); });
    connect(ultima, &QPushButton::clicked, this, [this] { vaiAPagina(m_pagine); });
    // Each press multiplies the zoom by 1.25 (1 → 1.25 → 1.5625), and zoom() keeps it within
    // 0.2–5.
    connect(piu, &QPushButton::clicked, this, [this] { zoom(m_zoom * 1.25); });
    connect(meno, &QPushButton::clicked, this, [this] { zoom(m_zoom / 1.25); });
    connect(larghezza, &QPushButton::clicked, this, [this] {
        const double mm = m_modello.larghezzaPagina / 1000.0;
        // Converts the page width from 1/1000 mm to screen pixels at 96 dpi, e.g. 210000 → 210 mm
        // → 793.7 px at zoom 1. A viewport 814 px wide then gives (814 − 20) / 793.7 ≈ 1.0.
        zoom((m_area->viewport()->width() - 20) / (mm / 25.4 * kDpiSchermo));
    });
    connect(intera, &QPushButton::clicked, this, [this] {
        const double l = m_modello.larghezzaPagina / 25400.0 * kDpiSchermo;
        const double a = m_modello.altezzaPagina / 25400.0 * kDpiSchermo;
        // Takes the smaller of the two factors, so that both the width and the height of the page
        // fit the viewport less 20 px.
        zoom(std::min((m_area->viewport()->width() - 20) / l, (m_area->viewport()->height() - 20) / a));
    });
    connect(stampa, &QPushButton::clicked, this, &FinestraAnteprima::ButtonStampaClick);
    connect(pdf, &QPushButton::clicked, this, &FinestraAnteprima::ButtonSalvaPdfClick);
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    return barra;
}

// The progress of a run with "Interrompi", hidden between runs.
QLayout *FinestraAnteprima::creaCorso()
{
    auto *corso = new QHBoxLayout;
    m_progresso = new QProgressBar(this);
    m_progresso->setObjectName(QStringLiteral("ProgressBar"));
    // The bar shows a percentage. It stays hidden until a Corso shows it.
    m_progresso->setRange(0, 100);
    m_interrompiBottone = new QPushButton(QStringLiteral("&Interrompi"), this);
    m_interrompiBottone->setObjectName(QStringLiteral("ButtonInterrompi"));
    m_interrompiBottone->setAutoDefault(false);
    corso->addWidget(m_progresso, 1);
    corso->addWidget(m_interrompiBottone);
    m_progresso->hide();
    m_interrompiBottone->hide();
    connect(m_interrompiBottone, &QPushButton::clicked, this, &FinestraAnteprima::ButtonInterrompiClick);
    return corso;
}

// The page shown, on a dark ground.
QWidget *FinestraAnteprima::creaFoglio()
{
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("Anteprima"));
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    m_foglio = new QLabel;
    m_foglio->setObjectName(QStringLiteral("Foglio"));
    m_area->setWidget(m_foglio);
    return m_area;
}

// The count is known before the opener runs the window: a layout that
// does not suit the answer is told by the opener instead of an empty
// preview. The window is up meanwhile, modal, with the count going and
// "Interrompi". False (the reason in errore()) when it failed or stopped.
bool FinestraAnteprima::contaPagineAllApertura()
{
    // The window is shown and made modal before counting starts, so that the progress and
    // "Interrompi" can be reached while the count runs.
    setWindowModality(Qt::ApplicationModal);
    show();
    Corso corso(*this);
    // A 0..0 range makes QProgressBar show a busy indicator instead of a percentage.
    m_progresso->setRange(0, 0); // how many pages is what is being found out
    MisuratoreDispositivo misura(m_misura.get());
    int fatte = 0;
    const bool contate = m_cache->conta(misura, &m_errore, [&] {
        m_feedback.step(++fatte, 0);
        // Throwing here ends the count; conta then returns false with the reason.
        if (m_feedback.interruptRequested())
            throw StampaInterrotta{};
    });
    // The range is restored here, so later runs show a percentage.
    m_progresso->setRange(0, 100);
    return contate;
}

FinestraAnteprima::~FinestraAnteprima() = default;

bool FinestraAnteprima::vaiAPagina(int n)
{
    // Refused while a run is going (the cache is in use) and for page numbers outside 1..m_pagine.
    if (m_inCorso || n < 1 || n > m_pagine)
        return false;
    QString errore;
    const PaginaReport *p = nullptr;
    {
        Corso corso(*this);
        int fatte = 0;
        MisuratoreDispositivo misura(m_misura.get());
        p = m_cache->pagina(n, misura, &errore, [&] {
            ++fatte;
            // Not before the window shows: pending input would reach the
            // window underneath while this one is being built.
            if (isVisible())
                m_feedback.step(fatte, n);
            if (m_feedback.interruptRequested())
                throw StampaInterrotta{};
        });
    }
    if (!p) {
        m_errore = errore;
        // An interruption is not reported; any other failure is. In both cases m_corrente and the
        // image shown stay as they were.
        if (errore != testoStampaInterrotta())
            platform::error(QStringLiteral("Anteprima non disponibile:\r") + errore);
        return false;
    }
    m_corrente = n;
    // Drawn at the zoom of the moment into one picture: the only page held
    // as pixels.
    const double dpi = kDpiSchermo * m_zoom;
    // The page is sized from 1/1000 mm at 96 dpi times the zoom. At zoom 1, 210000 × 297000
    // becomes 793.7 × 1122.5, rounded to 794 × 1123 px.
    const QSize dimensione(int(std::lround(m_modello.larghezzaPagina / 25400.0 * dpi)),
                           int(std::lround(m_modello.altezzaPagina / 25400.0 * dpi)));
    m_immagine = QImage(dimensione, QImage::Format_RGB32);
    // 96 dpi ÷ 0.0254 ≈ 3780 dots per metre at zoom 1, so fonts drawn on the image are sized for
    // this dpi.
    const int dpm = int(std::lround(dpi / 0.0254));
    m_immagine.setDotsPerMeterX(dpm);
    m_immagine.setDotsPerMeterY(dpm);
    m_immagine.fill(Qt::white);
    {
        QPainter pittore(&m_immagine);
        pittore.setRenderHint(QPainter::Antialiasing);
        pittore.setRenderHint(QPainter::TextAntialiasing);
        // dpi / 25400 is device pixels per 1/1000 mm, the unit DisegnaPagina takes.
        DisegnaPagina(pittore, *p, dpi / 25400.0);
    }
    mostra();
    return true;
}

void FinestraAnteprima::mostra()
{
    m_foglio->setPixmap(QPixmap::fromImage(m_immagine));
    // The label takes the size of the image, so the scroll area can scroll a page larger than the
    // viewport.
    m_foglio->resize(m_immagine.size());
    aggiornaPagina();
}

void FinestraAnteprima::zoom(double fattore)
{
    fattore = std::clamp(fattore, 0.2, 5.0);
    // Nothing happens when the clamped value matches the current zoom, or when no page has been
    // shown yet. Otherwise the current page is fetched and drawn again.
    if (std::abs(fattore - m_zoom) < 1e-6 || m_corrente < 1)
        return;
    m_zoom = fattore;
    vaiAPagina(m_corrente);
}

void FinestraAnteprima::aggiornaPagina()
{
    m_pagina->setText(QStringLiteral("Pagina %1 di %2").arg(m_corrente).arg(m_pagine));
}

void FinestraAnteprima::reject()
{
    // Escape or closing the window while a run is going asks the run to stop instead of closing
    // the window.
    if (m_inCorso) {
        interrompi();
        return;
    }
    QDialog::reject();
}

void FinestraAnteprima::ButtonInterrompiClick()
{
    if (platform::confirm(QStringLiteral("Interrompere la stampa?")))
        interrompi();
}

bool FinestraAnteprima::stampaSu(QPrinter &printer)
{
    if (m_inCorso)
        return false; // the run going holds the pages; its end is told by it
    Corso corso(*this);
    m_errore.clear();
    // Printing to a file writes it straight away: as a PDF of ours it is
    // written beside the target and put in place only when complete.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return ScriviPdf(printer.outputFileName(), m_modello, m_corsa, &m_errore, nullptr, &m_feedback);
    MisuratoreDispositivo misura(&printer);
    int totale = 0;
    // Progress is measured against the count the preview made.
    AvanzamentoPagine avanzamento(&m_feedback, m_pagine);
    try {
        // "of y" as this printer lays the pages out.
        if (contaPagine(m_modello)
            && !m_corsa(
                misura,
                [&](PaginaReport &&) {
                    m_feedback.keepAlive();
                    if (m_feedback.interruptRequested())
                        throw StampaInterrotta{};
                },
                0, &m_errore, &totale))
            return false;
        QPainter pittore;
        if (!pittore.begin(&printer)) {
            m_errore = QStringLiteral("la stampante non accetta la stampa");
            return false;
        }
        Disegnatore disegno(pittore, printer);
        // The second run draws each page as it arrives and passes on the total found by the first
        // run.
        const bool ok = m_corsa(
            misura,
            [&](PaginaReport &&p) {
                disegno.disegna(p);
                avanzamento.pagina();
            },
            totale, &m_errore, nullptr);
        pittore.end();
        // The closing line with the pages printed appears only when the run completed.
        if (ok)
            avanzamento.fine();
        return ok;
    } catch (const StampaInterrotta &) {
        m_errore = testoStampaInterrotta();
        // abort() drops the printer job, so an interrupted print sends nothing to the printer.
        printer.abort();
        return false;
    }
}

void FinestraAnteprima::ButtonStampaClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // The print dialog opens with the layout's page size and orientation; cancelling it does
    // nothing.
    printer.setPageLayout(layoutPagina(m_modello));
    QPrintDialog dialogo(&printer, this);
    dialogo.setWindowTitle(QStringLiteral("Stampa"));
    if (dialogo.exec() != QDialog::Accepted)
        return;
    // An interruption by the user is not reported as an error.
    if (!stampaSu(printer) && m_errore != testoStampaInterrotta())
        platform::error(QStringLiteral("Stampa non eseguita:\r") + m_errore);
}

bool FinestraAnteprima::salvaPdf(const QString &file)
{
    if (m_inCorso)
        return false;
    QString errore;
    bool ok = false;
    {
        // The Corso ends before any error message is shown, so the buttons are back behind the
        // message box.
        Corso corso(*this);
        ok = ScriviPdf(file, m_modello, m_corsa, &errore, nullptr, &m_feedback);
    }
    if (!ok) {
        if (errore != testoStampaInterrotta())
            platform::error(QStringLiteral("Impossibile salvare il file PDF \"") + file + QStringLiteral("\":\r")
                            + errore);
        return false;
    }
    return true;
}

void FinestraAnteprima::ButtonSalvaPdfClick()
{
    const auto file = platform::fileDialogs().saveFile(QStringLiteral("Salva PDF"), QString(),
                                                       QStringLiteral("File PDF (*.pdf)|*.pdf|Tutti i file (*.*)|*.*"),
                                                       QStringLiteral("pdf"));
    // No file is saved when the dialog returns no path.
    if (file)
        salvaPdf(*file);
}

} // namespace vardof::output::report
