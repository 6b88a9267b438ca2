/*
 * Builds the advanced-operations menu as a column of buttons, each bound to one VoceElaborazione.
 * A click goes to scegli, which asks rifiutoVoce whether the entry is allowed in the state
 * captured at construction. On a refusal it warns and the menu stays open. Otherwise it stores the
 * text from risultatoVoce and the chosen entry, then accepts.
 */
#include "qbe/ui/TElabAvanForm.h"

#include "platform/Messages.h"
#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QPushButton>

namespace vardof::qbe {

using namespace dialogo;

TElabAvanForm::TElabAvanForm(const StatoElaborazione &stato, const QString &ditta, QWidget *parent)
    : QDialog(parent)
    , m_stato(stato)
{
    setObjectName(QStringLiteral("TElabAvanForm"));
    setWindowTitle(didascalia(QStringLiteral("Elaborazioni avanzate"), ditta));
    auto *l = new QVBoxLayout(this);
    // The button pointer is passed by reference so the helper fills the named member directly.
    // Each click lambda captures its own entry by value.
    auto voce = [this, l](QPushButton *&b, const char *nome, const char *testo, VoceElaborazione v) {
        b = bottone(this, nome, QString::fromUtf8(testo));
        l->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, v] { scegli(v); });
    };
    voce(ButtonCampiVisibili, "ButtonCampiVisibili", "&Campi visibili", VoceElaborazione::CampiVisibili);
    voce(ButtonBloccaQuery, "ButtonBloccaQuery", "&Blocca Query", VoceElaborazione::BloccaQuery);
    voce(ButtonAggiungiAffiancata, "ButtonAggiungiAffiancata", "&Aggiungi query affiancata",
         VoceElaborazione::AffiancaUnione);
    voce(ButtonTogliAffiancata, "ButtonTogliAffiancata", "&Togli query affiancata", VoceElaborazione::TogliAffiancata);
    voce(ButtonPassaPrecedente, "ButtonPassaPrecedente", "Passa a query &precedente",
         VoceElaborazione::PassaPrecedente);
    voce(ButtonPassaSuccessiva, "ButtonPassaSuccessiva", "Passa a query &successiva",
         VoceElaborazione::PassaSuccessiva);
    voce(ButtonEliminaSuccessiva, "ButtonEliminaSuccessiva", "&Elimina query successiva",
         VoceElaborazione::EliminaSuccessiva);
    voce(ButtonChiudi, "ButtonChiudi", "Ch&iudi", VoceElaborazione::Chiudi);
    setMinimumWidth(300);
}

// No result or entry is stored on a refusal, so voce() stays empty unless some entry was accepted.
void TElabAvanForm::scegli(VoceElaborazione voce)
{
    const QString rifiuto = rifiutoVoce(voce, m_stato);
    if (!rifiuto.isEmpty()) {
        platform::warning(rifiuto);
        return;
    }
    m_risultato = risultatoVoce(voce);
    m_voce = voce;
    accept();
}

} // namespace vardof::qbe
