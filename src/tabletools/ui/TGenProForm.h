#pragma once
// "Genera progressivo": the column to number and the starting number. The
// dialog only checks what is typed; the editor does the numbering.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vardof::tabletools {

class TGenProForm : public QDialog
{
    Q_OBJECT
public:
    TGenProForm(const QStringList &candidati, const QString &preselezione, QWidget *parent = nullptr);
    QComboBox *ComboCampo;
    QLineEdit *EditProgressivo;
    QPushButton *ButtonOk;
    QPushButton *ButtonCancel;
    void ButtonOkClick();
    QString campo() const;
    qint64 partenza() const;

    // A whole number as typed in the editor's dialogs ("1.000" is one
    // thousand, as everywhere); nullopt when it is none.
    static std::optional<qint64> numeroIntero(const QString &testo);

private:
    QStringList m_candidati;
};

} // namespace vardof::tabletools
