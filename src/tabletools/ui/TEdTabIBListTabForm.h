#pragma once
// "Selezione tabella": the user tables of the work database, and the work
// table made from a file's header ("Import con crea tabella TMP").
//
// Who owns what: the work context is lent by the editor; the list is read
// on its default transaction when the window is made.
#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace vardof::context {
class TTabForm;
}

namespace vardof::tabletools {

class TEdTabIBListTabForm : public QDialog
{
    Q_OBJECT
public:
    TEdTabIBListTabForm(context::TTabForm *context, QWidget *parent = nullptr);

    QLabel *LabelTabella;
    QListWidget *ListTabelle;
    QPushButton *ButtonApri;
    QPushButton *ButtonAnnulla;
    QPushButton *ButtonImportTmp;
    QPushButton *ButtonAiuto;

    void ButtonApriClick();
    void ButtonImportTmpClick();
    void ButtonAiutoClick();

    QString tabellaScelta() const { return m_scelta; }
    // The file of "Import con crea tabella TMP", empty otherwise.
    QString fileImport() const { return m_file; }

private:
    context::TTabForm *m_context;
    QString m_scelta;
    QString m_file;
};

} // namespace vardof::tabletools
