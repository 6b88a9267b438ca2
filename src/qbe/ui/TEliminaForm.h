#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;
class QWidget;

namespace vardof::qbe {

// "Elimina tabella collegata": the header rows of the interrogation.
class TEliminaForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEliminaForm(const QStringList &testate, QWidget *parent = nullptr);

    // The chosen header; empty when none.
    QString scelta() const;

    QComboBox *ComboTabelle;
    QPushButton *ButtonOK;
    QPushButton *ButtonCancel;
};

} // namespace vardof::qbe
