#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace vardof::qbe {

class TQRaggruppamentiForm : public QDialog
{
    Q_OBJECT
public:
    TQRaggruppamentiForm(const QString &campo, const QString &nomeColonna, QWidget *parent = nullptr);

    QString nomeColonna() const;
    bool deselezionaTutti() const;

    QLineEdit *EditCampo;
    QLineEdit *EditNome;
    QCheckBox *CheckDeseleziona;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
};

} // namespace vardof::qbe
