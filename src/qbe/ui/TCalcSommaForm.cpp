/*
 * Asks which column to sum and under which title. The constructor sorts the given names into a
 * combo with nothing selected and presets the title. OK goes through the overridden accept, which
 * keeps the dialog open until a column is chosen and the trimmed title is non-empty. campo and
 * titolo then give the caller the two values.
 */
#include "qbe/ui/TCalcSommaForm.h"

#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vardof::qbe {

using namespace dialogo;

TCalcSommaForm::TCalcSommaForm(QStringList campi, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TCalcSommaForm"));
    setWindowTitle(QStringLiteral("Inserimento somma"));
    // The list is taken by value, so sorting it here leaves the caller's list in its original
    // order.
    campi.sort();
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Campo Da Sommare"), this), 0, 0);
    ComboCampo = new QComboBox(this);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    ComboCampo->addItems(campi);
    // Index -1 leaves the combo blank, so currentText is empty until the user picks a column, and
    // accept refuses until then.
    ComboCampo->setCurrentIndex(-1);
    layout->addWidget(ComboCampo, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("Titolo Somma"), this), 1, 0);
    EditTitolo = new QLineEdit(QStringLiteral("Tot"), this);
    EditTitolo->setObjectName(QStringLiteral("EditTitolo"));
    layout->addWidget(EditTitolo, 1, 1);
    auto *spiegazione = new QLabel(QStringLiteral("Il raggruppamento corrente è legato \n"
                                                  "ai campi visualizzati nella query:\n"
                                                  "viene prodotta una somma\n"
                                                  "per ogni riga di raggruppamento,\n"
                                                  "cioè per ogni combinazione\n"
                                                  "di valori differenti\n"
                                                  "dei campi visualizzati.\n"
                                                  "I campi nascosti non raggruppano."),
                                   this);
    layout->addWidget(spiegazione, 2, 0, 1, 2);
    ButtonOk = bottone(this, "ButtonOk", QStringLiteral("Ok"));
    ButtonCancel = bottone(this, "ButtonCancel", QStringLiteral("Cancel"));
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch();
    bottoni->addWidget(ButtonOk);
    bottoni->addWidget(ButtonCancel);
    layout->addLayout(bottoni, 3, 0, 1, 2);
    // OK is connected to this class's accept, so the check on column and title runs before the
    // dialog can close.
    connect(ButtonOk, &QPushButton::clicked, this, &TCalcSommaForm::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TCalcSommaForm::campo() const
{
    return ComboCampo->currentText();
}

QString TCalcSommaForm::titolo() const
{
    return EditTitolo->text().trimmed();
}

void TCalcSommaForm::accept()
{
    // A refusal shows no message; the click is simply ignored. For example, a title of "   " trims
    // to empty and the dialog stays open.
    if (campo().isEmpty() || titolo().isEmpty())
        return;
    QDialog::accept();
}

} // namespace vardof::qbe
