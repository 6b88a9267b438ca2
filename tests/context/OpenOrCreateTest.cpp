// The names the connection procedure tries, read from dati.ini, and what the
// user is told along the way. The attempts are recorded instead of made.

#include "context/OpenOrCreate.h"

#include "platform/CartellePrivate.h"
#include "platform/Hooks.h"
#include "platform/IniFile.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace vardof;

namespace {

// Local names fail as `localCause`, the others as `remoteCause`, each with
// the server's text "testo del server"; creation always fails.
class RecordingAttempts : public context::ConnectionAttempts
{
public:
    // Every attempt in order, compared with the case's tried text joined by '|'.
    QStringList tried;    // "connect NAME" / "create NAME"
    // Only the names listed here connect; every other connect records a refusal.
    QStringList accepted; // names that connect
    context::CausaRifiuto localCause = context::CausaRifiuto::Inesistente;
    context::CausaRifiuto remoteCause = context::CausaRifiuto::ServerIrraggiungibile;
    // The cause of a refusal depends on whether db::Attachment::isLocalName sees a file name or a
    // server name, which lets a case make the server and the file fail differently.
    bool connect(db::Attachment &, const QString &name, const QStringList &params) override
    {
        tried << QStringLiteral("connect ") + name;
        // Every connect must carry the SYSDBA user among its parameters.
        EXPECT_TRUE(params.contains(QStringLiteral("user_name=SYSDBA")));
        // Cleared first, so a name that connects leaves behind no cause from an earlier refusal.
        rifiuto = {};
        if (accepted.contains(name))
            return true;
        rifiuto = {db::Attachment::isLocalName(name) ? localCause : remoteCause, name,
                   QStringLiteral("testo del server")};
        return false;
    }
    // Creation always fails, so no database is made by these cases even when the procedure tries
    // to make one.
    bool create(db::Attachment &, const QString &name, const QStringList &params) override
    {
        tried << QStringLiteral("create ") + name;
        EXPECT_TRUE(params.contains(QStringLiteral("USER \"SYSDBA\"")));
        EXPECT_TRUE(params.contains(QStringLiteral("PAGE_SIZE 4096")));
        return false;
    }
};

using context::CausaRifiuto;

struct Case
{
    const char *label;
    const char *directory;                                      // "%D" stands for the temp folder holding dati.ini
    const char *datiIni;                                        // key=value lines of [CONFIG], '|' separated
    const char *accepted;                                       // name that connects, or ""
    // nullopt means the dialog is cancelled; otherwise the pair holds the server name and the
    // drive letter typed.
    std::optional<std::pair<const char *, const char *>> typed; // the server dialog's answer
    const char *tried;                                          // expected attempts, '|' separated
    const char *messages;                                       // expected message texts, '|' separated
    bool result;
    CausaRifiuto localCause = CausaRifiuto::Inesistente;
    CausaRifiuto remoteCause = CausaRifiuto::ServerIrraggiungibile;
};

// Gives gtest the label to print for a failing case instead of the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.label;
}

class NamesTried : public ::testing::TestWithParam<Case>
{ };

// %D is the temp folder, %E the same with its first character replaced by
// the drive letter E (what a typed drive letter does to the name), %L the
// embedded engine's lock folder.
QString expand(const char *text, const QString &dir)
{
    // With dir "/tmp/x/", %E becomes "Etmp/x/": the first character is replaced, not a letter
    // added.
    QString e = dir;
    e.replace(0, 1, QLatin1Char('E'));
    return QString::fromUtf8(text)
        .replace(QStringLiteral("%D"), dir)
        .replace(QStringLiteral("%E"), e)
        .replace(QStringLiteral("%L"), platform::cartellaBlocchiFirebird());
}

TEST_P(NamesTried, followDatiIni)
{
    const Case &c = GetParam();
    // A fresh folder for each case, so dati.ini holds only this case's keys.
    test::TempDir tmp;
    const QString dir = tmp.path() + QLatin1Char('/');
    // Collects the messages shown during the case, so they can be compared at the end.
    platform::ScopedServices services;
    platform::IniFile ini(dir + QStringLiteral("dati.ini"));
    // Each line must contain '=', or kv[1] is out of range; an empty datiIni writes no key at all.
    for (const QString &line : QString::fromUtf8(c.datiIni).split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const auto kv = line.split(QLatin1Char('='));
        ini.writeString(QStringLiteral("CONFIG"), kv[0], kv[1]);
    }
    RecordingAttempts attempts;
    attempts.localCause = c.localCause;
    attempts.remoteCause = c.remoteCause;
    // An empty accepted string means no name connects.
    if (*c.accepted)
        attempts.accepted << expand(c.accepted, dir);
    // Stays installed only for this call; it is removed right after, before the recorder goes out
    // of scope.
    context::setConnectionAttempts(&attempts);
    int prompts = 0;
    // Replaces the server-and-disk question for the test's scope: it checks the caption and the
    // label, then answers with the case's typed pair, or gives up when there is none.
    platform::hooks::Sostituzione<context::DomandaServerEDisco> domanda(
        [&](const QString &caption, const QString &label) -> std::optional<std::pair<QString, QString>> {
            ++prompts;
            EXPECT_EQ(caption, QStringLiteral("Non trovato dati.ini"));
            EXPECT_TRUE(label.startsWith(QStringLiteral("Inserire il nome del computer")));
            if (!c.typed)
                return std::nullopt;
            return std::make_pair(QString::fromUtf8(c.typed->first), QString::fromUtf8(c.typed->second));
        });

    db::Attachment connection;
    const bool result = context::ApriOCreaDatabase(connection, expand(c.directory, dir), QStringLiteral("archivio.fdb"),
                                                   platform::boxFeedback())
                            .aperto;
    context::setConnectionAttempts(nullptr);

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(attempts.tried.join(QLatin1Char('|')), expand(c.tried, dir));
    EXPECT_EQ(services.messages().texts().join(QLatin1Char('|')), expand(c.messages, dir));
    // A typed server name is written back into dati.ini, together with the letter exactly as
    // typed, empty included.
    if (c.typed && *c.typed->first) {
        EXPECT_EQ(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Nome Server")),
                  QString::fromUtf8(c.typed->first));
        EXPECT_EQ(ini.readString(QStringLiteral("CONFIG"), QStringLiteral("Lettera Disco Server")),
                  QString::fromUtf8(c.typed->second));
    }
}

// Shown when the archive folder is shared under a word instead of a drive letter and no "Percorso
// Nel Server" key gives the real path; two tests below expect exactly this text.
const char *kShareWarning =
    "Attenzione: il disco con gli archivi è stato condiviso in rete con un nome - DATI - e non con la lettera che lo "
    "identifica. Si consiglia di correggere la condivisione oppure di correggere manualmente la sezione Percorso Nel "
    "Server nel file Dati.ini accanto al database";

// The cases trace the order of attempts: the server and alias from dati.ini come first, then the
// file in the directory. A refusal that is not a missing file stops at once and is reported with
// the server's text: a denied login, a busy file, an unwritable lock folder. A missing local file
// leads to a creation attempt and then the server dialog; a typed server whose cause is
// Inesistente is followed by a create on that server.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamesTried,
    ::testing::Values(
        Case{"local path, connects", "%D", "", "%Darchivio.fdb", std::nullopt, "connect %Darchivio.fdb", "", true},
        Case{"local file missing, not made there, dialog cancelled", "%D", "", "", std::nullopt,
             "connect %Darchivio.fdb|create %Darchivio.fdb",
             "Non trovato dati.ini|Apertura / creazione del database non riuscita!", false},
        Case{"server and alias first", "%D", "Nome Server=SRV|Alias=ARCH", "SRV:ARCH", std::nullopt, "connect SRV:ARCH",
             "", true},
        Case{"alias does not answer: the directory is tried, nothing is made, the server's cause is told", "%D",
             "Nome Server=SRV|Alias=ARCH", "", std::nullopt, "connect SRV:ARCH|connect %Darchivio.fdb",
             "Server non raggiungibile: nessuna risposta dal server dell'archivio \"SRV:ARCH\".\ntesto del server",
             false},
        Case{"alias refuses the login: the file is not opened behind the server's back", "%D",
             "Nome Server=SRV|Alias=ARCH", "%Darchivio.fdb", std::nullopt, "connect SRV:ARCH",
             "Accesso al server negato per l'utente SYSDBA: password errata o utente non definito sul server "
             "(archivio \"SRV:ARCH\").\ntesto del server",
             false, CausaRifiuto::Inesistente, CausaRifiuto::AccessoNegato},
        Case{"alias fails, the file is in the directory", "%D", "Nome Server=SRV|Alias=ARCH", "%Darchivio.fdb",
             std::nullopt, "connect SRV:ARCH|connect %Darchivio.fdb", "", true},
        Case{"PercorsoDatabase gives a named-pipe name, tried once", "%D",
             "Nome Server=SRV|PercorsoDatabase=D:\\ARCHIVI", "", std::nullopt,
             "connect \\\\SRV\\D:\\ARCHIVI\\archivio.fdb",
             "Server non raggiungibile: nessuna risposta dal server dell'archivio "
             "\"\\\\SRV\\D:\\ARCHIVI\\archivio.fdb\".\ntesto del server",
             false},
        Case{"disk shared by its letter", "\\\\SRV\\C\\DATI\\", "", "SRV:C:\\DATI\\archivio.fdb", std::nullopt,
             "connect SRV:C:\\DATI\\archivio.fdb", "", true},
        Case{"typed server and drive letter, the server does not answer", "%D", "", "", std::make_pair("SRV", "E"),
             "connect %Darchivio.fdb|create %Darchivio.fdb|connect SRV:%Earchivio.fdb",
             "Non trovato dati.ini|Server non raggiungibile: nessuna risposta dal server dell'archivio "
             "\"SRV:%Earchivio.fdb\".\ntesto del server",
             false},
        Case{"typed server and drive letter, the file is made there", "%D", "", "", std::make_pair("SRV", "E"),
             "connect %Darchivio.fdb|create %Darchivio.fdb|connect SRV:%Earchivio.fdb|create SRV:%Earchivio.fdb",
             "Non trovato dati.ini", false, CausaRifiuto::Inesistente, CausaRifiuto::Inesistente},
        Case{"typed server without letter", "%D", "", "SRV:%Darchivio.fdb", std::make_pair("SRV", ""),
             "connect %Darchivio.fdb|create %Darchivio.fdb|connect SRV:%Darchivio.fdb", "Non trovato dati.ini", true},
        Case{"local file held by another program: told once, nothing else tried", "%D", "", "", std::nullopt,
             "connect %Darchivio.fdb",
             "Impossibile aprire l'archivio \"%Darchivio.fdb\": è in uso da un altro programma o utente.\n"
             "Per usarlo da più programmi insieme, raggiungerlo attraverso un server Firebird (\"Nome Server\" e "
             "\"Alias\" in dati.ini accanto all'archivio).\ntesto del server",
             false, CausaRifiuto::InUso},
        Case{"lock folder the engine cannot write: told, nothing made", "%D", "", "", std::nullopt,
             "connect %Darchivio.fdb",
             "Cartella dei blocchi del motore Firebird non scrivibile: \"%L\" (archivio \"%Darchivio.fdb\").\n"
             "testo del server",
             false, CausaRifiuto::CartellaBlocchi},
        Case{"no directory given: nothing made in the current folder", "", "", "", std::nullopt, "connect archivio.fdb",
             "Archivio inesistente: \"archivio.fdb\".\ntesto del server", false}));

// For the name "C:\DATI\archivio.fdb", server "SRV" and letter "E", the first character becomes E
// and the server is put in front with a colon.
TEST(ChiediServerEDisco, windowsDriveLetterReplacesTheFirstCharacter)
{
    platform::ScopedServices services;
    RecordingAttempts attempts;
    context::setConnectionAttempts(&attempts);
    db::Attachment c;
    // The return value is not checked; only the first name tried matters here.
    context::ConnettiOCrea(c, QStringLiteral("C:\\DATI\\archivio.fdb"), QStringLiteral("SRV"), QStringLiteral("E"),
                           platform::boxFeedback());
    context::setConnectionAttempts(nullptr);
    EXPECT_EQ(attempts.tried.first(), QStringLiteral("connect SRV:E:\\DATI\\archivio.fdb"));
}

TEST(ConvertiPercorsoRete, shareNamedByAWord)
{
    platform::ScopedServices services;
    const auto withKey = context::ConvertiPercorsoRete(QStringLiteral("\\\\SRV\\DATI\\"),
                                                       QStringLiteral("E:\\ARCHIVI\\"), platform::boxFeedback());
    EXPECT_EQ(withKey.name, QStringLiteral("SRV:E:\\ARCHIVI\\"));
    EXPECT_TRUE(withKey.byWord);
    EXPECT_FALSE(withKey.errorShown);
    const auto without =
        context::ConvertiPercorsoRete(QStringLiteral("\\\\SRV\\DATI\\"), QString(), platform::boxFeedback());
    EXPECT_TRUE(without.errorShown);
    // Messages pile up across these calls, so this also shows that the first call showed nothing.
    EXPECT_EQ(services.messages().texts(), QStringList{QString::fromUtf8(kShareWarning)});
    const auto slashes =
        context::ConvertiPercorsoRete(QStringLiteral("//SRV/C/DATI/"), QString(), platform::boxFeedback());
    // A one-letter share is taken as the drive letter, and forward slashes are kept as they are.
    EXPECT_EQ(slashes.name, QStringLiteral("SRV:C:/DATI/"));
}

TEST(ApriOCreaDatabase, shareByWordWithoutKeyTriesNothing)
{
    platform::ScopedServices services;
    RecordingAttempts attempts;
    context::setConnectionAttempts(&attempts);
    db::Attachment c;
    EXPECT_FALSE(context::ApriOCreaDatabase(c, QStringLiteral("\\\\SRV\\DATI\\"), QString(), platform::boxFeedback()));
    context::setConnectionAttempts(nullptr);
    // The warning stops the procedure before any connect or create.
    EXPECT_TRUE(attempts.tried.isEmpty());
    EXPECT_EQ(services.messages().texts(), QStringList{QString::fromUtf8(kShareWarning)});
}

// No recorder is installed, so the attempts reach the database engine and a real file is made in
// the temp folder.
TEST(ApriOCreaDatabase, createsAnEmptyDatabaseWhenNoneExists)
{
    platform::ScopedServices services;
    test::TempDir tmp;
    db::Attachment c;
    ASSERT_TRUE(context::ApriOCreaDatabase(c, tmp.path() + QLatin1Char('/'), QStringLiteral("nuovo.fdb"),
                                           platform::boxFeedback()));
    EXPECT_TRUE(c.isConnected());
    EXPECT_EQ(services.messages().texts(), QStringList{QStringLiteral("Effettuata creazione data base")});
    c.disconnect();
    // The second time it is opened, not created again.
    services.messages().clear();
    ASSERT_TRUE(context::ApriOCreaDatabase(c, tmp.path() + QLatin1Char('/'), QStringLiteral("nuovo.fdb"),
                                           platform::boxFeedback()));
    EXPECT_TRUE(services.messages().texts().isEmpty());
    // Removes the database file made by the test.
    c.dropDatabase();
}

} // namespace
