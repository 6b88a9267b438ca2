/*
 * Offers the CAST target types from tipiCast() in a combo that starts with nothing selected. OK is
 * refused with the kMsgTipoCast warning until a type is picked, and tipo() is the combo's current
 * text.
 */
#include "qbe/ui/TSceltaTipoForm.h"

#include "platform/Messages.h"
#include "qbe/Aiuti.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

namespace vardof::qbe {

using namespace dialogo;

TSceltaTipoForm::TSceltaTipoForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSceltaTipoForm"));
    setWindowTitle(QStringLiteral("Informazione richiesta"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Inserire il tipo dato da abbinare a CAST:"), this));
    ComboTipo = new QComboBox(this);
    ComboTipo->setObjectName(QStringLiteral("ComboTipo"));
    ComboTipo->addItems(tipiCast());
    // Index -1 leaves currentText empty, which is how accept tells that no choice was made;
    // without it the first type would be preselected.
    ComboTipo->setCurrentIndex(-1);
    layout->addWidget(ComboTipo);
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
}

QString TSceltaTipoForm::tipo() const
{
    return ComboTipo->currentText();
}

void TSceltaTipoForm::accept()
{
    if (tipo().isEmpty()) {
        platform::warning(kMsgTipoCast);
        return;
    }
    QDialog::accept();
}

} // namespace vardof::qbe
