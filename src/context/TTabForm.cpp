/*
 * Loads the work context. The constructor fixes the settings-file path and creates the transaction
 * on the not-yet-connected database. fromSettings then reads the project name from ditta.cfg and,
 * when found, reads the directories and archive from that project's section of ostrel.ini.
 * ConnettiDatabase opens Archivio last. The file also supplies the administrator login used to
 * connect to and create databases.
 */
#include "context/TTabForm.h"
#include "context/OpenOrCreate.h"

#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>

namespace vardof::context {

namespace {

// Placed in NomeProgetto before reading, so fromSettings can tell that no project name was found
// and skip the project section.
const QString kDittaMancante = QStringLiteral("Ditta.cfg mancante o errato");
// Default for absent keys, so that isWindowsDefault recognises them as not set.
const QString kWindowsDefault = QStringLiteral("C:\\WINDOWS\\");

bool isWindowsDefault(const QString &value)
{
    // Exact, case-sensitive: only the untouched default means "not set".
    return value == QLatin1String("C:\\WINDOWS") || value == QLatin1String("C:\\WINDOWS\\");
}

} // namespace

QString adminPassword()
{
    const QByteArray fromEnv = qgetenv("VARDOF_DB_PASSWORD");
    // An empty variable counts as unset, and the built-in default is used.
    return fromEnv.isEmpty() ? QStringLiteral("quillomer") : QString::fromLocal8Bit(fromEnv);
}

QStringList adminLoginParams()
{
    return {QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=") + adminPassword()};
}

QStringList creationParams()
{
    return {QStringLiteral("USER \"SYSDBA\""), QStringLiteral("PASSWORD \"%1\"").arg(adminPassword()),
            QStringLiteral("PAGE_SIZE 4096")};
}

TTabForm::TTabForm(const QString &directoryAvvio)
    : DirectoryAvvio(directoryAvvio)
    , m_transaction(std::make_unique<db::Transaction>(m_database))
    , m_settingsFile(PercorsoFileImpostazioni())
{
    InizializzaSituazioni();
}

TTabForm::~TTabForm()
{
    // The transaction is released first, while the connection it was built on is still open.
    m_transaction.reset();
    m_database.disconnect();
}

std::unique_ptr<TTabForm> TTabForm::fromSettings(const QString &directoryAvvio, platform::RunFeedback &avvisi)
{
    auto context = std::make_unique<TTabForm>(directoryAvvio);
    context->LetturaNomeProgetto(avvisi);
    // When ditta.cfg was missing, the directories and Archivio stay empty; an empty ditta.cfg
    // gives an empty name, which still reads the section named "".
    if (context->NomeProgetto != kDittaMancante)
        context->SettaLavoroDir();
    return context;
}

void TTabForm::InizializzaSituazioni()
{
    CodiceProgetto = 526;
    SituazioneClass1 = 1;
    SituazioneClass2 = 2;
    SituazioneStorico = 3;
}

QString TTabForm::PercorsoFileImpostazioni()
{
    const QString iniDir = platform::hostDir() + QStringLiteral("ini_log_err");
    // The folder is tested in native form; when it is absent the Windows folder is used.
    if (QFileInfo(platform::toNativeLocal(iniDir)).isDir())
        return iniDir + QStringLiteral("/ostrel.ini");
    // The Windows folder ("c:\windows\") of the original installations.
    return platform::windowsDir() + QStringLiteral("ostrel.ini");
}

void TTabForm::LetturaNomeProgetto(platform::RunFeedback &avvisi)
{
    // Set first, so the early return on a missing file leaves the sentinel in place.
    NomeProgetto = kDittaMancante;
    platform::IniFile ini(m_settingsFile);
    DirectoryDitta = ini.readString(QStringLiteral("DITTA"), QStringLiteral("Directory ditta"), kWindowsDefault);
    // An unset or default company directory falls back to the start directory.
    if (isWindowsDefault(DirectoryDitta))
        DirectoryDitta = DirectoryAvvio;
    QString dir = DirectoryDitta;
    // A separator is added only when neither kind ends the path, e.g. "D:\Ditte" becomes
    // "D:\Ditte\ditta.cfg".
    if (!dir.endsWith(QLatin1Char('\\')) && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('\\');
    const QString path = platform::toNativeLocal(dir + QStringLiteral("ditta.cfg"));
    const std::optional<QStringList> lines = platform::readTextLines(path);
    if (!lines) {
        avvisi.tell(
            platform::Plain,
            QStringLiteral("Non trovato il file ditta.cfg: verificare directory associata all'icona programma"));
        return;
    }
    // Only the first line counts as the project name.
    NomeProgetto = lines->isEmpty() ? QString() : lines->first();
}

void TTabForm::SettaLavoroDir()
{
    platform::IniFile ini(m_settingsFile);
    // Unlike DirectoryBin, an unset work directory keeps the Windows default.
    DirectoryLavoro = ini.readString(NomeProgetto, QStringLiteral("Directory di lavoro"), kWindowsDefault);
    DirectoryBin = ini.readString(NomeProgetto, QStringLiteral("Directory bin"), kWindowsDefault);
    if (isWindowsDefault(DirectoryBin))
        DirectoryBin = DirectoryAvvio;
    // The temp directory defaults to the work directory just read, not to the Windows default.
    DirectoryTemp = ini.readString(NomeProgetto, QStringLiteral("Directory tabelle temporanee"), DirectoryLavoro);
    Archivio = ini.readString(NomeProgetto, QStringLiteral("Archivio"), QString());
}

void TTabForm::ConnettiDatabase(platform::RunFeedback &avvisi)
{
    const platform::DirFile parts = platform::splitDirFile(Archivio);
    const EsitoApertura esito = ApriOCreaDatabase(m_database, parts.dir, parts.file, avvisi);
    // Recorded from every attempt, so archivioInUso() reflects only the latest connection.
    m_archivioInUso = esito.inUso;
    // The generic message appears only when the procedure failed without telling a cause, so the
    // user gets one message either way.
    if (!esito && !esito.causaDetta)
        avvisi.tell(platform::Plain, QStringLiteral("Errore apertura archivio"));
}

} // namespace vardof::context
