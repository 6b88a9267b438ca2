#include "entry/ui/TZunDataForm.h"

#include "platform/widgets/TEditData.h"

#include <QBoxLayout>
#include <QFrame>

namespace vardof::entry {

TZunDataForm::TZunDataForm(QWidget *parent) : ZunForm(QStringLiteral("Inserisci la data:"), parent)
{
    // Empty, not today: a date the user did not type would go into the
    // condition unseen.
    EditData = new platform::TEditData(frame());
    EditData->setObjectName(QStringLiteral("EditData"));
    EditData->setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    content()->addWidget(EditData);
    completa(EditData);
}

QString TZunDataForm::testo() const
{
    return EditData->text();
}

} // namespace vardof::entry
