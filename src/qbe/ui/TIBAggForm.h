#pragma once

#include "db/Attachment.h"
#include "db/Transaction.h"
#include "qbe/Interrogazione.h"
#include "qbe/TabelleAggiunte.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

namespace vardof::qbe {

// "Aggiungi tabella": a table of the source table's database, its links to
// columns of the interrogation, the columns to report and the join mode.
class TIBAggForm : public QDialog
{
    Q_OBJECT
public:
    TIBAggForm(const QString &ditta, db::Attachment &att, db::Transaction &tra, TabIntTmp &tab,
               QWidget *parent = nullptr);

    bool espansa() const { return m_espansa; }
    const TabellaDaAggiungere &scelta() const { return m_tabella; }

    // Handlers, by the controls they serve.
    void ButtonNomeTabellaClick();
    void EditNomeTabellaChange();
    void ButtonAggiungiAllaTabClick();
    void SelezionaRigaInt();
    void ButtonSelezionaTuttoClick();
    void ButtonDeselezionaTuttoClick();
    void ButtonAnnullaClick();
    void ButtonRiportaClick();

    QPushButton *ButtonNomeTabella;
    QLineEdit *EditNomeTabella;
    QPushButton *ButtonChiudi;
    QWidget *PannelloJoin;
    QComboBox *EditNomeCampiTabPrincipale;
    QComboBox *EditNomeCampiTabCollegata;
    QTableWidget *GridCollegamenti; // TabQuTmp1
    QTableWidget *GridCampi;        // TabQuTmp2
    QPushButton *ButtonAggiungiAllaTab;
    QPushButton *ButtonSelezionaTutto;
    QPushButton *ButtonDeselezionaTutto;
    QPushButton *ButtonAnnulla;
    QPushButton *ButtonRiporta;
    QRadioButton *RadioLeft;
    QRadioButton *RadioRight;
    QRadioButton *RadioLeftCondizioniPrima;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The columns to report, the selection buttons and the join mode.
    QHBoxLayout *costruisciCampi();
    void comprimi();
    void espandi();
    void mostraCollegamenti();
    void mostraCampi();
    ModoJoin modo() const;

    db::Attachment &m_att;
    db::Transaction &m_tra;
    TabIntTmp &m_tab;
    TabellaDaAggiungere m_tabella;
    std::vector<int> m_mostra; // TabQuTmp2.Mostra, by row
    QStringList m_colonne;     // TabQuTmp2.NomeCampo
    bool m_espansa = false;
    bool m_inCambio = false;
};

} // namespace vardof::qbe
