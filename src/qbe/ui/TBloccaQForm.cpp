/*
 * Lets the user lock or unlock a query, with or without a key. The constructor reads the starting
 * lock state from the table and the session, then decides which boxes and the key panel are shown.
 * The toggle handlers keep the boxes consistent with each other. The key button checks the typed
 * key and records the outcome in m_chiaveAccettata. OK derives the new state from the boxes and
 * calls cambiaBlocco only when that state differs from the starting one.
 */
#include "qbe/ui/TBloccaQForm.h"

#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vardof::qbe {

using namespace dialogo;

TBloccaQForm::TBloccaQForm(const QString &ditta, TabIntTmp &tab, SessioneQuery &sessione, QWidget *parent)
    : QDialog(parent)
    , m_tab(tab)
    , m_sessione(sessione)
    , m_iniziale(statoBlocco(tab, sessione.bloccata()))
{
    setObjectName(QStringLiteral("TBloccaQForm"));
    setWindowTitle(didascalia(QStringLiteral("Elaborazione Blocco/Sblocco query"), ditta));
    auto *l = new QVBoxLayout(this);
    ButtonQueryBloccata = new QCheckBox(QStringLiteral("Query bloccata"), this);
    ButtonQueryBloccata->setObjectName(QStringLiteral("ButtonQueryBloccata"));
    ButtonBloccoConChiave = new QCheckBox(QStringLiteral("Blocco con chiave"), this);
    ButtonBloccoConChiave->setObjectName(QStringLiteral("ButtonBloccoConChiave"));
    l->addWidget(ButtonQueryBloccata);
    l->addWidget(ButtonBloccoConChiave);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *p = new QHBoxLayout(Panel2);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(new QLabel(QStringLiteral("Chiave:"), Panel2));
    EditChiave = new QLineEdit(Panel2);
    EditChiave->setObjectName(QStringLiteral("EditChiave"));
    EditChiave->setMaxLength(kLunghezzaChiave);
    p->addWidget(EditChiave);
    ButtonAccettaChiave = bottone(Panel2, "ButtonAccettaChiave", QStringLiteral("&Accetta chiave"));
    p->addWidget(ButtonAccettaChiave);
    l->addWidget(Panel2);
    auto *b = new QHBoxLayout;
    ButtonOK = bottone(this, "ButtonOK", QStringLiteral("OK"));
    ButtonCancel = bottone(this, "ButtonCancel", QStringLiteral("Cancel"));
    b->addStretch();
    b->addWidget(ButtonOK);
    b->addWidget(ButtonCancel);
    l->addLayout(b);

    // Nessuno hides the key option entirely. Semplice checks the lock but keeps the key panel
    // hidden until the key box is ticked. ConChiave disables both boxes, so nothing can change
    // until the stored key is accepted.
    switch (m_iniziale) {
    case StatoBlocco::Nessuno:
        ButtonBloccoConChiave->hide();
        Panel2->hide();
        break;
    case StatoBlocco::Semplice:
        ButtonQueryBloccata->setChecked(true);
        Panel2->hide();
        break;
    case StatoBlocco::ConChiave:
        ButtonQueryBloccata->setChecked(true);
        ButtonQueryBloccata->setEnabled(false);
        ButtonBloccoConChiave->setChecked(true);
        ButtonBloccoConChiave->setEnabled(false);
        break;
    }
    // The key option is visible only while the lock box is ticked. Ticking the key option reveals
    // the key panel and disables the lock box, so the lock cannot be removed while a key is in
    // force.
    connect(ButtonQueryBloccata, &QCheckBox::toggled, this, [this](bool on) { ButtonBloccoConChiave->setVisible(on); });
    connect(ButtonBloccoConChiave, &QCheckBox::toggled, this, [this](bool on) {
        Panel2->setVisible(on);
        ButtonQueryBloccata->setEnabled(!on);
    });
    connect(ButtonAccettaChiave, &QPushButton::clicked, this, &TBloccaQForm::ButtonAccettaChiaveClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TBloccaQForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(340);
}

void TBloccaQForm::ButtonAccettaChiaveClick()
{
    const QString chiave = EditChiave->text();
    // controlloChiave returns a refusal reason; an empty string means the key's form is
    // acceptable.
    const QString rifiuto = controlloChiave(chiave);
    if (!rifiuto.isEmpty()) {
        platform::warning(rifiuto);
        return;
    }
    // Without an existing key lock, the typed key is a new key: it is only marked as accepted,
    // with no comparison against anything stored.
    if (m_iniziale != StatoBlocco::ConChiave) {
        m_chiaveAccettata = true;
        platform::information(kMsgNuovaChiave);
        return;
    }
    // The stored key sits in the Condizione of the row that indiceRigaBlocco finds. A negative
    // index means there is no such row, and this is reported as a wrong key.
    const int riga = indiceRigaBlocco(m_tab);
    if (riga < 0 || !ValidaChiave(chiave, m_tab.at(riga).Condizione)) {
        platform::warning(kMsgChiaveErrata);
        return;
    }
    m_chiaveAccettata = true;
    // After a match, the key box is enabled again so it can be unticked. The edit is frozen and
    // painted with the window colour, so the accepted key cannot be replaced afterwards.
    ButtonBloccoConChiave->setEnabled(true);
    EditChiave->setReadOnly(true);
    QPalette pal = EditChiave->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Window));
    EditChiave->setPalette(pal);
    ButtonAccettaChiave->setEnabled(false);
}

void TBloccaQForm::ButtonOKClick()
{
    StatoBlocco nuovo = StatoBlocco::Nessuno;
    // A ticked key box counts only while it is visible; otherwise the lock box alone decides
    // between Semplice and Nessuno.
    if (ButtonBloccoConChiave->isChecked() && !ButtonBloccoConChiave->isHidden())
        nuovo = StatoBlocco::ConChiave;
    else if (ButtonQueryBloccata->isChecked())
        nuovo = StatoBlocco::Semplice;
    // When the state is unchanged, cambiaBlocco is not called. A refusal is only shown as a
    // warning, and the dialog still closes as accepted.
    if (nuovo != m_iniziale) {
        const QString rifiuto =
            cambiaBlocco(m_tab, m_sessione, m_iniziale, nuovo, EditChiave->text(), m_chiaveAccettata);
        if (!rifiuto.isEmpty())
            platform::warning(rifiuto);
    }
    accept();
}

} // namespace vardof::qbe
