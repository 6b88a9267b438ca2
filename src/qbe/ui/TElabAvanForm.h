#pragma once

#include "qbe/ElaborazioniAvanzate.h"

#include <QDialog>
#include <QString>

#include <optional>

class QPushButton;
class QWidget;

namespace vardof::qbe {

// "Elaborazioni avanzate": a refused entry tells why and the menu stays; an
// accepted one closes it with its result text (empty for "Ch&iudi").
class TElabAvanForm : public QDialog
{
    Q_OBJECT
public:
    TElabAvanForm(const StatoElaborazione &stato, const QString &ditta, QWidget *parent = nullptr);

    const QString &risultato() const { return m_risultato; }
    // The entry accepted; none when the menu was closed without one.
    std::optional<VoceElaborazione> voce() const { return m_voce; }

    QPushButton *ButtonCampiVisibili;
    QPushButton *ButtonBloccaQuery;
    QPushButton *ButtonAggiungiAffiancata; // relabelled by the window
    QPushButton *ButtonTogliAffiancata;
    QPushButton *ButtonPassaPrecedente;
    QPushButton *ButtonPassaSuccessiva;
    QPushButton *ButtonEliminaSuccessiva;
    QPushButton *ButtonChiudi;

private:
    void scegli(VoceElaborazione voce);

    StatoElaborazione m_stato;
    QString m_risultato;
    std::optional<VoceElaborazione> m_voce;
};

} // namespace vardof::qbe
