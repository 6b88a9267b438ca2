/*
 * Declares a QDialog built from a field and a column name, with a Calcolo that defaults to
 * Conteggio. Its labels, edits, checkbox and buttons are public pointers, and nomeColonna() and
 * deselezionaTutti() are its const queries.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vardof::qbe {

class TQRaggruppamentiForm : public QDialog
{
    Q_OBJECT
public:
    // What the column computes, and so how the dialog words it.
    enum Calcolo { Conteggio, Somma };
    TQRaggruppamentiForm(const QString &campo, const QString &nomeColonna, QWidget *parent = nullptr,
                         Calcolo calcolo = Conteggio);

    QString nomeColonna() const;
    bool deselezionaTutti() const;

    QLabel *LabelSpiegazione;
    QLabel *LabelNome;
    QLineEdit *EditCampo;
    QLineEdit *EditNome;
    QCheckBox *CheckDeseleziona;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
};

} // namespace vardof::qbe
