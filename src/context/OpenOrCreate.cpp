#include "context/OpenOrCreate.h"
#include "context/WorkContext.h"

#include "db/Error.h"
#include "platform/Hooks.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"

#include <QDir>

namespace vardof::context {

namespace {

const QString kConfig = QStringLiteral("CONFIG");

ConnectionAttempts &realAttempts()
{
    static ConnectionAttempts real;
    return real;
}

ConnectionAttempts *g_attempts = nullptr;

// isc_already_opened: another process's engine holds the file in a mode
// this one cannot share ("Database already opened with engine instance,
// incompatible with current").
constexpr long kAlreadyOpened = 335545107L;

ConnectionAttempts &attempts()
{
    return g_attempts ? *g_attempts : realAttempts();
}

// dati.ini of a directory; an empty directory is the current one.
platform::IniFile datiIni(const QString &directory)
{
    const QString dir = directory.isEmpty() ? platform::ensureTrailingSeparator(QDir::currentPath()) : directory;
    return platform::IniFile(dir + QStringLiteral("dati.ini"));
}

} // namespace

bool ConnectionAttempts::connect(db::Attachment &c, const QString &name, const QStringList &params)
{
    inUseReason.clear();
    try {
        c.connect(name, params);
        return true;
    } catch (const db::Error &e) {
        if (e.hasGdsCode(kAlreadyOpened))
            inUseReason = e.message();
        return false;
    }
}

QString messaggioArchivioInUso(const QString &name, const QString &reason)
{
    return QStringLiteral("Impossibile aprire l'archivio \"%1\": è in uso da un altro programma.\n"
                          "Per usarlo da più programmi insieme, raggiungerlo attraverso un server Firebird "
                          "(\"Nome Server\" e \"Alias\" in dati.ini accanto all'archivio).\n%2")
        .arg(name, reason);
}

bool ConnectionAttempts::create(db::Attachment &c, const QString &name, const QStringList &params)
{
    try {
        c.create(name, params, 3);
        return true;
    } catch (const db::Error &) {
        return false;
    }
}

ConnectionAttempts *setConnectionAttempts(ConnectionAttempts *a)
{
    return std::exchange(g_attempts, a);
}

namespace {

// ConnettiOCrea that also says when the database is held by another
// program: then nothing else is tried, and the user has been told why.
EsitoApertura connettiOCrea(db::Attachment &connection, const QString &name, const QString &server,
                            const QString &drive, platform::RunFeedback &avvisi)
{
    EsitoApertura esito;
    connection.disconnect();
    QString databaseName = name;
    if (!server.isEmpty()) {
        if (!drive.isEmpty() && !databaseName.isEmpty())
            databaseName.replace(0, 1, drive.left(1));
        databaseName = server + QLatin1Char(':') + databaseName;
    }
    if (attempts().connect(connection, databaseName, adminLoginParams())) {
        esito.aperto = true;
        return esito;
    }
    if (!attempts().inUseReason.isEmpty()) {
        avvisi.tell(platform::Error, messaggioArchivioInUso(databaseName, attempts().inUseReason));
        esito.inUso = true;
        return esito;
    }
    // Whatever made the connection fail, one creation is tried on the same
    // name: an existing file is never overwritten by it.
    if (attempts().create(connection, databaseName, creationParams())) {
        avvisi.tell(platform::Plain, QStringLiteral("Effettuata creazione data base"));
        esito.aperto = true;
    }
    return esito;
}

} // namespace

bool ConnettiOCrea(db::Attachment &connection, const QString &name, const QString &server, const QString &drive,
                   platform::RunFeedback &avvisi)
{
    return connettiOCrea(connection, name, server, drive, avvisi).aperto;
}

PercorsoRete ConvertiPercorsoRete(const QString &uncDirectory, const QString &percorsoNelServer,
                                  platform::RunFeedback &avvisi)
{
    PercorsoRete out;
    // Both separators are accepted: \\HOST\SHARE\REST\ or //HOST/SHARE/REST/.
    auto isSep = [](QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); };
    QString t = uncDirectory.mid(2);
    qsizetype i = 0;
    while (i < t.size() && !isSep(t.at(i)))
        ++i;
    const QString host = t.left(i);
    t = i < t.size() ? t.mid(i + 1) : QString();
    qsizetype j = 0;
    while (j < t.size() && !isSep(t.at(j)))
        ++j;
    const QString share = t.left(j);
    if (share.size() <= 1) {
        // A disk shared under its drive letter: \\SRV\C\DATI\ is SRV:C:\DATI\.
        QString rest = t;
        if (j < rest.size())
            rest.insert(j, QLatin1Char(':'));
        else
            rest += QLatin1Char(':');
        out.name = host + QLatin1Char(':') + rest;
        return out;
    }
    out.byWord = true;
    if (!percorsoNelServer.isEmpty()) {
        out.name = host + QLatin1Char(':') + percorsoNelServer;
        return out;
    }
    avvisi.tell(platform::Plain,
                QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - ") + share
                    + QStringLiteral(" - e non con la lettera che lo identifica. Si consiglia di correggere la condivisione oppure ")
                    + QStringLiteral("di correggere manualmente la sezione Percorso Nel Server nel file Dati.ini accanto al database"));
    out.errorShown = true;
    return out;
}

ServerEDisco ChiediServerEDisco(const QString &directory, platform::RunFeedback &avvisi)
{
    platform::IniFile ini = datiIni(directory);
    ServerEDisco out;
    out.server = ini.readString(kConfig, QStringLiteral("Nome Server"));
    out.drive = ini.readString(kConfig, QStringLiteral("Lettera Disco Server"));
    if (out.server.isEmpty()) {
        avvisi.tell(platform::Plain, QStringLiteral("Non trovato dati.ini"));
        std::optional<std::pair<QString, QString>> answer;
        if (const DomandaServerEDisco::Funzione domanda = platform::hooks::di<DomandaServerEDisco>())
            answer = domanda(QStringLiteral("Non trovato dati.ini"),
                              QStringLiteral("Inserire il nome del computer e la lettera della sua\r\n"
                                             "unità disco dove risulta ospitato (o sarà ospitato) il database"));
        if (answer) {
            out.server = answer->first;
            out.drive = answer->second;
            ini.writeString(kConfig, QStringLiteral("Nome Server"), out.server);
            if (!out.drive.isEmpty())
                ini.writeString(kConfig, QStringLiteral("Lettera Disco Server"), out.drive);
        }
    }
    return out;
}

EsitoApertura ApriOCreaDatabase(db::Attachment &connection, const QString &directory, const QString &fileName,
                                platform::RunFeedback &avvisi)
{
    const QString file = fileName.isEmpty() ? QStringLiteral("archivio.fdb") : fileName;
    platform::IniFile ini = datiIni(directory);

    const QString server = ini.readString(kConfig, QStringLiteral("Nome Server"));
    const QString alias = ini.readString(kConfig, QStringLiteral("Alias"));
    if (!server.isEmpty() && !alias.isEmpty()) {
        const EsitoApertura esito =
            connettiOCrea(connection, server + QLatin1Char(':') + alias, QString(), QString(), avvisi);
        if (esito.aperto || esito.inUso)
            return esito;
    }

    const QString percorso = ini.readString(kConfig, QStringLiteral("PercorsoDatabase"));
    if (!percorso.isEmpty()) {
        QString name = QStringLiteral("\\\\") + ini.readString(kConfig, QStringLiteral("Nome Server"))
                       + QLatin1Char('\\') + percorso;
        if (!name.endsWith(QLatin1Char('\\')) && !name.endsWith(QLatin1Char('/')))
            name += QLatin1Char('\\');
        return connettiOCrea(connection, name + file, QString(), QString(), avvisi);
    }

    QString n = directory;
    bool byWord = false;
    if (directory.contains(QLatin1String("\\\\")) || directory.startsWith(QLatin1String("//"))) {
        const PercorsoRete rete =
            ConvertiPercorsoRete(directory, ini.readString(kConfig, QStringLiteral("Percorso Nel Server")), avvisi);
        if (rete.errorShown)
            return EsitoApertura{}; // nothing can be tried, and the user knows why
        n = rete.name;
        byWord = rete.byWord;
    }

    EsitoApertura esito = connettiOCrea(connection, n + file, QString(), QString(), avvisi);
    if (esito.aperto || esito.inUso)
        return esito;
    if (byWord) {
        avvisi.tell(platform::Plain, QStringLiteral("Errore: nonostante le configurazioni, il particolare percorso di rete sta rendendo impossibile l'attivazione del database"));
        return esito;
    }
    const ServerEDisco sd = ChiediServerEDisco(directory, avvisi);
    if (!sd.server.isEmpty())
        esito = connettiOCrea(connection, n + file, sd.server, sd.drive, avvisi);
    else
        avvisi.tell(platform::Plain, QStringLiteral("Apertura / creazione del database non riuscita!"));
    return esito;
}

} // namespace vardof::context
