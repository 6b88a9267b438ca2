/*
 * Implements the desktop-session services over Qt: the clipboard and shell forward to Qt's system
 * clipboard and URL opener, and installWidgetPlatform registers them together with the widget
 * message boxes and file dialogs. The Italian qtbase translator sits in one file-level pointer
 * shared by installItalianQtTranslations and ItalianSession. The session's destructor removes that
 * translator only when none was installed as the session began.
 */
#include "platform/widgets/WidgetPlatform.h"

#include "platform/Formats.h"
#include "platform/HostPaths.h"
#include "platform/Services.h"
#include "platform/widgets/WidgetFileDialogs.h"
#include "platform/widgets/WidgetMessages.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QTranslator>
#include <QUrl>

namespace vardof::platform {

QString SystemClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void SystemClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

bool DesktopShell::openFile(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(toNativeLocal(path)));
}

namespace {

// Non-null only while the translator is loaded and installed; its parent is the application
// object.
QTranslator *g_italianTranslator = nullptr;

} // namespace

bool installItalianQtTranslations()
{
    QTranslator *&translator = g_italianTranslator;
    if (translator)
        return true;
    if (!QCoreApplication::instance())
        return false;
    // Parented to the application so it is freed with it; deleted at once when no Italian qtbase
    // file loads from Qt's translation directory.
    auto *candidate = new QTranslator(QCoreApplication::instance());
    if (!candidate->load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete candidate;
        return false;
    }
    QCoreApplication::installTranslator(candidate);
    translator = candidate;
    return true;
}

// Records the host's default locale and whether the translator was already in force, before
// setLibraryFormats runs.
ItalianSession::ItalianSession() : m_hostLocale(), m_hostHadTranslations(g_italianTranslator != nullptr)
{
    setLibraryFormats();
}

ItalianSession::~ItalianSession()
{
    QLocale::setDefault(m_hostLocale);
    // A translator that was installed before the session began is left in place for the host.
    if (!m_hostHadTranslations && g_italianTranslator) {
        QCoreApplication::removeTranslator(g_italianTranslator);
        delete g_italianTranslator;
        g_italianTranslator = nullptr;
    }
}

void installWidgetPlatform()
{
    installItalianQtTranslations();
    setMessages(std::make_shared<WidgetMessages>());
    setFileDialogs(std::make_shared<WidgetFileDialogs>());
    setClipboard(std::make_shared<SystemClipboard>());
    setShell(std::make_shared<DesktopShell>());
}

} // namespace vardof::platform
