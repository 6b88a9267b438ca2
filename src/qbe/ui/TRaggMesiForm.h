#pragma once

#include "qbe/Aiuti.h"

#include <QDialog>

class QLineEdit;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace vardof::qbe {

class TRaggMesiForm : public QDialog
{
    Q_OBJECT
public:
    // `campiData`: the Nome of the rows with code 0 or 1 over DATE or
    // TIMESTAMP columns.
    explicit TRaggMesiForm(const QStringList &campiData, QWidget *parent = nullptr);

    const QString &condizione() const { return m_condizione; }

    QComboBox *ComboCampo;
    QRadioButton *RadioAnno;
    QRadioButton *RadioMese;
    QLineEdit *EditNome;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

    void accept() override;

private:
    DatoEstratto dato() const;
    QString m_condizione;
};

} // namespace vardof::qbe
