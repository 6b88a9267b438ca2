#pragma once

// The services of a desktop session: installs Qt dialogs, the system
// clipboard and the desktop's document opener in the registry (Services.h).
// Call once a QApplication exists.

#include "platform/Clipboard.h"
#include "platform/Shell.h"

#include <QLocale>

namespace vardof::platform {

void installWidgetPlatform();

// Loads Qt's own Italian texts (standard dialogs, context menus) when the
// translations are installed. Safe to call more than once.
bool installItalianQtTranslations();

// While one of the library's entries runs, its formats and Qt's Italian texts
// are in force (the standard dialogs, the file list's dates); the host's own
// default locale and texts are put back when the entry returns.
class ItalianSession
{
public:
    ItalianSession();
    ~ItalianSession();
    ItalianSession(const ItalianSession &) = delete;
    ItalianSession &operator=(const ItalianSession &) = delete;

private:
    QLocale m_hostLocale;
    bool m_hostHadTranslations;
};

class SystemClipboard : public IClipboard
{
public:
    QString text() const override;
    void setText(const QString &text) override;
};

class DesktopShell : public IShell
{
public:
    bool openFile(const QString &path) override;
};

} // namespace vardof::platform
