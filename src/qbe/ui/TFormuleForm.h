#pragma once

#include "qbe/Aiuti.h"

#include <QDialog>
#include <QLineEdit>

class QComboBox;
class QPushButton;

namespace vardof::qbe {

class TFormuleForm : public QDialog
{
    Q_OBJECT
public:
    // `campi`: the Nome of every row with code 0 or 1; `corrente` preset.
    TFormuleForm(const QStringList &campi, const QString &corrente, QWidget *parent = nullptr);

    // After OK: the computed-column condition to write.
    const QString &condizione() const { return m_condizione; }

    QComboBox *EditNomiCampi;
    QPushButton *ButtonAggiungiCampo;
    QLineEdit *EditFormula;
    QLineEdit *EditNome;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

    void accept() override;

private:
    QString m_condizione;
};

} // namespace vardof::qbe
