/*
 * Asks for the name of the column that a grouping adds: a sum of the focused field, or a count on
 * it, for each combination of values of the selected fields. `calcolo` only chooses the wording.
 * The field is shown but cannot be edited. After exec() the caller reads the trimmed column name
 * and whether every field should be deselected.
 */
#include "qbe/ui/TQRaggruppamentiForm.h"

#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vardof::qbe {

using namespace dialogo;

TQRaggruppamentiForm::TQRaggruppamentiForm(const QString &campo, const QString &nomeColonna, QWidget *parent,
                                           Calcolo calcolo)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TQRaggruppamentiForm"));
    setWindowTitle(QStringLiteral("Raggruppamenti"));
    auto *layout = new QVBoxLayout(this);
    // Only Somma gets the sum wording; every other Calcolo value gets the count texts.
    const bool somma = calcolo == Somma;
    LabelSpiegazione = new QLabel(somma ? QStringLiteral("Somma i valori del campo con il fuoco corrente per ogni "
                                                         "combinazione di valori differenti sui campi selezionati")
                                        : QStringLiteral("Conteggia i valori sul campo con il fuoco corrente per ogni "
                                                         "combinazione di valori differenti sui campi selezionati"),
                                  this);
    LabelSpiegazione->setObjectName(QStringLiteral("LabelSpiegazione"));
    LabelSpiegazione->setWordWrap(true);
    layout->addWidget(LabelSpiegazione);
    auto *griglia = new QGridLayout;
    griglia->addWidget(new QLabel(QStringLiteral("Campo con il fuoco corrente"), this), 0, 0);
    EditCampo = new QLineEdit(campo, this);
    EditCampo->setObjectName(QStringLiteral("EditCampo"));
    // The field is fixed by the caller, so it is shown for reference only.
    EditCampo->setReadOnly(true);
    griglia->addWidget(EditCampo, 0, 1);
    LabelNome = new QLabel(
        somma ? QStringLiteral("Nome colonna con le somme") : QStringLiteral("Nome colonna con conteggi"), this);
    LabelNome->setObjectName(QStringLiteral("LabelNome"));
    griglia->addWidget(LabelNome, 1, 0);
    // Starts from the name the caller proposes, which the user may overwrite.
    EditNome = new QLineEdit(nomeColonna, this);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    griglia->addWidget(EditNome, 1, 1);
    layout->addLayout(griglia);
    // Starts unchecked, so by default the field selection is left as it was.
    CheckDeseleziona = new QCheckBox(QStringLiteral("Deseleziona tutti i campi"), this);
    CheckDeseleziona->setObjectName(QStringLiteral("CheckDeseleziona"));
    layout->addWidget(CheckDeseleziona);
    ButtonOk = bottone(this, "ButtonOk", QStringLiteral("Ok"));
    ButtonCancel = bottone(this, "ButtonCancel", QStringLiteral("Cancel"));
    // As the default button, Ok is pressed by Enter typed in EditNome, which accepts the dialog
    // with the name as typed.
    ButtonOk->setDefault(true);
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(ButtonOk);
    bottoni->addWidget(ButtonCancel);
    layout->addLayout(bottoni);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}

QString TQRaggruppamentiForm::nomeColonna() const
{
    // Leading and trailing blanks are dropped: "  TOTALE " gives "TOTALE", and an all-blank entry
    // gives an empty name. Nothing here rejects it, so the caller must check it.
    return EditNome->text().trimmed();
}

bool TQRaggruppamentiForm::deselezionaTutti() const
{
    // Meaningful only after exec(); it answers the box's state whether the dialog was accepted or
    // cancelled.
    return CheckDeseleziona->isChecked();
}

} // namespace vardof::qbe
