#include "context/OpenOrCreate.h"
#include "context/TTabForm.h"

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
    rifiuto = RifiutoApertura{};
    try {
        c.connect(name, params);
        return true;
    } catch (const db::Error &e) {
        rifiuto = classificaRifiuto(e, name);
        return false;
    }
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

// One attempt of ConnettiOCrea and why it failed. The user has been told
// only when the database is held by another program (nothing else is then
// tried); the caller decides what else to try and what to tell.
struct Tentativo
{
    EsitoApertura esito;
    RifiutoApertura rifiuto;
    bool creazioneTentata = false;
};

Tentativo connettiOCrea(db::Attachment &connection, const QString &name, const QString &server, const QString &drive,
                        bool puoCreare, platform::RunFeedback &avvisi)
{
    Tentativo t;
    connection.disconnect();
    QString databaseName = name;
    if (!server.isEmpty()) {
        if (!drive.isEmpty() && !databaseName.isEmpty())
            databaseName.replace(0, 1, drive.left(1));
        databaseName = server + QLatin1Char(':') + databaseName;
    }
    if (attempts().connect(connection, databaseName, adminLoginParams())) {
        t.esito.aperto = true;
        return t;
    }
    t.rifiuto = attempts().rifiuto;
    if (t.rifiuto.nome.isEmpty())
        t.rifiuto.nome = databaseName;
    if (t.rifiuto.causa == CausaRifiuto::InUso) {
        avvisi.tell(platform::Error, messaggioRifiuto(t.rifiuto));
        t.esito.inUso = true;
        t.esito.causaDetta = true;
        return t;
    }
    // Only a database that is not there is made, and only where one was
    // asked for: one that refused (a login, a lock folder, a server that does
    // not answer) stays a failure with its cause.
    if (!puoCreare || t.rifiuto.causa != CausaRifiuto::Inesistente)
        return t;
    t.creazioneTentata = true;
    if (attempts().create(connection, databaseName, creationParams())) {
        avvisi.tell(platform::Plain, QStringLiteral("Effettuata creazione data base"));
        t.esito.aperto = true;
    }
    return t;
}

// The failure is final: the user is told its cause.
EsitoApertura fallita(const RifiutoApertura &rifiuto, platform::RunFeedback &avvisi)
{
    avvisi.tell(platform::Error, messaggioRifiuto(rifiuto));
    EsitoApertura esito;
    esito.causaDetta = true;
    return esito;
}

} // namespace

bool ConnettiOCrea(db::Attachment &connection, const QString &name, const QString &server, const QString &drive,
                   platform::RunFeedback &avvisi)
{
    return connettiOCrea(connection, name, server, drive, true, avvisi).esito.aperto;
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
    avvisi.tell(
        platform::Plain,
        QStringLiteral("Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - ") + share
            + QStringLiteral(
                " - e non con la lettera che lo identifica. Si consiglia di correggere la condivisione oppure ")
            + QStringLiteral(
                "di correggere manualmente la sezione Percorso Nel Server nel file Dati.ini accanto al database"));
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

    // When dati.ini names the archive's server, the archive lives there. A
    // server that answered and refused (the login, a file it cannot open)
    // has said why: opening the file behind its back, through the directory,
    // would hold it so that the server itself could no longer open it. When
    // nobody answers, a file of the same name in the directory may still be
    // opened, but none is made there in its place.
    std::optional<RifiutoApertura> rifiutoServer;
    const QString server = ini.readString(kConfig, QStringLiteral("Nome Server"));
    const QString alias = ini.readString(kConfig, QStringLiteral("Alias"));
    if (!server.isEmpty() && !alias.isEmpty()) {
        const Tentativo t =
            connettiOCrea(connection, server + QLatin1Char(':') + alias, QString(), QString(), false, avvisi);
        if (t.esito.aperto || t.esito.inUso)
            return t.esito;
        if (t.rifiuto.causa != CausaRifiuto::ServerIrraggiungibile)
            return fallita(t.rifiuto, avvisi);
        rifiutoServer = t.rifiuto;
    }

    const QString percorso = ini.readString(kConfig, QStringLiteral("PercorsoDatabase"));
    if (!percorso.isEmpty()) {
        QString name = QStringLiteral("\\\\") + ini.readString(kConfig, QStringLiteral("Nome Server"))
                       + QLatin1Char('\\') + percorso;
        if (!name.endsWith(QLatin1Char('\\')) && !name.endsWith(QLatin1Char('/')))
            name += QLatin1Char('\\');
        const Tentativo t = connettiOCrea(connection, name + file, QString(), QString(), false, avvisi);
        if (t.esito.aperto || t.esito.inUso)
            return t.esito;
        return fallita(rifiutoServer.value_or(t.rifiuto), avvisi);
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

    // A local file is made only at a path someone gave: an empty directory
    // (a user without an archive) names no place for one.
    const bool puoCreare = !rifiutoServer && !directory.isEmpty() && db::Attachment::isLocalName(n + file);
    const Tentativo t = connettiOCrea(connection, n + file, QString(), QString(), puoCreare, avvisi);
    if (t.esito.aperto || t.esito.inUso)
        return t.esito;
    if (byWord) {
        avvisi.tell(platform::Plain, QStringLiteral("Errore: nonostante le configurazioni, il particolare percorso di "
                                                    "rete sta rendendo impossibile l'attivazione del database"));
        return t.esito;
    }
    // Not there and not made there (a folder that does not exist): it may
    // be on another computer, which the user is asked for. Any other failure
    // is told as it is.
    if (!t.creazioneTentata)
        return fallita(rifiutoServer.value_or(t.rifiuto), avvisi);
    const ServerEDisco sd = ChiediServerEDisco(directory, avvisi);
    if (sd.server.isEmpty()) {
        avvisi.tell(platform::Plain, QStringLiteral("Apertura / creazione del database non riuscita!"));
        return t.esito;
    }
    // The user named the server and disk where the database is, or will be.
    const Tentativo s = connettiOCrea(connection, n + file, sd.server, sd.drive, true, avvisi);
    if (s.esito.aperto || s.esito.inUso || s.creazioneTentata)
        return s.esito;
    return fallita(s.rifiuto, avvisi);
}

} // namespace vardof::context
