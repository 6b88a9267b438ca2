#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vardof::qbe {

class TCalcSommaForm : public QDialog
{
    Q_OBJECT
public:
    // `campi`: the numeric columns of the window's table (listed sorted).
    explicit TCalcSommaForm(QStringList campi, QWidget *parent = nullptr);

    QString campo() const;
    QString titolo() const;

    QComboBox *ComboCampo;
    QLineEdit *EditTitolo;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

    void accept() override; // only with a column and a title
};

} // namespace vardof::qbe
