#pragma once
// "Sostituzione apici": every quote of the text columns of the editor's
// rows becomes the acute accent (sostituisciApici), with a line per change.
#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vardof::tabletools {

class TabellaEditor;

class TSostApForm : public QDialog
{
    Q_OBJECT
public:
    TSostApForm(TabellaEditor *tabella, const QStringList &statement, QWidget *parent = nullptr);
    QProgressBar *BarraProgresso;
    QPlainTextEdit *MemoModifiche;
    QPushButton *ButtonElabora;
    QPushButton *ButtonChiudi;
    void ButtonElaboraClick();

private:
    TabellaEditor *m_tabella;
    QStringList m_statement;
};

} // namespace vardof::tabletools
