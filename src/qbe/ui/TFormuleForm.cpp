/*
 * Builds a computed-column formula. The user appends column names to the formula text, names the
 * result, and OK turns formula and name into the condition the caller reads. A CAST formula is
 * rebuilt from the chosen column and a type picked in a nested TSceltaTipoForm. An empty formula
 * warns and rejects the dialog, leaving the condition empty.
 */
#include "qbe/ui/TFormuleForm.h"

#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"
#include "qbe/ui/TSceltaTipoForm.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace vardof::qbe {

using namespace dialogo;

TFormuleForm::TFormuleForm(const QStringList &campi, const QString &corrente, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormuleForm"));
    setWindowTitle(QStringLiteral("Inserisci Formule"));
    auto *layout = new QHBoxLayout(this);
    auto *sinistra = new QVBoxLayout;
    EditNomiCampi = new QComboBox(this);
    EditNomiCampi->setObjectName(QStringLiteral("EditNomiCampi"));
    EditNomiCampi->addItems(campi);
    // indexOf returns -1 when corrente is not among the names, which leaves the combo blank.
    EditNomiCampi->setCurrentIndex(campi.indexOf(corrente));
    sinistra->addWidget(EditNomiCampi);
    ButtonAggiungiCampo = bottone(this, "ButtonAggiungiCampo", QStringLiteral("Aggiungi campo alla formula"));
    sinistra->addWidget(ButtonAggiungiCampo);
    sinistra->addWidget(new QLabel(QStringLiteral("Formula:"), this));
    EditFormula = new QLineEdit(this);
    EditFormula->setObjectName(QStringLiteral("EditFormula"));
    sinistra->addWidget(EditFormula);
    sinistra->addWidget(new QLabel(QStringLiteral("Nome campo di risposta:"), this));
    EditNome = new QLineEdit(this);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    sinistra->addWidget(EditNome);
    sinistra->addStretch();
    sinistra->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    layout->addLayout(sinistra, 1);

    auto *guida =
        new QLabel(QStringLiteral("Operatori tra numeri: x+y, x-y, x/y, x*y\n"
                                  "Operatori tra date: x+n, x-n\n"
                                  "Operatori tra stringhe: x||y, UPPER()\n"
                                  "\n"
                                  "Funzioni: SUM, COUNT, MIN, MAX, AVG, COALESCE, CAST\n"
                                  "\n"
                                  "Funzioni procedurali: SUMNOGROUP, SOMMAPROG, INTEROQMT\n"
                                  "* Le funzioni procedurali non sono implementate avvalendosi del solo motore\n"
                                  "Parametri SOMMAPROG: (CampoDaSommare,CampoOrdinamento1,..CampoOrdinamentoN)"),
                   this);
    guida->setObjectName(QStringLiteral("PanelGuida"));
    guida->setFrameShape(QFrame::StyledPanel);
    guida->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    guida->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(guida);

    // The name is appended at the end of the text, with no separator and whatever the cursor
    // position. For example, "PREZZO*" plus the column "QTA" gives "PREZZO*QTA".
    connect(ButtonAggiungiCampo, &QPushButton::clicked, this,
            [this] { EditFormula->setText(EditFormula->text() + EditNomiCampi->currentText()); });
}

void TFormuleForm::accept()
{
    QString formula = EditFormula->text();
    // For CAST, the typed text is discarded and replaced by formulaCast built from the selected
    // column and type. Cancelling the type choice returns with the form still open.
    if (eFormulaCast(formula)) {
        const QString campo = EditNomiCampi->currentText();
        if (campo.isEmpty()) {
            platform::warning(kMsgCastSenzaCampo);
            return;
        }
        TSceltaTipoForm scelta(this);
        if (scelta.exec() != QDialog::Accepted)
            return;
        formula = formulaCast(campo, scelta.tipo());
    } else if (formula.trimmed().isEmpty()) {
        platform::warning(kMsgFormulaVuota);
        m_condizione.clear();
        QDialog::reject();
        return;
    }
    // The result name is trimmed, while the formula is passed on exactly as typed or as rebuilt
    // for CAST.
    m_condizione = testoFormula(formula, EditNome->text().trimmed());
    QDialog::accept();
}

} // namespace vardof::qbe
