#pragma once
// "Azioni sulla tabella": the clean-up actions of the table editor, composed
// into a sequence, saved to and loaded from a text file, and run over the
// editor's statement (Azioni.h) on the work context's connection and
// default transaction.
#include "tabletools/Azioni.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace vardof::tabletools {

class TabellaEditor;

class TAzioniForm : public QDialog
{
    Q_OBJECT
public:
    // `colonne`: the grid statement's column names, in order; `ditta` ends
    // the caption as in every tool window.
    TAzioniForm(TabellaEditor &tabella, const QStringList &statement, const QStringList &colonne,
                QWidget *parent = nullptr, const QString &ditta = QString());

    QComboBox *ComboCampo1;
    QComboBox *ComboCampo2;
    QLineEdit *EditVal1;
    QLineEdit *EditVal2;
    QButtonGroup *RadioAzioni;
    QRadioButton *RadioCsNo;
    QRadioButton *RadioCsSi;
    QPushButton *ButtonAggiungi;
    QPushButton *ButtonElimina;
    QPushButton *ButtonSalva;
    QPushButton *ButtonCarica;
    QPushButton *ButtonEsegui;
    QPushButton *ButtonChiudi;
    QTableWidget *GridRiepil;
    QLabel *LabelFiltro;
    QLabel *LabelEsecuzione;
    QLabel *LabelRiga;
    QProgressBar *BarraProgresso;
    QPlainTextEdit *MemoLog;

    void ButtonAggiungiClick();
    void ButtonEliminaClick();
    void ButtonSalvaClick();
    void ButtonCaricaClick();
    void ButtonEseguiClick();

    const std::vector<Azione> &sequenza() const { return m_sequenza; }

private:
    QHBoxLayout *costruisciScelte(const QStringList &colonne);
    void mostraSequenza();
    TabellaEditor &m_tabella;
    QStringList m_statement;
    std::vector<Azione> m_sequenza;
    int m_aggiunte = 0;
};

} // namespace vardof::tabletools
