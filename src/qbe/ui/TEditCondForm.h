#pragma once

#include "qbe/Aiuti.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace vardof::qbe {

class TEditCondForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEditCondForm(const QString &condizione, QWidget *parent = nullptr);
    // The memo's text as one line.
    QString condizione() const;

    QPlainTextEdit *Memo;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
};

} // namespace vardof::qbe
