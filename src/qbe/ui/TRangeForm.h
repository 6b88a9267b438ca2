#pragma once

#include "platform/widgets/TEditData.h"
#include "qbe/Aiuti.h"

#include <QDialog>
#include <QLineEdit>

class QPushButton;

namespace vardof::qbe {

// The range's date boxes are the library's date box.
using TEditData = platform::TEditData;

class TRangeForm : public QDialog
{
    Q_OBJECT
public:
    // Date boxes for a DATE or TIMESTAMP column, plain fields otherwise.
    TRangeForm(const QString &nome, const core::ValueType &tipo, QWidget *parent = nullptr);

    // After OK: the condition to write (empty: leave it as it is).
    const QString &condizione() const { return m_condizione; }

    QLineEdit *EditDa;
    QLineEdit *EditA;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;

    // OK: a refused range tells why (a value that is not one of the
    // column's type, bounds the wrong way round) and closes without effect.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_nome;
    core::ValueType m_tipo;
    QString m_condizione;
};

} // namespace vardof::qbe
