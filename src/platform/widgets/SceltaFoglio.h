#pragma once

// The choice of a sheet beside a file field, for the windows that import a
// spreadsheet: "Foglio:" and a list of the workbook's sheets, shown only
// when it has more than one (the first is the default). The window gives
// the names; it knows nothing of the file.

#include <QWidget>

class QComboBox;

namespace vardof::platform {

class SceltaFoglio : public QWidget
{
public:
    explicit SceltaFoglio(QWidget *parent = nullptr);

    // The sheets of the file just chosen; none (a delimited file) or one
    // hides the choice.
    void setFogli(const QStringList &fogli);
    // The chosen sheet's name; empty when there is no choice (the first).
    QString foglio() const;

    QComboBox *ComboFoglio = nullptr;
};

} // namespace vardof::platform
