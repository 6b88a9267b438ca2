/*
 * Declares the visible-columns dialog. It keeps the caller's connection, transaction and
 * interrogation rows by reference and rewrites those rows when the user confirms, so all three
 * must outlive it.
 */
#pragma once

#include "db/Attachment.h"
#include "db/Transaction.h"
#include "qbe/CampiVisibili.h"
#include "qbe/Interrogazione.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTableWidget;
class QWidget;

namespace vardof::qbe {

// "Elaborazione Campi Visibili": first the tables, then their columns.
class TIBCamVisForm : public QDialog
{
    Q_OBJECT
public:
    TIBCamVisForm(const QString &ditta, const QString &tabellaSorgente, db::Attachment &att, db::Transaction &tra,
                  TabIntTmp &tab, QWidget *parent = nullptr);

    // Both handlers act on their grid's current row and do nothing when that row is out of range.
    void SelezionaRiga();
    void ButtonMostraCampiClick();
    void SelezionaRiga2();
    void ButtonAggiornaClick();

    const std::vector<TabellaCV> &tabelle() const { return m_tabelle; }
    const std::vector<CampoCV> &campi() const { return m_campi; }
    bool campiMostrati() const { return m_campiMostrati; }

    QTableWidget *GridTabelle; // TabCVTmp1
    QTableWidget *GridCampi;   // TabCVTmp2
    QPushButton *ButtonMostraCampi;
    QPushButton *ButtonChiudi;
    QPushButton *ButtonRendiVisibili;
    QPushButton *ButtonRendiInvisibili;
    QPushButton *ButtonAggiorna;
    QPushButton *ButtonAnnulla;
    QWidget *PannelloCampi;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostraTabelle();
    void mostraCampi();

    // These are references, not copies: ButtonAggiornaClick clears m_tab and refills it.
    db::Attachment &m_att;
    db::Transaction &m_tra;
    TabIntTmp &m_tab;
    std::vector<TabellaCV> m_tabelle;
    std::vector<CampoCV> m_campi;
    // Set once the columns are loaded; from then on tables no longer toggle.
    bool m_campiMostrati = false;
};

} // namespace vardof::qbe
