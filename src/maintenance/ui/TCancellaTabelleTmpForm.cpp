/*
 * Counts the TMP_ tables of the work database and deletes them on request, showing progress table
 * by table. contaTabelle fills the total at construction and again after every run.
 * ButtonProcediClick runs eliminaTabelleTmp under a RunGuard that holds m_running, with
 * CleanupView updating the labels and bar. Ferma only asks for the stop, which the run reads
 * through m_stop. Chiudi, the close box and reject all check m_running and refuse while a run is
 * going.
 */
#include "maintenance/ui/TCancellaTabelleTmpForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "maintenance/PulisciTmp.h"
#include "maintenance/ui/RunGuard.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/widgets/WindowRunFeedback.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace vardof::maintenance {

namespace {

// The room a caption needs in the title bar: its text in the title font
// (measured bold, as many window managers draw it), the icon and the
// caption buttons (about a title bar's height each).
int larghezzaTitolo(const QWidget *window)
{
    // The larger of the style's bar height and the font height is used, so a style with a low bar
    // does not under-count. For example, a 300 px title with a 24 px bar gives 300 + 5 × 24 = 420
    // px.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const QFontMetrics fm(font);
    const int bar = std::max(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), fm.height());
    return fm.horizontalAdvance(window->windowTitle()) + 5 * bar;
}

} // namespace

// Receives one call per table from the run. The labels are repainted at once, so the current table
// shows even if no event is processed before the next one.
class CleanupView : public FasiPulisciTmp
{
public:
    explicit CleanupView(TCancellaTabelleTmpForm &form) : m_form(form) { }
    void tabella(qint64 k, const QString &nome, int percentuale) override
    {
        m_form.ProgressBar->setValue(percentuale);
        m_form.LabelNumero->setText(formatoConteggio(k));
        m_form.LabelNomeTabella->setText(nome);
        m_form.LabelNumero->repaint();
        m_form.LabelNomeTabella->repaint();
    }

private:
    TCancellaTabelleTmpForm &m_form;
};

TCancellaTabelleTmpForm::TCancellaTabelleTmpForm(context::TTabForm *context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("Cancellazione tabelle TMP - Ditta: ") + context->NomeProgetto);
    LabelTotale = new QLabel(QStringLiteral("Totale tabella TMP_ presenti nel database:"), this);
    LabelNumeroTotale = new QLabel(this);
    ButtonProcedi = new QPushButton(QStringLiteral("Procedi a cancellazione tabelle TMP_"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    GroupProgresso = new QGroupBox(this);
    LabelTabella = new QLabel(QStringLiteral("Tabella:"), GroupProgresso);
    LabelNomeTabella = new QLabel(GroupProgresso);
    LabelNumero = new QLabel(QStringLiteral("0"), GroupProgresso);
    ButtonFerma = new QPushButton(QStringLiteral("Ferma elaborazione"), GroupProgresso);
    ProgressBar = new QProgressBar(GroupProgresso);
    // Matches the 0–100 percentages passed to the view and the feedback.
    ProgressBar->setRange(0, 100);

    auto *layout = new QVBoxLayout(this);
    auto *total = new QHBoxLayout;
    total->addWidget(LabelTotale);
    total->addWidget(LabelNumeroTotale);
    total->addStretch();
    layout->addLayout(total);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonProcedi);
    buttons->addWidget(ButtonChiudi);
    layout->addLayout(buttons);
    auto *progress = new QVBoxLayout(GroupProgresso);
    auto *line = new QHBoxLayout;
    line->addWidget(LabelTabella);
    line->addWidget(LabelNomeTabella, 1);
    line->addWidget(LabelNumero);
    line->addWidget(ButtonFerma);
    progress->addLayout(line);
    progress->addWidget(ProgressBar);
    layout->addWidget(GroupProgresso);
    // Shown only while a run is going.
    GroupProgresso->hide();
    // The window is exactly as wide as its contents, which are narrower than
    // its caption with the company code: the caption is not to be cut.
    layout->addItem(new QSpacerItem(larghezzaTitolo(this), 0, QSizePolicy::Fixed, QSizePolicy::Fixed));
    // The window takes its layout's size, so the spacer above fixes its minimum width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // With autoDefault off, Enter does not press a button and so cannot start the deletion.
    for (QPushButton *b : {ButtonProcedi, ButtonChiudi, ButtonFerma})
        b->setAutoDefault(false);
    connect(ButtonProcedi, &QPushButton::clicked, this, &TCancellaTabelleTmpForm::ButtonProcediClick);
    connect(ButtonFerma, &QPushButton::clicked, this, &TCancellaTabelleTmpForm::ButtonFermaClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &TCancellaTabelleTmpForm::ButtonChiudiClick);

    // Set before the first count, since every close path reads it.
    m_running = false;
    contaTabelle();
}

// On db::Error the message is shown and the total set to 0, so Procedi then answers that there is
// nothing to delete.
void TCancellaTabelleTmpForm::contaTabelle()
{
    try {
        m_totale = contaTabelleTmp(m_context->database());
    } catch (const db::Error &e) {
        platform::error(e.message());
        m_totale = 0;
    }
    LabelNumeroTotale->setText(formatoConteggio(m_totale));
    LabelNumeroTotale->repaint();
}

void TCancellaTabelleTmpForm::warnRunning()
{
    platform::warning(
        QStringLiteral("Elaborazione in corso.\nPer fermare l'elaborazione premere il tasto Ferma elaborazione"));
}

void TCancellaTabelleTmpForm::ButtonProcediClick()
{
    if (m_running) {
        warnRunning();
        return;
    }
    if (m_totale == 0) {
        platform::information(QStringLiteral("Nessuna tabella TMP_ da eliminare"));
        return;
    }
    if (!platform::confirm(QStringLiteral("Avviare l'elaborazione?")))
        return;

    EsitoPulisciTmp esito;
    // Copied because contaTabelle after the run overwrites m_totale, while the skipped-table
    // summary needs the count from before the run.
    const qint64 totaleRun = m_totale;
    {
        // Input goes through before every table: starting again or closing
        // is not offered meanwhile, and closing the window asks to stop.
        RunGuard guard({ButtonProcedi, ButtonChiudi}, &m_running);
        // A close attempt during the run goes to ButtonFermaClick, so it asks whether to stop
        // instead of closing.
        guard.holdOpen(this, [this] { ButtonFermaClick(); });
        GroupProgresso->show();
        // Cleared for each run, so a stop asked in an earlier run does not end this one.
        m_stop = false;
        ProgressBar->setValue(0);
        LabelNumero->setText(QStringLiteral("0"));
        LabelNomeTabella->clear();

        CleanupView view(*this);
        platform::WindowRunFeedback feedback;
        feedback.onProgress = [this](int percent) { ProgressBar->setValue(percent); };
        feedback.interruption = [this] { return m_stop; };
        try {
            esito = eliminaTabelleTmp(m_context->database(), m_totale, feedback, &view);
        } catch (const db::Error &e) {
            platform::error(e.message());
            // The error has already been shown, so with no skipped tables the messages below add
            // nothing more.
            esito.fallita = true;
        }
        // Hidden inside the block, before the guard ends and the buttons come back.
        GroupProgresso->hide();
    }
    ProgressBar->setValue(0);
    LabelNumero->setText(QStringLiteral("0"));
    LabelNomeTabella->clear();
    contaTabelle();
    // Empty when nothing was skipped; otherwise it starts on its own line after the main message.
    const QString saltate = esito.saltate.empty() ? QString() : QLatin1Char('\n') + riepilogoSaltate(esito, totaleRun);
    // A stop takes priority over skipped tables, and skipped tables over plain success. A failed
    // run with no skips shows no final message.
    if (esito.fermata)
        platform::information(QStringLiteral("Elaborazione fermata") + saltate);
    else if (!esito.saltate.empty())
        platform::warning(QStringLiteral("Elaborazione completata\nTabelle eliminate: ")
                          + formatoConteggio(esito.eliminate) + saltate);
    else if (!esito.fallita)
        platform::information(QStringLiteral("Elaborazione completata"));
}

// Only sets the flag after a Yes; the run stops when it next checks the interruption, between
// tables.
void TCancellaTabelleTmpForm::ButtonFermaClick()
{
    if (!m_running) {
        platform::warning(QStringLiteral("Nessuna elaborazione in corso"));
        return;
    }
    const platform::Answer a = platform::messages().show(
        platform::Warning, QString(), QStringLiteral("Fermare l'elaborazione in corso?"), platform::Buttons::YesNo);
    if (a == platform::Answer::Yes)
        m_stop = true;
}

void TCancellaTabelleTmpForm::ButtonChiudiClick()
{
    if (m_running) {
        warnRunning();
        return;
    }
    accept();
}

// Covers the title-bar close box, which does not go through ButtonChiudiClick.
void TCancellaTabelleTmpForm::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        warnRunning();
        event->ignore();
        return;
    }
    event->accept();
}

// Covers Esc, which closes a QDialog through reject and not through closeEvent.
void TCancellaTabelleTmpForm::reject()
{
    if (m_running) {
        warnRunning();
        return;
    }
    QDialog::reject();
}

} // namespace vardof::maintenance
