#pragma once
// The free editor of a text blob of the table editor's grid.
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace vardof::tabletools {

// The text of one column of one row, edited freely; "Ok" posts it.
class TEditMemoForm : public QDialog
{
    Q_OBJECT
public:
    TEditMemoForm(const QString &campo, const QString &testo, const QString &ditta, QWidget *parent = nullptr);
    QPlainTextEdit *Memo;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
    QString testo() const;
};

} // namespace vardof::tabletools
