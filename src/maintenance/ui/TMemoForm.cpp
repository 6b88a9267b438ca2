/*
 * A read-only log window that a running process fills line by line, with a button to ask for a
 * stop. preparaElaborazione must come before each run, aggiungiRiga adds lines and counts them,
 * and fineElaborazione ends the run. A stop request is only stored in m_interrompi; the dialog
 * itself halts nothing.
 */
#include "maintenance/ui/TMemoForm.h"

#include "platform/Messages.h"
#include "platform/Services.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextOption>
#include <QVBoxLayout>

namespace vardof::maintenance {

TMemoForm::TMemoForm(const QString &nomeProgetto, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Note - Ditta: ") + nomeProgetto);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setFont(QFont(QStringLiteral("Tahoma")));
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Statements and server messages run long: they wrap, at a blank when
    // there is one, so that the whole line is read without scrolling sideways.
    Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ButtonAnnulla = new QPushButton(QStringLiteral("&Annulla"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonAnnulla);
    buttons->addWidget(ButtonChiudi);
    layout->addLayout(buttons);
    resize(640, 480);
    // During a run this button is the stop request, not a close.
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TMemoForm::ButtonMemoInterrompiClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

// Resets the stop flag and the line count and clears the text, so nothing from an earlier run is
// kept. It also renames Annulla to Interrompi and enables it again after fineElaborazione.
void TMemoForm::preparaElaborazione()
{
    m_interrompi = false;
    m_lines = 0;
    Memo->clear();
    ButtonAnnulla->setText(QStringLiteral("Interrompi"));
    ButtonAnnulla->setEnabled(true);
}

void TMemoForm::fineElaborazione()
{
    // Only disables the button: the lines, their count and the stop flag stay as the run left
    // them.
    ButtonAnnulla->setEnabled(false);
}

void TMemoForm::aggiungiRiga(const QString &riga)
{
    Memo->appendPlainText(riga);
    // Counts calls, not visual lines: one riga holding line breaks, or wrapped by the widget,
    // still adds one.
    ++m_lines;
}

int TMemoForm::righe() const
{
    return m_lines;
}

void TMemoForm::ButtonMemoInterrompiClick()
{
    const platform::Answer a = platform::messages().show(
        platform::Warning, QString(), QStringLiteral("Interrompere l'elaborazione?"), platform::Buttons::YesNo);
    // The flag is set only on Yes, and only preparaElaborazione clears it; a No leaves an earlier
    // request standing.
    if (a == platform::Answer::Yes)
        m_interrompi = true;
}

} // namespace vardof::maintenance
