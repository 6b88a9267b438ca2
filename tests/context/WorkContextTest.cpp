/*
 * Checks how TTabForm finds its settings file and fills its fields. The plain constructor reads
 * nothing and keeps fixed values. The settings file is ostrel.ini in the ini_log_err folder under
 * the host folder, or in the Windows folder when that subfolder is missing. fromSettings takes the
 * project name from the first line of ditta.cfg in the start directory and reads the directories
 * from the settings section of that name. A failure is reported through the collected messages,
 * and each test gets fresh temp folders and a fresh message collector.
 */
#include "context/TTabForm.h"

#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vardof;

namespace {

class WorkContext : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pointed at a temp folder for each test and cleared in TearDown, so no later test sees a
        // folder that has been removed.
        platform::setHostDir(m_host.path());
        QDir(m_host.path()).mkdir(QStringLiteral("ini_log_err"));
        m_ini = m_host.file(QStringLiteral("ini_log_err/ostrel.ini"));
    }
    void TearDown() override { platform::setHostDir(QString()); }

    test::TempDir m_host;
    test::TempDir m_start;
    QString m_ini;
    platform::ScopedServices m_services;
};

TEST_F(WorkContext, plainCreationReadsNothing)
{
    context::TTabForm context(QStringLiteral("C:\\AVVIO\\"));
    // These values come from the constructor itself: nothing is read and no message is shown.
    EXPECT_EQ(context.CodiceProgetto, 526);
    EXPECT_EQ(context.SituazioneClass1, 1);
    EXPECT_EQ(context.SituazioneClass2, 2);
    EXPECT_EQ(context.SituazioneStorico, 3);
    EXPECT_TRUE(context.NomeProgetto.isEmpty());
    EXPECT_EQ(context.settingsFile(), m_ini);
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

TEST_F(WorkContext, fromSettingsWithProjectFile)
{
    const QString start = m_start.path() + QLatin1Char('/');
    QFile cfg(start + QStringLiteral("ditta.cfg"));
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    // The first line, "D01", names the settings section; the second line is not taken as the name.
    cfg.write("D01\r\naltro\r\n");
    cfg.close();
    platform::IniFile ini(m_ini);
    ini.writeString(QStringLiteral("D01"), QStringLiteral("Directory di lavoro"), QStringLiteral("L:\\LAVORO\\"));
    // Written without a trailing backslash, it is still read as the start directory.
    ini.writeString(QStringLiteral("D01"), QStringLiteral("Directory bin"), QStringLiteral("C:\\WINDOWS"));
    ini.writeString(QStringLiteral("D01"), QStringLiteral("Archivio"), QStringLiteral("C:\\DATI\\a.fdb"));

    auto context = context::TTabForm::fromSettings(start, platform::boxFeedback());
    EXPECT_EQ(context->DirectoryDitta, start); // default "C:\WINDOWS\" means the start directory
    EXPECT_EQ(context->NomeProgetto, QStringLiteral("D01"));
    EXPECT_EQ(context->DirectoryLavoro, QStringLiteral("L:\\LAVORO\\"));
    EXPECT_EQ(context->DirectoryBin, start);
    // No temp directory is written, so the working directory is used.
    EXPECT_EQ(context->DirectoryTemp, QStringLiteral("L:\\LAVORO\\")); // defaults to the working directory
    EXPECT_EQ(context->Archivio, QStringLiteral("C:\\DATI\\a.fdb"));
}

TEST_F(WorkContext, missingProjectFileLeavesDirectoriesUnread)
{
    platform::IniFile(m_ini).writeString(QStringLiteral("DITTA"), QStringLiteral("Directory ditta"), m_start.path());
    // The start directory "/nessuna/" holds no ditta.cfg, so the error text becomes the project
    // name, the directories stay empty and a single message is shown.
    auto context = context::TTabForm::fromSettings(QStringLiteral("/nessuna/"), platform::boxFeedback());
    EXPECT_EQ(context->NomeProgetto, QStringLiteral("Ditta.cfg mancante o errato"));
    EXPECT_TRUE(context->DirectoryLavoro.isEmpty());
    EXPECT_EQ(m_services.messages().texts(),
              QStringList{
                  QStringLiteral("Non trovato il file ditta.cfg: verificare directory associata all'icona programma")});
}

TEST_F(WorkContext, settingsFileInTheWindowsFolderWithoutIniLogErr)
{
    // Without ini_log_err, the settings file is looked for in the Windows folder, which is set
    // here and reset at the end.
    QDir(m_host.file(QStringLiteral("ini_log_err"))).removeRecursively();
    test::TempDir windows;
    platform::setWindowsDir(windows.path());
    context::TTabForm context(QStringLiteral("/"));
    EXPECT_EQ(QDir::cleanPath(context.settingsFile()), QDir::cleanPath(windows.file(QStringLiteral("ostrel.ini"))));
    platform::setWindowsDir(QString());
}

TEST_F(WorkContext, archiveThatCannotBeOpenedIsReported)
{
    context::TTabForm context(QStringLiteral("/"));
    // The folder does not exist, so the two messages of the open-or-create procedure are followed
    // by the context's own error.
    context.SettaArchivio(m_start.path() + QStringLiteral("/manca/archivio.fdb"));
    context.ConnettiDatabase(platform::boxFeedback());
    EXPECT_FALSE(context.isConnected());
    EXPECT_EQ(m_services.messages().texts(),
              (QStringList{QStringLiteral("Non trovato dati.ini"),
                           QStringLiteral("Apertura / creazione del database non riuscita!"),
                           QStringLiteral("Errore apertura archivio")}));
}

} // namespace
