/*
 * Shows one chart in its own top-level window, which is deleted when closed, and prints it or
 * saves it as PDF or PNG. The chart on screen and each output are built separately by
 * costruisciGrafico from the stored choice, data and texts. disegna puts a fresh chart into a
 * throwaway scene, lays it out at a requested size and renders it scaled into the target. Print
 * and PDF share one A4 landscape page with 12 mm margins, laid out at the page size in 96-dpi
 * pixels; PNG uses twice the view's pixels. The printer is asked for through a replaceable hook.
 */
#include "output/report/ui/grafico/FinestraGrafico.h"

#include "output/report/ui/grafico/Grafico.h"
#include "platform/FileDialogs.h"
#include "platform/Hooks.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"
#include "platform/Services.h"

#include <QBuffer>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::output::report {

namespace {

QPageLayout paginaGrafico()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

} // namespace

// The default asks with the system print dialog, run modally; true only when the user accepts.
FinestraGrafico::SceltaStampante::Funzione FinestraGrafico::SceltaStampante::predefinita()
{
    return [](QPrinter &stampante, QWidget *padre) {
        QPrintDialog dialogo(&stampante, padre);
        dialogo.setWindowTitle(QStringLiteral("Stampa"));
        return dialogo.exec() == QDialog::Accepted;
    };
}

FinestraGrafico::FinestraGrafico(QWidget *parent, const SceltaGrafico &scelta, DatiGrafico dati,
                                 const TestiGrafico &testi)
    : QWidget(parent, Qt::Window)
    , m_scelta(scelta)
    , m_dati(std::move(dati))
    , m_testi(testi)
{
    setObjectName(QStringLiteral("FinestraGrafico"));
    // Ch&iudi closes and so destroys the window; any pointer kept to it is dangling afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("STAMPA GRAFICO"));

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    auto *bottoni = new QHBoxLayout;
    auto bottone = [&](const char *nome, const QString &testo) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        // Not auto-default, so Enter in the window presses none of the buttons.
        b->setAutoDefault(false);
        bottoni->addWidget(b);
        return b;
    };
    ButtonStampa = bottone("ButtonStampa", QStringLiteral("&Stampa..."));
    ButtonSalvaPdf = bottone("ButtonSalvaPdf", QStringLiteral("Salva &PDF..."));
    ButtonSalvaPng = bottone("ButtonSalvaPng", QStringLiteral("Salva P&NG..."));
    bottoni->addStretch();
    ButtonChiudi = bottone("ButtonChiudi", QStringLiteral("Ch&iudi"));
    l->addLayout(bottoni);

    m_vista = new QChartView(costruisciGrafico(m_scelta, m_dati, m_testi), this);
    m_vista->setObjectName(QStringLiteral("VistaGrafico"));
    m_vista->setRenderHint(QPainter::Antialiasing);
    l->addWidget(m_vista, 1);

    connect(ButtonStampa, &QPushButton::clicked, this, &FinestraGrafico::ButtonStampaClick);
    connect(ButtonSalvaPdf, &QPushButton::clicked, this, &FinestraGrafico::ButtonSalvaPdfClick);
    connect(ButtonSalvaPng, &QPushButton::clicked, this, &FinestraGrafico::ButtonSalvaPngClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QWidget::close);

    // Large enough for the category names of a dozen cities to be read
    // whole (550 x 350 left them cut), within a 1024 x 768 screen.
    setGeometry(80, 100, kLarghezza, kAltezza);
}

QChart *FinestraGrafico::grafico() const
{
    return m_vista->chart();
}

// The chart lives only in the local scene and is deleted with it on return.
void FinestraGrafico::disegna(QPainter &pittore, const QRectF &destinazione, const QSizeF &dimensione) const
{
    QGraphicsScene scena;
    QChart *g = costruisciGrafico(m_scelta, m_dati, m_testi);
    scena.addItem(g); // the scene owns it from here
    // The chart lays itself out through posted events, and again when the
    // category names are fitted to the room it found.
    for (int giro = 0; giro < 4; ++giro) {
        g->setGeometry(QRectF(QPointF(0, 0), dimensione));
        QCoreApplication::sendPostedEvents();
    }
    // The scene rectangle matches the layout size exactly, so KeepAspectRatio maps the whole chart
    // into destinazione, filling it when both have the same shape.
    scena.setSceneRect(QRectF(QPointF(0, 0), dimensione));
    pittore.setRenderHint(QPainter::Antialiasing);
    pittore.setRenderHint(QPainter::TextAntialiasing);
    scena.render(&pittore, destinazione, scena.sceneRect(), Qt::KeepAspectRatio);
}

// The PDF is built in memory and the file is written only after the painter has ended, so a
// painter that cannot start leaves no file behind.
bool FinestraGrafico::salvaPdf(const QString &file)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter scrittore(&buffer);
        scrittore.setPageLayout(paginaGrafico());
        scrittore.setResolution(300);
        scrittore.setTitle(m_testi.titolo);
        scrittore.setCreator(QStringLiteral("VardoF"));
        QPainter pittore;
        if (!pittore.begin(&scrittore)) {
            platform::error(QStringLiteral("Impossibile salvare il file PDF \"") + file
                            + QStringLiteral("\":\rimpossibile disegnare la pagina"));
            return false;
        }
        // Example: 297 x 210 mm less 24 mm of margins is 273 x 186 mm, about 3224 x 2197 dots at
        // 300 dpi and so a layout of about 1032 x 703.
        const QRectF pagina = scrittore.pageLayout().paintRectPixels(scrittore.resolution());
        // Laid out as on a screen of 96 dots per inch: the chart's fonts keep
        // their usual size against the page.
        const QSizeF dimensione = pagina.size() * 96.0 / scrittore.resolution();
        disegna(pittore, QRectF(QPointF(0, 0), pagina.size()), dimensione);
        pittore.end();
    }
    QString motivo;
    if (!platform::OutputFile::writeAll(file, pdf, &motivo)) {
        platform::error(QStringLiteral("Impossibile salvare il file PDF \"") + file + QStringLiteral("\":\r") + motivo);
        return false;
    }
    return true;
}

bool FinestraGrafico::salvaPng(const QString &file)
{
    // Twice the window's dots for sharpness; laid out at least 1000 wide,
    // so that a small window's cut category names come out whole.
    QSizeF dimensione = m_vista->size();
    // Example: an 800 x 500 view is laid out at 1000 x 625 and drawn into a 1600 x 1000 image, the
    // same shape; a zero-width view keeps its size.
    if (dimensione.width() < 1000 && dimensione.width() > 0)
        dimensione *= 1000 / dimensione.width();
    QImage immagine(m_vista->size() * 2, QImage::Format_ARGB32_Premultiplied);
    // A white background under the chart instead of the image's uninitialised pixels.
    immagine.fill(Qt::white);
    {
        // The painter ends when this block closes, before the image is encoded.
        QPainter pittore(&immagine);
        disegna(pittore, QRectF(QPointF(0, 0), QSizeF(immagine.size())), dimensione);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QString motivo;
    // An encoding failure gets its own reason; otherwise the reason comes from writeAll, and an
    // empty reason counts as success.
    if (!immagine.save(&buffer, "PNG"))
        motivo = QStringLiteral("immagine non codificata");
    else
        platform::OutputFile::writeAll(file, png, &motivo);
    if (!motivo.isEmpty()) {
        platform::error(QStringLiteral("Impossibile salvare il file PNG \"") + file + QStringLiteral("\":\r") + motivo);
        return false;
    }
    return true;
}

void FinestraGrafico::ButtonStampaClick()
{
    // HighResolution lets the painter work at the printer's own resolution.
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setPageLayout(paginaGrafico());
    stampante.setDocName(QStringLiteral("STAMPA GRAFICO"));
    // Cancelling the printer choice ends quietly, with no message.
    if (!platform::hooks::di<SceltaStampante>()(stampante, this))
        return;
    QPainter pittore;
    if (!pittore.begin(&stampante)) {
        platform::error(QStringLiteral("Stampa non eseguita:\rla stampante non accetta il lavoro"));
        return;
    }
    const QRectF pagina = stampante.pageLayout().paintRectPixels(stampante.resolution());
    // Laid out at the same 96-dpi size as the PDF page, then scaled onto the printer's dots.
    disegna(pittore, QRectF(QPointF(0, 0), pagina.size()), pagina.size() * 96.0 / stampante.resolution());
    pittore.end();
}

void FinestraGrafico::ButtonSalvaPdfClick()
{
    const auto file = platform::fileDialogs().saveFile(QStringLiteral("Salva PDF"), QString(),
                                                       QStringLiteral("File PDF (*.pdf)|*.pdf|Tutti i file (*.*)|*.*"),
                                                       QStringLiteral("pdf"));
    // An empty result means the dialog was cancelled; salvaPdf reports its own errors, so its
    // result is not needed.
    if (file)
        salvaPdf(*file);
}

void FinestraGrafico::ButtonSalvaPngClick()
{
    const auto file = platform::fileDialogs().saveFile(
        QStringLiteral("Salva PNG"), QString(), QStringLiteral("Immagini PNG (*.png)|*.png|Tutti i file (*.*)|*.*"),
        QStringLiteral("png"));
    // As for PDF: nothing on cancel, errors shown by salvaPng.
    if (file)
        salvaPng(*file);
}

} // namespace vardof::output::report
