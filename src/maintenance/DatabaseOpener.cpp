/*
 * Splits database paths, tells whether a local database file exists, and builds the library
 * opener, which returns only ApriOCreaDatabase's aperto flag.
 */
#include "maintenance/DatabaseOpener.h"

#include <QFileInfo>

namespace vardof::maintenance {

std::pair<QString, QString> splitDatabasePath(const QString &path)
{
    int cut = -1;
    for (QChar sep : {QLatin1Char('\\'), QLatin1Char('/'), QLatin1Char(':')})
        cut = std::max(cut, int(path.lastIndexOf(sep)));
    // With no separator, cut stays -1, so the folder is empty and the file is the whole path;
    // "srv:C:\a.fdb" cuts after its backslash at 6, giving "srv:C:\" and "a.fdb".
    return {path.left(cut + 1), path.mid(cut + 1)};
}

bool databaseFileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (!db::Attachment::isLocalName(path))
        return true;
    QString local = path;
#ifndef Q_OS_WIN
    // Outside Windows, backslashes become slashes so that QFileInfo reads Windows-style paths.
    local.replace(QLatin1Char('\\'), QLatin1Char('/'));
#endif
    return QFileInfo(local).isFile();
}

} // namespace vardof::maintenance

#include "context/OpenOrCreate.h"

namespace vardof::maintenance {

DatabaseOpener aperturaLibreria(platform::RunFeedback &avvisi)
{
    return [&avvisi](db::Attachment &connection, const QString &dir, const QString &file) {
        return context::ApriOCreaDatabase(connection, dir, file, avvisi).aperto;
    };
}

} // namespace vardof::maintenance
