// The import window as a user drives it, on the demo archive: file choice,
// script summary, run, interruption, wizard; and the command line giving
// the same summary for the same file.

#include "ImportTestSupport.h"

#include "db/Statement.h"
#include "db/ValueText.h"
#include "demo/DemoBuilder.h"
#include "entry/Context.h"
#include "import/ui/TAvanzamentoForm.h"
#include "import/ui/TImportCSVForm.h"
#include "import/ui/TWImportCSVForm.h"
#include "platform/HostPaths.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace vardof::importcsv {
namespace {

using test::senzaOra;

// A header line plus n rows. For i = 1 the row is "ART000001;Articolo di listino n.
// 1;PZ;1,01;22;1,500;15/03/2024;nota 1". arg fills every %2, since it is the lowest placeholder
// left at that call.
QStringList righeListino(int n)
{
    QStringList r{"CODICE;DESCRIZIONE;UM;PREZZO;IVA;GIACENZA;DATA;NOTE"};
    for (int i = 1; i <= n; ++i)
        r << QString("ART%1;Articolo di listino n. %2;PZ;%3,%4;22;%5,500;15/03/2024;nota %2")
                 .arg(i, 6, 10, QChar('0'))
                 .arg(i)
                 .arg(i % 500)
                 .arg(i % 100, 2, 10, QChar('0'))
                 .arg(i % 50);
    return r;
}

// Adds and updates ARTICOLI, leaving NOTE untouched when a row is updated.
const QStringList kScriptListino{"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIUNGI=SI", "AGGIORNA=SI",
                                 "ESCLUSIONIAGGIORNA=NOTE"};

class ImportWindow : public ::testing::Test
{
protected:
    // Builds a demo archive in a temporary directory, points the host directory at it and opens a
    // work context there. Then a 10000-row price list and its script are written side by side in
    // lavoro/.
    void SetUp() override
    {
        host = preparaHost(dirA);
        platform::setHostDir(host);
        context = entry::CreaContestoLavoro(1, platform::boxFeedback());
        ASSERT_TRUE(context && context->isConnected());
        dati = host + "lavoro/listino.csv";
        test::scriviFile(dati, righeListino(10000));
        test::scriviFile(host + "lavoro/listino.txt", kScriptListino);
    }
    // Static so ImportCommand can build a second archive. The path ends in "/" so callers append
    // "lavoro/..." directly.
    static QString preparaHost(const vardof::test::TempDir &dir)
    {
        const QString h = dir.path() + '/';
        app::DemoOptions o;
        o.hostDir = h;
        app::buildDemo(o);
        return h;
    }
    // An empty memo gives one empty string, not an empty list.
    QStringList memo(QPlainTextEdit *m) const { return m->toPlainText().split('\n'); }
    // The path is queued before the click, so the scripted dialog returns it at once.
    void scegliFile(TImportCSVForm &form, const QString &path)
    {
        services.fileDialogs().queueFile(path);
        form.ButtonFileClick();
    }
    // -1 when the query's value does not convert to an integer.
    qint64 conta(const QString &sql)
    {
        db::Transaction t(context->database());
        return db::toInt64(*db::queryValue(t, sql)).value_or(-1);
    }

    // Members are destroyed in reverse order, so the context closes before dirA removes the
    // archive's directory.
    platform::ScopedServices services;
    vardof::test::TempDir dirA;
    QString host;
    QString dati;
    std::unique_ptr<context::TTabForm> context;
};

// Until a file is chosen, only the file button can be used.
TEST_F(ImportWindow, opensWithOnlyTheFileChoiceAvailable)
{
    TImportCSVForm form(context.get(), 0);
    EXPECT_EQ(form.windowTitle(), "Importazione file CSV - Ditta: " + context->NomeProgetto);
    EXPECT_FALSE(form.ButtonWizard->isEnabled());
    EXPECT_FALSE(form.ButtonElabora->isEnabled());
    EXPECT_FALSE(form.ButtonInterrompi->isEnabled());
    EXPECT_TRUE(form.ButtonFile->isEnabled());
    EXPECT_EQ(form.ButtonFile->text(), "&File da acquisire");
    EXPECT_EQ(form.CheckSaltaRiga->text(), "Salta prima riga");
}

TEST_F(ImportWindow, priceListThroughTheWindowAndTheCommandGiveTheSameSummary)
{
    TImportCSVForm form(context.get(), 1);
    scegliFile(form, dati);
    EXPECT_EQ(services.fileDialogs().requests().first().caption, "Selezione file");
    EXPECT_EQ(form.EditFile->text(), dati);
    EXPECT_TRUE(form.ButtonWizard->isEnabled());
    // On failure the summary memo is printed, since it says why the run cannot start.
    ASSERT_TRUE(form.ButtonElabora->isEnabled()) << form.MemoRiepilogo->toPlainText().toStdString();
    const QStringList script = memo(form.MemoScript);
    EXPECT_EQ(script, (QStringList{"Tabella di destinazione = ARTICOLI", "Elimina dati campo di riferimento = NO",
                                   "Controllo duplicati = NO", "Aggiungi record = SI", "Aggiorna record = SI", "",
                                   "- CAMPI ESCLUSI DALL'AGGIORNAMENTO:", ". NOTE"}));

    // The header line of the price list must be skipped, or it would be read as a data row.
    form.CheckSaltaRiga->setChecked(true);
    form.ButtonElaboraClick();
    // Time stamps are masked here and the result is reused below for the command's output.
    const QStringList finestra = senzaOra(memo(form.MemoRiepilogo));
    EXPECT_EQ(finestra, (QStringList{"- {ora}: Scansione preliminare file", "Individuati 10000 record nel file",
                                     "- {ora}: Inizio acquisizione file", "- {ora}: Terminata acquisizione file",
                                     "Record aggiornati: 300", "Record aggiunti: 9.700", "Record falliti: 0",
                                     "Record totali: 10.000"}));
    EXPECT_EQ(services.messages().texts(), (QStringList{"Avviare l'elaborazione?", "Elaborazione terminata"}));
    EXPECT_EQ(form.avanzamento(), nullptr);
    EXPECT_FALSE(form.ButtonInterrompi->isEnabled());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ARTICOLI"), 10000);
    // Only the 9700 added rows carry "nota". The 300 updated rows keep their own NOTE, because the
    // script excludes it from updates.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ARTICOLI WHERE NOTE STARTING WITH 'nota'"), 9700);

    // The same file on a second demo archive, from the command line.
    vardof::test::TempDir dirB;
    // A fresh demo archive, so the command starts from the same state the window had.
    const QString hostB = preparaHost(dirB);
    test::scriviFile(hostB + "lavoro/listino.csv", righeListino(10000));
    test::scriviFile(hostB + "lavoro/listino.txt", kScriptListino);
    QProcess p;
    p.start(QStringLiteral(VARDOF_BIN),
            {"--host", hostB, "import", hostB + "lavoro/listino.csv", "--salta-prima-riga"});
    // Waits up to 120 seconds for the import of 10000 rows.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QStringList riga = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n');
    // Output ending in a newline leaves an empty last piece after split.
    if (riga.last().isEmpty())
        riga.removeLast();
    // The command prints the script summary and then the run's lines, so its output must equal
    // both memos joined.
    EXPECT_EQ(senzaOra(riga), script + finestra);
}

TEST_F(ImportWindow, missingAndIrregularScriptsAreReported)
{
    TImportCSVForm form(context.get(), 0);
    // The script is looked for beside the data file, with the same name and ".txt".
    scegliFile(form, host + "lavoro/altro.csv");
    EXPECT_EQ(services.messages().texts(), QStringList{"File di script \"" + host + "lavoro/altro.txt\" non trovato"});
    EXPECT_FALSE(form.ButtonElabora->isEnabled());

    services.messages().clear();
    // A script naming a table that does not exist is loaded, but shown as irregular.
    test::scriviFile(host + "lavoro/listino.txt", {"[SCRIPT]", "TABELLADESTINAZIONE=NESSUNA"});
    scegliFile(form, dati);
    EXPECT_EQ(services.messages().texts(), QStringList{"Irregolarità nello script"});
    EXPECT_EQ(services.messages().messages().first().kind, platform::Warning);
    EXPECT_EQ(memo(form.MemoRiepilogo), QStringList{"Tabella di destinazione inesistente"});
    EXPECT_FALSE(form.ButtonElabora->isEnabled());
}

// A NUL in a field name is shown as "\x00" both in the message and in the script memo, and the
// file button stays enabled.
TEST_F(ImportWindow, scriptWithANulIsIrregularAndTheWindowStaysUsable)
{
    TImportCSVForm form(context.get(), 0);
    test::scriviFile(host + "lavoro/listino.txt",
                     {"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", test::conControlli("AGGIORNAPERS=CODICE{00}")});
    scegliFile(form, dati);
    EXPECT_EQ(services.messages().texts(), QStringList{"Irregolarità nello script"});
    EXPECT_EQ(memo(form.MemoRiepilogo), QStringList{"Sezione \"CAMPI PERS. PER IL CONTROLLO AGGIORNAMENTO\" non "
                                                    "compilata in modo corretto: il campo \"CODICE\\x00\" non esiste"});
    EXPECT_EQ(memo(form.MemoScript).last(), ". CODICE\\x00");
    EXPECT_FALSE(form.ButtonElabora->isEnabled());
    EXPECT_TRUE(form.ButtonFile->isEnabled());
}

TEST_F(ImportWindow, pictureChosenByMistakeIsRefusedWithoutAQuestion)
{
    const QString immagine = host + "lavoro/foto.png";
    // Bytes that are no text, written raw so no CP1252 conversion touches them. A script beside
    // them lets the choice succeed.
    test::scriviByte(immagine, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    test::scriviFile(host + "lavoro/foto.txt", kScriptListino);
    TImportCSVForm form(context.get(), 0);
    scegliFile(form, immagine);
    ASSERT_TRUE(form.ButtonElabora->isEnabled());
    form.ButtonElaboraClick();
    // The refusal comes at Elabora, before the start question: the error is the only box.
    EXPECT_EQ(services.messages().texts(),
              QStringList{"Il file \"" + immagine + "\" non è un file di testo: importazione annullata"});
    EXPECT_EQ(services.messages().messages().first().kind, platform::Error);
    // 300 rows, as before the run: nothing of the file went in.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ARTICOLI"), 300);
    EXPECT_TRUE(form.ButtonElabora->isEnabled());
}

// The command line on a second archive: exit status, rejects, the limit on
// failed lines, a file that is no text, and the stop by SIGTERM.
class ImportCommand : public ImportWindow
{
protected:
    // The second archive is attached with admin parameters so rows can be counted after each
    // command.
    void SetUp() override
    {
        ImportWindow::SetUp();
        hostB = preparaHost(dirB);
        archivioB = db::Attachment::attach(app::demoArchivePath(hostB), vardof::test::adminParams());
    }
    // Detaches before dirB is removed with the fixture.
    void TearDown() override { archivioB.disconnect(); }
    struct Esito
    {
        int codice = -1;
        QStringList out;
        QString err;
    };
    // Returns codice -1 when the command does not end within 120 seconds, and -2 when it ends
    // other than by a normal exit.
    Esito vardof(const QStringList &args)
    {
        // The archive is the command's while it runs.
        archivioB.disconnect();
        QProcess p;
        p.start(QStringLiteral(VARDOF_BIN), QStringList{"--host", hostB, "import"} + args);
        Esito e;
        if (!p.waitForFinished(120000))
            return e;
        e.codice = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
        e.out = senzaOra(QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n'));
        e.err = QString::fromLocal8Bit(p.readAllStandardError());
        archivioB = db::Attachment::attach(app::demoArchivePath(hostB), vardof::test::adminParams());
        return e;
    }
    // Valid only while archivioB is attached, that is, outside a running command.
    qint64 contaB(const QString &sql)
    {
        db::Transaction t(archivioB);
        return db::toInt64(*db::queryValue(t, sql)).value_or(-1);
    }
    // Writes a data file and its script under the same base name and returns the data path.
    QString datiB(const QString &nome, const QStringList &righe, const QStringList &script)
    {
        const QString f = hostB + "lavoro/" + nome + ".csv";
        test::scriviFile(f, righe);
        test::scriviFile(hostB + "lavoro/" + nome + ".txt", script);
        return f;
    }

    vardof::test::TempDir dirB;
    QString hostB;
    db::Attachment archivioB;
};

// Exit status 2 for bad usage, with stderr opening on the named problem and then the usage line.
TEST_F(ImportCommand, badUsageExitsTwo)
{
    const QString f = datiB("u", {"X1;x"}, kScriptListino);
    // An unknown option, or one without its word, is named before the usage.
    const QString uso = QStringLiteral("uso: vardof import FILEDATI");
    // The data file exists, so only the options are at fault. The empty list checks a missing
    // FILEDATI.
    const QList<std::pair<QStringList, QString>> casi{
        {{f, "--max-errori"}, "vardof import: manca N dopo --max-errori\n" + uso},
        {{f, "--max-errori", "-1"}, "--max-errori vuole un numero intero maggiore o uguale a 0: \"-1\"\n" + uso},
        {{f, "--max-errori", "molti"}, "--max-errori vuole un numero intero maggiore o uguale a 0: \"molti\"\n" + uso},
        {{f, "--scarti"}, "vardof import: manca FILE dopo --scarti\n" + uso},
        {{f, "--scarti", "a", "--scarti", "b"}, "--scarti indicato due volte\n" + uso},
        {{f, "--sconosciuta"}, "vardof import: opzione sconosciuta --sconosciuta\n" + uso},
        {{}, "manca FILEDATI\n" + uso}};
    for (const auto &[argomenti, inizio] : casi) {
        const Esito e = vardof(argomenti);
        EXPECT_EQ(e.codice, 2) << argomenti.join(' ').toStdString();
        EXPECT_TRUE(e.err.startsWith(inizio)) << e.err.toStdString();
    }
    // No case got as far as importing: row X1 was never added.
    EXPECT_EQ(contaB("SELECT COUNT(*) FROM ARTICOLI WHERE CODICE = 'X1'"), 0);
}

// Status 0 only when every line went in. Status 1 when any line fails, a key does not convert or
// the script is irregular.
TEST_F(ImportCommand, exitStatusSaysWhetherEveryLineWentIn)
{
    const QStringList soloAggiunta{"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"};
    const QStringList clienti{"[SCRIPT]", "TABELLADESTINAZIONE=CLIENTI", "AGGIORNAPERS=CODICE", "AGGIORNA=NO"};
    struct Caso
    {
        const char *nome;
        QStringList righe;
        QStringList script;
        int codice;
        const char *riga; // a line of the output
    };
    // All cases rewrite the same "e" files. Lines with TROPPO fail, while the other lines of the
    // same run are kept.
    const Caso casi[] = {
        {"all good", {"N1;uno;PZ", "N2;due;PZ"}, soloAggiunta, 0, "Record falliti: 0"},
        {"every line fails", {"F1;uno;TROPPO", "F2;due;TROPPO"}, soloAggiunta, 1, "Record falliti: 2"},
        {"one line of three fails", {"G1;uno;PZ", "G2;due;TROPPO", "G3;tre;PZ"}, soloAggiunta, 1, "Record falliti: 1"},
        {"a key that does not convert",
         {"9001;Rossi", "x;Bianchi"},
         clienti,
         1,
         "Riga 2: valore \"x\" non valido per il campo n° 1 (CODICE)"},
        {"irregular script",
         {"N9;x"},
         {"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", test::conControlli("ESCLUSIONIAGGIORNA={00}")},
         1,
         "Sezione \"CAMPI ESCLUSI DALL'AGGIORNAMENTO\" non compilata in modo corretto: il campo \"\\x00\" non esiste"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const Esito e = vardof({datiB("e", c.righe, c.script)});
        EXPECT_EQ(e.codice, c.codice) << e.err.toStdString();
        EXPECT_TRUE(e.out.contains(QString::fromUtf8(c.riga))) << e.out.join('\n').toStdString();
    }
    // G1 and G3 remain although G2 failed: without a limit, a failed line undoes no other.
    EXPECT_EQ(contaB("SELECT COUNT(*) FROM ARTICOLI WHERE CODICE IN ('N1', 'N2', 'G1', 'G3')"), 4);
    EXPECT_EQ(contaB("SELECT COUNT(*) FROM ARTICOLI WHERE CODICE IN ('F1', 'F2', 'G2', 'N9')"), 0);
}

TEST_F(ImportCommand, rejectsAndTheLimitOnFailedLines)
{
    const QStringList script{"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"};
    const QString f = datiB("s", {"S1;uno;PZ", "S2;due;TROPPO", "S3;tre;PZ"}, script);
    const QString scarti = hostB + "lavoro/scarti.csv";

    // With a limit of 0 the first failure stops the run and undoes it all, so S1 goes too. The
    // failed line is still written to the rejects file, exactly as read.
    Esito e = vardof({f, "--scarti", scarti, "--max-errori", "0"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.out.contains("- {ora}: acquisizione interrotta: più di 0 record falliti, le modifiche "
                               "dell'elaborazione sono state annullate"))
        << e.out.join('\n').toStdString();
    EXPECT_TRUE(e.err.contains("Elaborazione interrotta"));
    EXPECT_EQ(contaB("SELECT COUNT(*) FROM ARTICOLI WHERE CODICE STARTING WITH 'S'"), 0);
    QFile f1(scarti);
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), QByteArray("S2;due;TROPPO\r\n"));

    // A limit of 1 lets the run finish, keeping S1 and S3. The ".log" file beside the rejects
    // gives the line number, a tab and the error.
    e = vardof({f, "--scarti", scarti, "--max-errori", "1"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.out.contains("Record falliti: 1"));
    EXPECT_EQ(contaB("SELECT COUNT(*) FROM ARTICOLI WHERE CODICE STARTING WITH 'S'"), 2);
    QFile f2(scarti + ".log");
    ASSERT_TRUE(f2.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f2.readAll().startsWith("2\tErrore di INSERT relativo alla riga 2: "));
    // The second run reused both names: no other scarti file appears.
    EXPECT_EQ(QDir(hostB + "lavoro").entryList({"scarti*"}, QDir::Files),
              (QStringList{"scarti.csv", "scarti.csv.log"}));

    // A rejects file in a missing directory is reported with the system's text for ENOENT, decoded
    // like the process's output.
    e = vardof({f, "--scarti", hostB + "manca/scarti.csv"});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.out.contains("Impossibile scrivere il file \"" + hostB
                               + "manca/scarti.csv\": " + QString::fromLocal8Bit(std::strerror(ENOENT))))
        << e.out.join('\n').toStdString();
}

TEST_F(ImportCommand, fileThatIsNoTextIsRefused)
{
    const QString f = hostB + "lavoro/foto.png";
    test::scriviByte(f, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    test::scriviFile(hostB + "lavoro/foto.txt", kScriptListino);
    const qint64 prima = contaB("SELECT COUNT(*) FROM ARTICOLI");
    const Esito e = vardof({f});
    EXPECT_EQ(e.codice, 1);
    EXPECT_TRUE(e.err.contains("Il file \"" + f + "\" non è un file di testo: importazione annullata"))
        << e.err.toStdString();
    EXPECT_EQ(contaB("SELECT COUNT(*) FROM ARTICOLI"), prima);
}

TEST_F(ImportCommand, sigtermStopsAtTheNextLineAndUndoesTheRun)
{
#if defined(Q_OS_WIN)
    // No signal reaches a console program there, so the test cannot run.
    GTEST_SKIP() << "QProcess::terminate() sends no signal to a console program on Windows";
#endif
    QStringList righe;
    // 400000 lines keep the run going long enough for the signal to arrive during acquisition.
    for (int i = 0; i < 400000; ++i)
        righe << QString("T%1;riga;PZ").arg(i);
    const QString f = datiB("t", righe, {"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"});
    // The archive belongs to the command while it runs.
    archivioB.disconnect();
    QProcess p;
    p.start(QStringLiteral(VARDOF_BIN), {"--host", hostB, "import", f});
    ASSERT_TRUE(p.waitForStarted());
    QByteArray out;
    // Reads output until acquisition has started, or until the process has already ended.
    while (!out.contains("Inizio acquisizione file") && p.state() == QProcess::Running) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    p.terminate(); // SIGTERM
    ASSERT_TRUE(p.waitForFinished(120000));
    out += p.readAllStandardOutput();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // A normal exit with 143, that is 128 + 15, the number of SIGTERM: the program handles the
    // signal and exits by itself.
    EXPECT_EQ(p.exitCode(), 143) << p.readAllStandardError().toStdString();
    QStringList l = senzaOra(QString::fromLocal8Bit(out).split('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    EXPECT_EQ(l.last(), "- {ora}: acquisizione interrotta") << l.join('\n').toStdString();
    archivioB = db::Attachment::attach(app::demoArchivePath(hostB), vardof::test::adminParams());
    // No T row remains, so the whole run was undone.
    EXPECT_EQ(contaB("SELECT COUNT(*) FROM ARTICOLI WHERE CODICE STARTING WITH 'T'"), 0);
}

TEST_F(ImportWindow, interruptConfirmedStopsTheRunAndUndoesIt)
{
    TImportCSVForm form(context.get(), 0);
    scegliFile(form, dati);
    ASSERT_TRUE(form.ButtonElabora->isEnabled());
    bool premuto = false;
    bool rigaFerma = false; // the header choice cannot change under the run
    // A zero-delay timer fires only inside an event loop. Here that loop runs during the run
    // ButtonElaboraClick starts, so the lambda sees the form mid-run.
    QTimer::singleShot(0, &form, [&] {
        premuto = form.ButtonInterrompi->isEnabled() && form.avanzamento() != nullptr;
        rigaFerma = !form.CheckSaltaRiga->isEnabled();
        form.ButtonInterrompiClick();
    });
    form.ButtonElaboraClick();
    EXPECT_TRUE(premuto);
    EXPECT_TRUE(rigaFerma);
    // Once the run ends, the header choice can be changed again.
    EXPECT_TRUE(form.CheckSaltaRiga->isEnabled());
    EXPECT_EQ(services.messages().texts(), (QStringList{"Avviare l'elaborazione?", "Interrompere l'elaborazione?"}));
    EXPECT_EQ(senzaOra(memo(form.MemoRiepilogo)).last(), "- {ora}: acquisizione interrotta");
    // Back to the demo archive's 300 rows: the confirmed stop undid everything the run had added
    // or updated.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ARTICOLI"), 300);
}

// The progress window stays while the run lasts, whatever the user presses
// on it (title-bar close, Esc); only the run's end takes it away.
TEST_F(ImportWindow, progressWindowCannotBeClosedDuringTheRun)
{
    TImportCSVForm form(context.get(), 0);
    scegliFile(form, dati);
    bool aperta = false;
    QTimer::singleShot(0, &form, [&] {
        TAvanzamentoForm *a = form.avanzamento();
        // Without a progress window, aperta stays false and the test fails.
        if (!a)
            return;
        a->close();
        a->reject();
        // Lets any close queued by the two calls take effect before the window is checked.
        QCoreApplication::processEvents();
        aperta = form.avanzamento() == a && a->isVisible();
        // Stops the run, so its end can take the progress window away.
        form.ButtonInterrompiClick();
    });
    form.ButtonElaboraClick();
    EXPECT_TRUE(aperta);
    EXPECT_EQ(form.avanzamento(), nullptr);
}

TEST_F(ImportWindow, wizardShowsTheLoadedScriptAndTheWindowReloadsWhatItWrites)
{
    TImportCSVForm form(context.get(), 0);
    scegliFile(form, dati);
    QStringList vistoNelWizard;
    // The wizard is modal; the timer fires inside its event loop and finds it as the active modal
    // widget.
    QTimer::singleShot(0, &form, [&] {
        auto *w = qobject_cast<TWImportCSVForm *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        vistoNelWizard << w->Configurazione_SP1_ComboTabDest->currentText()
                       << w->Configurazione_SP8_TabEsclusioniAggiorna->item(0, 0)->text();
        w->Configurazione_SP3_CheckAggiorna->setChecked(false);
        w->Configurazione_SP6_ComboCampo->setCurrentText("UNITAMISURA");
        w->Configurazione_SP6_EditValore->setText("KG");
        // Turns updating off and adds the constant UNITAMISURA = KG. OK writes the script, and the
        // form reloads and shows it.
        w->Configurazione_SP6_ButtonAggiungiClick();
        w->ButtonOkClick();
    });
    form.ButtonWizardClick();
    EXPECT_EQ(vistoNelWizard, (QStringList{"ARTICOLI", "NOTE"}));
    EXPECT_EQ(memo(form.MemoScript),
              (QStringList{"Tabella di destinazione = ARTICOLI", "Elimina dati campo di riferimento = NO",
                           "Controllo duplicati = NO", "Aggiungi record = SI", "Aggiorna record = NO", "",
                           "- ASSEGNAZIONI COSTANTI:", "UNITAMISURA = KG", "",
                           "- CAMPI ESCLUSI DALL'AGGIORNAMENTO:", ". NOTE"}));
    EXPECT_TRUE(form.ButtonElabora->isEnabled());
}

TEST_F(ImportWindow, wizardChecksKeepTheWindowOpen)
{
    // A wizard with no parent, for a script that does not exist yet.
    TWImportCSVForm w(nullptr, host + "lavoro/nuovo.txt", context.get());
    EXPECT_EQ(w.windowTitle(), "Wizard composizione script per import file CSV");
    EXPECT_EQ(w.Configurazione_SP1_ComboTabDest->currentIndex(), -1);
    // OK without a table is refused, and no file is written.
    w.ButtonOkClick();
    EXPECT_EQ(services.messages().texts(), QStringList{"E' necessario indicare la tabella"});
    EXPECT_FALSE(QFile::exists(host + "lavoro/nuovo.txt"));

    w.Configurazione_SP1_ComboTabDest->setCurrentText("ZONE");
    w.Configurazione_SP1_ComboTabDestSelect();
    // "Add all" on ZONE excludes each of its fields from updates.
    w.Configurazione_SP8_ButtonAggiungiTuttiClick();
    EXPECT_EQ(w.composizione().esclusioni, (QStringList{"CODICE", "DESCRIZIONE"}));
    w.Configurazione_SP5_ComboCampo->setCurrentText("DESCRIZIONE");
    // 0,009 is refused as a percentage, along with the message shown.
    w.Configurazione_SP5_EditPercentuale->setText("0,009");
    w.Configurazione_SP5_ButtonAggiungiClick();
    EXPECT_EQ(services.messages().texts().last(), "Indicare una percentuale numerica valida e non nulla");

    w.Configurazione_SP1_ComboTabDest->setCurrentText("CLIENTI");
    w.Configurazione_SP1_ComboTabDestSelect();
    // Choosing another table empties the exclusions.
    EXPECT_TRUE(w.composizione().esclusioni.isEmpty());
    w.ButtonOkClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    platform::ScriptedMessages &m = services.messages();
    // Accepting added no box: only the two earlier messages remain.
    EXPECT_EQ(m.texts().size(), 2);
    EXPECT_TRUE(QFile::exists(host + "lavoro/nuovo.txt"));
}

} // namespace
} // namespace vardof::importcsv
