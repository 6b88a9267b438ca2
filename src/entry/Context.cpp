/*
 * Builds a user's work context. It opens the parameter store, selects the user by number, copies
 * four stored parameters into keyed entries, hands their values to a new TTabForm and then
 * connects its archive.
 */
#include "entry/Context.h"

#include "params/TTabXForm.h"
#include "platform/HostPaths.h"

#include <QDir>

namespace vardof::entry {

QString messaggioUtenteSconosciuto(int userNumber)
{
    return QStringLiteral("Utente %1 sconosciuto").arg(userNumber);
}

std::unique_ptr<TTabForm> CreaContestoLavoro(int userNumber, platform::RunFeedback &avvisi)
{
    // Captured first, with a trailing separator, as the starting folder of the new context.
    const QString start = platform::ensureTrailingSeparator(QDir::currentPath());

    params::TTabXForm store(avvisi);
    // The user database could not be opened: the user has been told why.
    if (!store.userDatabaseOpen())
        return nullptr;
    store.SetUserPerNum(userNumber);
    // A user the host does not know has no archive: an empty one made in
    // the current folder would only hide the mistake.
    if (store.GetNomeUser().isEmpty()) {
        avvisi.tell(platform::Error, messaggioUtenteSconosciuto(userNumber));
        return nullptr;
    }
    const QString user = QString::number(store.GetNumUser());
    struct Passed
    {
        const char *parameter;
        const char *section;
        const char *key;
    };
    const Passed passed[] = {
        {"Archivio", "QMT", "Archivio"},
        {"Directory bin", "OSL", "BinDir"},
        {"Directory tabelle temporanee", "OSL", "TempDir"},
        {"Directory di lavoro", "OSL", "LavDir"},
    };
    for (const Passed &p : passed) {
        // Each parameter is loaded by its label and inserted under its section and key, tagged
        // with the user's number. The GetV calls below read these values back by the same keys.
        const QString value = store.CaricaParametro(QString::fromLatin1(p.parameter));
        store.Inserisci(QString::fromLatin1(p.section), QString::fromLatin1(p.key), QString(), value, QString(),
                        QString(), QString(), QString(), user);
    }

    // The archive path is split and then joined again from its folder and file parts.
    const platform::DirFile archive = platform::splitDirFile(store.GetV(QStringLiteral("Archivio")));
    auto context = std::make_unique<TTabForm>(start);
    context->SettaArchivio(archive.dir + archive.file);
    context->SettaNomeProgetto(store.Ditta);
    context->SettaDirectoryLavoro(store.GetV(QStringLiteral("LavDir")));
    context->SettaDirectoryBin(store.GetV(QStringLiteral("BinDir")));
    context->SettaDirectoryTemp(store.GetV(QStringLiteral("TempDir")));
    // The context is returned after the connection attempt; trouble there is told through avvisi.
    context->ConnettiDatabase(avvisi);
    return context;
}

} // namespace vardof::entry
