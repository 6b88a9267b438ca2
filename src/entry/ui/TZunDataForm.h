#pragma once

#include "entry/ui/DialogFrame.h"

#include <QDate>

namespace vardof::platform {
class TEditData;
}

namespace vardof::entry {

// One date field, the library's date box: empty at first, typed as
// gg/mm/aaaa (slashes or digits alone) and completed as typed. What is
// typed is read by the opener (setControllo), which refuses what is not a
// date with its reason.
class TZunDataForm : public detail::ZunForm
{
    Q_OBJECT
public:
    explicit TZunDataForm(QWidget *parent = nullptr);

    platform::TEditData *EditData;

    // The text as typed.
    QString testo() const;
};

} // namespace vardof::entry
