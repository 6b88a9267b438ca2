/*
 * Runs the process and shell layer both for real and through its scripted doubles. QtProcesses
 * starts /bin/sh scripts, off Windows only, to check captured streams, exit codes, backslashed
 * working folders, start failures, timeouts and stops asked by the caller; after each stoppable
 * run it checks that no background child survived. findProgram is checked against folders built
 * under a temporary root, and the scripted machine against programs it is told about. The
 * remaining tests go through ScopedServices, so runProcess, runStoppableProcess, findLibreOffice
 * and shell() reach scripted doubles whose recorded requests and files the test reads back.
 */
#include "platform/Process.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "support/ProcessoVivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vardof::platform;

namespace {

#ifndef Q_OS_WIN
// A nonzero exit after a normal start still fails: started is true and timedOut false, yet
// succeeded() must be false for exit code 3.
TEST(QtProcesses, capturesOutputErrorAndExitCode)
{
    QtProcesses runner;
    const ProcessResult r = runner.run(
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo fuori; echo errore >&2; exit 3")}, {}});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.standardOutput, QByteArray("fuori\n"));
    EXPECT_EQ(r.standardError, QByteArray("errore\n"));
    EXPECT_FALSE(r.succeeded());
}

TEST(QtProcesses, runsInTheWorkingDirectoryGivenWithBackslashes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString windowsStyle = dir.path();
    // Every forward slash becomes a backslash, so the run passes only if a directory written this
    // way still reaches the process as the same folder.
    windowsStyle.replace(u'/', u'\\');
    QtProcesses runner;
    const ProcessResult r =
        runner.run({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("pwd -P")}, windowsStyle});
    ASSERT_TRUE(r.succeeded()) << r.errorString.toStdString();
    // pwd -P prints the path with symbolic links resolved, so the expected value is the canonical
    // path, which can differ from dir.path() when the temporary folder lies behind a link.
    EXPECT_EQ(QString::fromLocal8Bit(r.standardOutput).trimmed(), QDir(dir.path()).canonicalPath());
}

TEST(QtProcesses, reportsAProgramThatCannotStart)
{
    QtProcesses runner;
    // Nothing exists at this path, so starting itself fails: started stays false and errorString
    // must give some reason.
    const ProcessResult r = runner.run({QStringLiteral("/nonexistent/vardof-nothing"), {}, {}});
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.succeeded());
    EXPECT_FALSE(r.errorString.isEmpty());
}

TEST(QtProcesses, killsAProgramThatOutlivesTheTimeout)
{
    // The request's fourth field is the limit in milliseconds: 200 here against a 30 second sleep,
    // so only the limit can end the run.
    QtProcesses runner;
    // Waited out instead of killed, the program would say so.
    const ProcessResult r = runner.run(
        {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30; echo atteso")}, {}, 200});
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    EXPECT_FALSE(r.succeeded());
    EXPECT_FALSE(r.standardOutput.contains("atteso"));
}

// A stoppable run: the program ends by itself, outlives its limit, or is
// stopped by the caller; a child it started goes with it.
struct StoppableCase
{
    const char *name;
    const char *script; // %1: the file the child's pid goes to
    // Passed as the request's limit; it is -1 in the last case, so only keepRunning can end that
    // run.
    int timeoutMs;
    int stopAfter; // calls of keepRunning before it says stop; -1 never
    bool timedOut;
    bool interrupted;
    int exitCode;
};

void PrintTo(const StoppableCase &c, std::ostream *os)
{
    *os << c.name;
}

class Stoppable : public ::testing::TestWithParam<StoppableCase>
{ };

TEST_P(Stoppable, endsAndTakesItsChildrenAlong)
{
    const StoppableCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The script writes its background child's pid here, and the last check hands this file to
    // processoVivo.
    const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
    int calls = 0;
    QString script = QString::fromLatin1(c.script);
    if (script.contains(QLatin1String("%1")))
        script = script.arg(pidFile);
    QtProcesses runner;
    // keepRunning: with stopAfter -1 it always answers true; otherwise calls lets it answer true
    // stopAfter times, so with 3 the fourth call asks to stop and with 0 the very first one does.
    const ProcessResult r =
        runner.runStoppable({QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}, c.timeoutMs},
                            [&] { return c.stopAfter < 0 || ++calls <= c.stopAfter; });
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.timedOut, c.timedOut);
    EXPECT_EQ(r.interrupted, c.interrupted);
    // Only a run that neither timed out nor was stopped, and that ended with 0, succeeds:
    // endsByItself exits 4 and fails, while endsWithItsChild exits 0 and passes.
    EXPECT_EQ(r.succeeded(), !c.timedOut && !c.interrupted && c.exitCode == 0);
    if (!c.timedOut && !c.interrupted) {
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.standardOutput, QByteArray("fuori\n"));
    } else {
        // Waited out instead of ended, the script would have said so.
        EXPECT_FALSE(r.standardOutput.contains("atteso"));
    }
    EXPECT_FALSE(vardof::test::processoVivo(pidFile)) << "the child outlived the run";
}

// endsWithItsChild waits for a 0.3 s child well inside its 5 s limit; the sleep 30 cases can end
// only by the 500 ms limit or by the caller; the final lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, Stoppable,
    ::testing::Values(
        StoppableCase{"endsByItself", "echo fuori; exit 4", 5000, -1, false, false, 4},
        StoppableCase{"endsWithItsChild", "echo fuori; sleep 0.3 & echo $! > '%1'; wait", 5000, -1, false, false, 0},
        StoppableCase{"outlivesItsLimit", "sleep 30 & echo $! > '%1'; wait; echo atteso", 500, -1, true, false, 0},
        StoppableCase{"stoppedByTheCaller", "sleep 30 & echo $! > '%1'; wait; echo atteso", 30000, 3, false, true, 0},
        StoppableCase{"noLimitStoppedAtOnce", "sleep 30 & echo $! > '%1'; wait; echo atteso", -1, 0, false, true, 0}),
    [](const auto &info) { return std::string(info.param.name); });
#endif

// Where a program is looked for: the PATH first, then the folders in
// their order, a pattern taking its newest version; a file that is not a
// program does not count.
TEST(QtProcesses, findsAProgramInTheNewestFolderOfAPattern)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Writes a one-line shell script at a path under root, creating its folders; the file gets
    // execute permission only when eseguibile is set.
    const auto programma = [&](const QString &relativo, bool eseguibile) {
        const QString path = root.filePath(relativo);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (eseguibile)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    };
    // A name no PATH holds, so that only the folders answer.
    const QString nome = QStringLiteral("vardof-prova-soffice");
#ifdef Q_OS_WIN
    const QString file = nome + QStringLiteral(".exe");
#else
    const QString file = nome;
#endif
    // Three folders match the pattern; the 25.8 file is not executable and so does not count,
    // which makes 24.2 the expected answer.
    programma(QStringLiteral("opt/office7.6/program/") + file, true);
    programma(QStringLiteral("opt/office24.2/program/") + file, true);
    programma(QStringLiteral("opt/office25.8/program/") + file, false);
    programma(QStringLiteral("usr/bin/") + file, true);
    QtProcesses runner;
    const QString pattern = root.filePath(QStringLiteral("opt/office*/program"));
    const QString recente = QDir::cleanPath(root.filePath(QStringLiteral("opt/office24.2/program/") + file));
#ifndef Q_OS_WIN
    EXPECT_EQ(runner.findProgram({nome}, {pattern}), recente);
#endif
    // Folders are tried in the order given, so usr/bin, listed ahead of the pattern, answers
    // first.
    EXPECT_EQ(runner.findProgram({nome}, {root.filePath(QStringLiteral("usr/bin")), pattern}),
              QDir::cleanPath(root.filePath(QStringLiteral("usr/bin/") + file)));
    // A missing folder and opt itself, which holds only subfolders, find nothing; an empty QString
    // means not found.
    EXPECT_EQ(
        runner.findProgram({nome}, {root.filePath(QStringLiteral("manca")), root.filePath(QStringLiteral("opt"))}),
        QString());
    EXPECT_EQ(runner.findProgram({QStringLiteral("vardof-nessun-programma")}, {pattern}), QString());
}

// The scripted machine: the programs it is given, looked for the same way.
TEST(ScriptedProcesses, findsOnlyTheProgramsItIsGiven)
{
    ScriptedProcesses machine;
    EXPECT_EQ(machine.findProgram({QStringLiteral("soffice")}, {QStringLiteral("/usr/bin")}), QString());
    // The second list plays the PATH. In the next check /usr/local/bin/libreoffice wins even
    // though a pattern folder holds soffice, so the PATH is searched for every name before any
    // folder.
    machine.setInstalledPrograms({QStringLiteral("/opt/libreoffice7.6/program/soffice"),
                                  QStringLiteral("/opt/libreoffice24.2/program/soffice"),
                                  QStringLiteral("/usr/local/bin/libreoffice")},
                                 {QStringLiteral("/usr/local/bin")});
    EXPECT_EQ(machine.findProgram({QStringLiteral("soffice"), QStringLiteral("libreoffice")},
                                  {QStringLiteral("/opt/libreoffice*/program")}),
              QStringLiteral("/usr/local/bin/libreoffice"));
    // With soffice alone the PATH has nothing, so the pattern answers with 24.2 rather than 7.6.
    EXPECT_EQ(machine.findProgram({QStringLiteral("soffice")}, {QStringLiteral("/opt/libreoffice*/program")}),
              QStringLiteral("/opt/libreoffice24.2/program/soffice"));
#ifndef Q_OS_WIN
    // LibreOffice where Debian puts it, off the PATH.
    ScopedServices services;
    services.processes().setInstalledPrograms({QStringLiteral("/usr/lib/libreoffice/program/soffice")});
    EXPECT_EQ(findLibreOffice(), QStringLiteral("/usr/lib/libreoffice/program/soffice"));
#endif
}

TEST(ScriptedProcesses, aStopAskedBeforeTheRunRunsNothing)
{
    ScopedServices services;
    EXPECT_TRUE(runStoppableProcess({QStringLiteral("soffice"), {}, {}, 1000}, [] { return true; }).succeeded());
    // A stop asked before anything runs comes back as interrupted, and the request count shows
    // that this run never reached the scripted machine.
    const ProcessResult stopped = runStoppableProcess({QStringLiteral("soffice"), {}, {}, 1000}, [] { return false; });
    EXPECT_TRUE(stopped.interrupted);
    EXPECT_FALSE(stopped.succeeded());
    EXPECT_EQ(services.processes().requests().size(), 1);
}

TEST(ScriptedProcesses, recordsRequestsAndReturnsQueuedResults)
{
    ScopedServices services;
    ProcessResult failing;
    failing.started = true;
    failing.exitCode = 2;
    failing.standardError = "backup fallito";
    services.processes().queueResult(failing);

    const ProcessResult first = runProcess(QStringLiteral("gbak"), {QStringLiteral("-b"), QStringLiteral("db.fdb")},
                                           QStringLiteral("C:\\dati"), 5000);
    EXPECT_EQ(first.exitCode, 2);
    EXPECT_EQ(first.standardError, QByteArray("backup fallito"));
    // Once the queue is empty every program succeeds.
    EXPECT_TRUE(runProcess(QStringLiteral("gfix"), {}).succeeded());

    const auto requests = services.processes().requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0], (ProcessRequest{QStringLiteral("gbak"),
                                           {QStringLiteral("-b"), QStringLiteral("db.fdb")},
                                           QStringLiteral("C:\\dati"),
                                           5000}));
    EXPECT_EQ(requests[1].program, QStringLiteral("gfix"));
}

TEST(ScriptedShell, recordsOpenedFilesAndReportsTheConfiguredResult)
{
    ScopedServices services;
    // A fresh scripted shell answers true; setResult changes the answers that follow, and each
    // file is recorded whatever the answer.
    EXPECT_TRUE(shell().openFile(QStringLiteral("C:\\stampe\\a.pdf")));
    services.shell().setResult(false);
    EXPECT_FALSE(shell().openFile(QStringLiteral("b.xls")));
    EXPECT_EQ(services.shell().openedFiles(),
              (QStringList{QStringLiteral("C:\\stampe\\a.pdf"), QStringLiteral("b.xls")}));
}

#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
TEST(ProcessShell, refusesAFileThatDoesNotExist)
{
    ProcessShell shell;
    EXPECT_FALSE(shell.openFile(QStringLiteral("/nonexistent/vardof/documento.pdf")));
}
#endif

} // namespace
