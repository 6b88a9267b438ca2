#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace vardof::qbe {

// The type to CAST to, from a fixed list.
class TSceltaTipoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSceltaTipoForm(QWidget *parent = nullptr);
    QString tipo() const;
    QComboBox *ComboTipo;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
    void accept() override; // a choice is required
};

} // namespace vardof::qbe
