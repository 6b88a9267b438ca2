#include "entry/ui/EntryUi.h"
#include "entry/ui/DialogFrame.h"
#include "entry/ui/TZunIn2Form.h"

#include "context/OpenOrCreate.h"
#include "platform/Hooks.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "platform/widgets/WidgetPlatform.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>

namespace vardof::entry {

void installEntryUi()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (dynamic_cast<platform::StderrMessages *>(&platform::messages()))
        platform::installWidgetPlatform();
    platform::hooks::installa<context::DomandaServerEDisco>(
        [](const QString &caption, const QString &label) -> std::optional<std::pair<QString, QString>> {
            TZunIn2Form dialog;
            dialog.setWindowTitle(caption);
            dialog.setFont(QFont(QStringLiteral("Arial"), 8));
            dialog.Label1->setText(label);
            // The question is two lines in a smaller font than the dialog was
            // sized for: sized again, so that every word of it shows.
            detail::fixAndCentre(&dialog);
            dialog.Edit1->clear();
            dialog.exec();
            if (dialog.Risposta != 1)
                return std::nullopt;
            return std::make_pair(dialog.Edit1->text(), dialog.Edit2->text());
        });
}

} // namespace vardof::entry
