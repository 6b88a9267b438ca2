/*
 * Builds a two-bound range dialog for the column m_nome. DATE and TIMESTAMP columns get date
 * boxes, and every other type gets plain line edits. On OK, testoRange turns both texts and the
 * column type into a condition. A refused range shows its message and closes as rejected with an
 * empty condizione(); an accepted one stores the condition.
 */
#include "qbe/ui/TRangeForm.h"

#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

namespace vardof::qbe {

using namespace dialogo;

TRangeForm::TRangeForm(const QString &nome, const core::ValueType &tipo, QWidget *parent)
    : QDialog(parent)
    , m_nome(nome)
    , m_tipo(tipo)
{
    setObjectName(QStringLiteral("TRangeForm"));
    setWindowTitle(QStringLiteral("Range Valori"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Inserisci i valori dell' intervallo"), this));
    auto *griglia = new QGridLayout;
    const bool data = tipo.kind == core::ValueType::Date || tipo.kind == core::ValueType::Timestamp;
    // TEditData is stored in a QLineEdit pointer, so accept reads text() the same way whichever
    // kind of box was made.
    EditDa = data ? new TEditData(this) : new QLineEdit(this);
    EditA = data ? new TEditData(this) : new QLineEdit(this);
    EditDa->setObjectName(QStringLiteral("EditDa"));
    EditA->setObjectName(QStringLiteral("EditA"));
    griglia->addWidget(new QLabel(QStringLiteral("iniziale:"), this), 0, 0);
    griglia->addWidget(EditDa, 0, 1);
    griglia->addWidget(new QLabel(QStringLiteral("finale  :"), this), 1, 0);
    griglia->addWidget(EditA, 1, 1);
    layout->addLayout(griglia);
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    setMinimumWidth(280);
}

void TRangeForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus is set after the base show so the initial bound is ready to type into as soon as
    // the dialog appears.
    EditDa->setFocus();
}

void TRangeForm::accept()
{
    const EsitoAiuto esito = testoRange(m_nome, EditDa->text(), EditA->text(), m_tipo);
    if (!esito) {
        platform::warning(esito.messaggio);
        // Clearing matters: an empty condizione() tells the caller to leave the condition
        // unchanged, and the dialog closes rejected rather than staying open.
        m_condizione.clear();
        QDialog::reject();
        return;
    }
    m_condizione = *esito.condizione;
    QDialog::accept();
}

} // namespace vardof::qbe
