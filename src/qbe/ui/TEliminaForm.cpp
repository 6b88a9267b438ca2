/*
 * Offers the given header rows in a combo with nothing chosen, to pick the linked table to remove.
 * OK accepts even with no choice, so the caller has to check scelta.
 */
#include "qbe/ui/TEliminaForm.h"

#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace vardof::qbe {

using namespace dialogo;

TEliminaForm::TEliminaForm(const QStringList &testate, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEliminaForm"));
    setWindowTitle(QStringLiteral("Elimina tabella collegata"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Tabella da eliminare"), this));
    ComboTabelle = new QComboBox(this);
    ComboTabelle->setObjectName(QStringLiteral("ComboTabelle"));
    ComboTabelle->addItems(testate);
    ComboTabelle->setCurrentIndex(-1);
    l->addWidget(ComboTabelle);
    auto *b = new QHBoxLayout;
    ButtonOK = bottone(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = bottone(this, "ButtonCancel", QStringLiteral("Cancel"));
    b->addStretch();
    b->addWidget(ButtonOK);
    b->addWidget(ButtonCancel);
    l->addLayout(b);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(300);
}

QString TEliminaForm::scelta() const
{
    // The index is tested rather than the text. If OK is pressed without choosing, the index is
    // still -1 and the result is an empty string.
    return ComboTabelle->currentIndex() >= 0 ? ComboTabelle->currentText() : QString();
}

} // namespace vardof::qbe
