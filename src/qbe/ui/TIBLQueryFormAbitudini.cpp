// What the query window does about the habits of its users: a double click
// on the button that switches faces, F11 pressed once too often at the end
// of a chain, and a query built on a table that is closed without ever
// being stored.

#include "qbe/ui/TIBLQueryForm.h"

#include "db/Error.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace vardof::qbe {

namespace {

const QString kMsgMemorizzareGenerica =
    QStringLiteral("La query non è memorizzata nello storico. Memorizzarla prima di chiudere?");

} // namespace

bool TIBLQueryForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type tipo = event->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseButtonDblClick && tipo != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // "&Ritorna a Query" stands where "&Esegui Query" was: the second click
    // of a double click on one would land on the other once the faces have
    // switched. A click within the double-click time of the switch is that
    // second click, and is not taken.
    if (tipo != QEvent::KeyPress && (watched == ButtonEseguiInterrogazione || watched == ButtonRitornaQuery)
        && m_cambioFaccia.isValid() && m_cambioFaccia.elapsed() < QApplication::doubleClickInterval())
        return true;
    // Anything else the user does in this window ends a run of F11 presses.
    if (m_f11HaRisalito) {
        auto *w = qobject_cast<QWidget *>(watched);
        const bool f11 = tipo == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F11;
        if (w && w->window() == this && !f11)
            m_f11HaRisalito = false;
    }
    return QDialog::eventFilter(watched, event);
}

bool TIBLQueryForm::ChiusuraGenerica()
{
    if (!m_nuovaQueryStorico || !m_eseguita)
        return true;
    if (!platform::confirmOkCancel(kMsgMemorizzareGenerica))
        return true;
    if (rispostaVisibile() && !singoloRecord())
        SalvaAspetto();
    const RigheAspetto aspetto = m_tabAspRTmp;
    int codice = 0;
    try {
        codice = m_nuovaQueryStorico([this, &aspetto](int nuovo) {
            m_storico->SalvaInterrogazioneSuStorico(querystore::kCodice1Storico, nuovo, m_tabInt);
            if (!aspetto.empty())
                m_storico->SalvaAspettoSuStorico(querystore::kCodice1Storico, nuovo, aspetto);
        });
    } catch (const db::Error &e) {
        // Nothing was stored: the window stays open with the query.
        erroreStorico(QStringLiteral("Errore durante il salvataggio della query"), e.message());
        return false;
    }
    // Cancelled while the registry asked for what it needs: the query is
    // still on screen, to be closed again or stored later.
    return codice != 0;
}

} // namespace vardof::qbe
