/*
 * Shows a labelled list of sheet names that stays hidden until setFogli gets two or more names;
 * foglio() then returns the chosen name, otherwise an empty string.
 */
#include "platform/widgets/SceltaFoglio.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace vardof::platform {

SceltaFoglio::SceltaFoglio(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *etichetta = new QLabel(QStringLiteral("Foglio:"), this);
    ComboFoglio = new QComboBox(this);
    ComboFoglio->setObjectName(QStringLiteral("ComboFoglio"));
    ComboFoglio->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    etichetta->setBuddy(ComboFoglio);
    layout->addWidget(etichetta);
    layout->addWidget(ComboFoglio);
    setVisible(false);
}

void SceltaFoglio::setFogli(const QStringList &fogli)
{
    ComboFoglio->clear();
    ComboFoglio->addItems(fogli);
    setVisible(fogli.size() > 1);
}

QString SceltaFoglio::foglio() const
{
    // With one sheet or none the list is hidden, so an empty result means the first sheet:
    // setFogli({"A"}) gives an empty string, not "A".
    return ComboFoglio->count() > 1 ? ComboFoglio->currentText() : QString();
}

} // namespace vardof::platform
