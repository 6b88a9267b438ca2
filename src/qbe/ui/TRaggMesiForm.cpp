/*
 * Builds a dialog where the user picks a date field from campiData, chooses whether to extract the
 * year or the month, and names the answer column. Picking a radio button suggests a name through
 * nomeEstrazione, but only while the name box is empty, so a typed name is never overwritten. On
 * OK, verificaEstrazione checks the field, choice and trimmed name. An empty message lets
 * testoEstrazione's text go into m_condizione and closes the dialog. Any other message is shown
 * and keeps the dialog open.
 */
#include "qbe/ui/TRaggMesiForm.h"

#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace vardof::qbe {

using namespace dialogo;

TRaggMesiForm::TRaggMesiForm(const QStringList &campiData, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRaggMesiForm"));
    setWindowTitle(QStringLiteral("Estrazione anni e mesi"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Selezione campo data"), this));
    ComboCampo = new QComboBox(this);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    ComboCampo->addItems(campiData);
    layout->addWidget(ComboCampo);
    auto *gruppo = new QGroupBox(QStringLiteral("Dato da estrarre:"), this);
    auto *g = new QHBoxLayout(gruppo);
    RadioAnno = new QRadioButton(QStringLiteral("Anno"), gruppo);
    RadioAnno->setObjectName(QStringLiteral("RadioAnno"));
    RadioMese = new QRadioButton(QStringLiteral("Mese"), gruppo);
    RadioMese->setObjectName(QStringLiteral("RadioMese"));
    g->addWidget(RadioAnno);
    g->addWidget(RadioMese);
    layout->addWidget(gruppo);
    layout->addWidget(new QLabel(QStringLiteral("Nome campo di risposta:"), this));
    EditNome = new QLineEdit(this);
    EditNome->setObjectName(QStringLiteral("EditNome"));
    layout->addWidget(EditNome);
    // okCancel assigns ButtonOk and ButtonCancel, so it must run before ButtonCancel is relabelled
    // on the next line.
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    ButtonCancel->setText(QStringLiteral("Annulla")); // every word a user reads is Italian
    // toggled fires both for the button turning off and for the one turning on; the `on` test
    // reacts only to the newly checked one, and by then dato() already reports it.
    for (QRadioButton *r : {RadioAnno, RadioMese})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && EditNome->text().isEmpty())
                EditNome->setText(nomeEstrazione(dato()));
        });
}

DatoEstratto TRaggMesiForm::dato() const
{
    // Neither button is checked when the dialog opens, so an untouched choice reaches accept as
    // Nessuno and verificaEstrazione decides what to say about it.
    return RadioAnno->isChecked()   ? DatoEstratto::Anno
           : RadioMese->isChecked() ? DatoEstratto::Mese
                                    : DatoEstratto::Nessuno;
}

void TRaggMesiForm::accept()
{
    // With an empty campiData the combo has no items and campo is an empty string, which is handed
    // to verificaEstrazione like any other.
    const QString campo = ComboCampo->currentText();
    const QString nome = EditNome->text().trimmed();
    const QString messaggio = verificaEstrazione(campo, dato(), nome);
    // A refusal returns without closing and leaves m_condizione as it was.
    if (!messaggio.isEmpty()) {
        platform::warning(messaggio);
        return;
    }
    m_condizione = testoEstrazione(campo, dato(), nome);
    QDialog::accept();
}

} // namespace vardof::qbe
