/*
 * Two frameless message dialogs. The first shows a single text in a framed panel. The second shows
 * the progress of a synchronisation with two bars and a stop button.
 */
#include "maintenance/ui/TMessaggioForm.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::maintenance {

TMessaggioForm::TMessaggioForm(const QString &testo, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint)
{
    Panel = new QLabel(testo, this);
    Panel->setFrameShape(QFrame::Panel);
    Panel->setAlignment(Qt::AlignCenter);
    Panel->setMinimumSize(320, 60);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel);
}

TAggSincroDBFastElabForm::TAggSincroDBFastElabForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Comunicazione"));
    LabelElaborazione = new QLabel(this);
    ProgressElaborazione = new QProgressBar(this);
    // Both bars run from 0 to 100, so whoever drives them must pass percentages.
    ProgressElaborazione->setRange(0, 100);
    LabelAvanzamento = new QLabel(QStringLiteral("Avanzamento"), this);
    ProgressAvanzamento = new QProgressBar(this);
    ProgressAvanzamento->setRange(0, 100);
    ButtonInterrompi = new QPushButton(QStringLiteral("Interrompi"), this);
    ButtonInterrompi->setObjectName(QStringLiteral("ButtonInterrompi"));
    // With autoDefault off, pressing Enter does not trigger Interrompi by mistake.
    ButtonInterrompi->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelElaborazione);
    layout->addWidget(ProgressElaborazione);
    layout->addWidget(LabelAvanzamento);
    layout->addWidget(ProgressAvanzamento);
    layout->addWidget(ButtonInterrompi, 0, Qt::AlignRight);
    setMinimumWidth(360);
}

} // namespace vardof::maintenance
