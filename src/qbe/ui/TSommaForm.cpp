/*
 * Lists numeric columns by name, with each one's answer-column index stored as item data. Calcola
 * hands the selected index to the caller's calcola callback and may be pressed any number of
 * times. OK only accepts, and the dialog has no Cancel button.
 */
#include "qbe/ui/TSommaForm.h"

#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace vardof::qbe {

using namespace dialogo;

TSommaForm::TSommaForm(const std::vector<std::pair<QString, int>> &colonne, std::function<void(int)> calcola,
                       QWidget *parent)
    : QDialog(parent)
    , m_colonne(colonne)
{
    setObjectName(QStringLiteral("TSommaForm"));
    setWindowTitle(QStringLiteral("Calcolo somma"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selezionare il campo da sommare:"), this));
    ComboCampi = new QComboBox(this);
    ComboCampi->setObjectName(QStringLiteral("ComboCampi"));
    // The column number rides along as item data, so the Calcola handler reads it back from the
    // current item without matching names.
    for (const auto &[nome, colonna] : colonne)
        ComboCampi->addItem(nome, colonna);
    layout->addWidget(ComboCampi);
    ButtonCalcola = bottone(this, "ButtonCalcola", QStringLiteral("&Calcola somma"));
    ButtonOk = bottone(this, "ButtonOk", QStringLiteral("OK"));
    // Enter closes the dialog, whichever button was pressed last.
    ButtonOk->setDefault(true);
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(ButtonCalcola);
    bottoni->addStretch();
    bottoni->addWidget(ButtonOk);
    layout->addLayout(bottoni);
    connect(ButtonCalcola, &QPushButton::clicked, this, [this, calcola] {
        // An empty colonne leaves the index at -1, and an empty std::function would throw
        // bad_function_call if called; both cases make Calcola do nothing.
        if (ComboCampi->currentIndex() >= 0 && calcola)
            calcola(ComboCampi->currentData().toInt());
    });
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    setMinimumWidth(300);
}

} // namespace vardof::qbe
