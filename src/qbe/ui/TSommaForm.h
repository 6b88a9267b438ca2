#pragma once

#include <QDialog>

#include <functional>
#include <utility>
#include <vector>

class QComboBox;
class QPushButton;

namespace vardof::qbe {

class TSommaForm : public QDialog
{
    Q_OBJECT
public:
    // `colonne`: (name, 0-based answer column) of the numeric columns;
    // `calcola` sums one column and gives the message's text.
    TSommaForm(const std::vector<std::pair<QString, int>> &colonne, std::function<void(int)> calcola,
               QWidget *parent = nullptr);

    QComboBox *ComboCampi;
    QPushButton *ButtonCalcola;
    QPushButton *ButtonOk;

private:
    std::vector<std::pair<QString, int>> m_colonne;
};

} // namespace vardof::qbe
