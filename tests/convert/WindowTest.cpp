/*
 * Drives the conversion windows with scripted platform services: TConvFileForm and its choice
 * dialog, free editing of the definition, the help window, and the wizard TWConvFileForm over a
 * table of a test database. ScopedServices takes queued answers to messages, queued results for
 * file dialogs and a set result for opening files. It also records every message shown and every
 * file opened. whenShown registers a handler for the next modal dialog of a type, so it must be
 * called before the click that opens that dialog. Buttons are pressed by calling their slot
 * methods directly. Each test then checks the files on disk, the memo's text and the list of
 * messages.
 */
#include "ConvertTestSupport.h"
#include "support/ModalDialogs.h"

#include "convert/ConversionRun.h"
#include "convert/ConversionTexts.h"
#include "convert/ui/TConvFileForm.h"
#include "convert/ui/THelpConvFileForm.h"
#include "convert/ui/TSceltaWConvFileForm.h"
#include "convert/ui/TWConvFileForm.h"

#include "../platform/FileSizeLimit.h"
#include "context/TTabForm.h"
#include "platform/HostPaths.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/widgets/TextEditorWindow.h"
#include "support/FbFixture.h"
#include <QFontMetrics>
#include <QHeaderView>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vardof;
using namespace vardof::convert;
using namespace vardof::test;
using platform::Answer;
using platform::MessageKind;

namespace {

using vardof::test::whenShown;

// Fixture for the conversion window, in a temporary directory. Members are built in declaration
// order, which matters here. The directory exists before the context is built from its path. The
// scripted services exist before the form. The context exists before m_form takes its address.
class ConvWindow : public ::testing::Test
{
protected:
    // The trailing slash is part of the context's path. NomeProgetto is set in the body, after
    // m_form is already built.
    ConvWindow() : m_context(m_dir.path() + QLatin1Char('/')) { m_context.NomeProgetto = QStringLiteral("DEMO"); }
    QString file(const char *name) const { return m_dir.file(QString::fromUtf8(name)); }
    // Writes the definition as lines joined by CR LF, each followed by one, and the raw source. It
    // then fills both path fields. The destination is set after the origin, so the destination
    // chosen here is the one that stays.
    void prepare(const QList<QByteArray> &definition, const QByteArray &source)
    {
        writeBytes(file("listino.conf"), crlf(definition));
        writeBytes(file("listino.txt"), source);
        m_form.EditFileOrigine->setText(file("listino.txt"));
        m_form.EditFileDestinazione->setText(file("listino.dat"));
    }

    TempDir m_dir;
    platform::ScopedServices m_services;
    context::TTabForm m_context;
    TConvFileForm m_form{&m_context, 0};
};

// The default field values of a new window.
TEST_F(ConvWindow, captionAndDefaults)
{
    // A fresh form, because m_form was built before the constructor's body set NomeProgetto. The
    // caption shows the name only on a form built afterwards.
    EXPECT_EQ(TConvFileForm(&m_context, 0).windowTitle(), QStringLiteral("Conversione file - Ditta: DEMO"));
    EXPECT_EQ(m_form.EditCarattere->text(), QStringLiteral(":"));
    EXPECT_FALSE(m_form.EditFileOrigine->isReadOnly());
    EXPECT_FALSE(m_form.EditFileDestinazione->isReadOnly());
    EXPECT_FALSE(m_form.CheckSaltaRiga->isChecked());
    EXPECT_TRUE(m_form.ProgressElab->isHidden());
}

// Fixed columns COD 1 to 4, DES 5 to 10 and PREZZO 11 to 15. The source's header is skipped, and
// the names are written as the first output line. Rows in the anomalies count from the first data
// line. "a;b" has its ";" replaced by the "/" typed in the window. "1.5" is not a number, so
// PREZZO becomes 0 and the row is reported.
TEST_F(ConvWindow, convertsWithTheOptionsAndReportsAnomalies)
{
    prepare({"[LUNGHEZZAFISSA]", "1;COD;1;4;A;", "2;DES;5;6;A;", "3;PREZZO;11;5;N;"},
            "COD DESCR PREZZ\r\nA1  a;b   12,5\r\nA2  cd    1.5\r\n");
    m_form.CheckSaltaRiga->setChecked(true);
    m_form.CheckIntestazione->setChecked(true);
    m_form.EditCarattere->setText(QStringLiteral("/"));
    // Answers the confirmation question that the click asks first.
    m_services.messages().queueAnswer(Answer::Yes);
    m_form.ButtonConvertiClick();

    EXPECT_EQ(readBytes(file("listino.dat")), crlf({"COD;DES;PREZZO;", "A1;a/b;12,5;", "A2;cd;0;"}));
    const QStringList anomalies{
        QStringLiteral(
            "Riga n. 1, Colonna DES, Il dato: \"a;b\" contiente il carattere \";\". Verrà sostituito con \"/\""),
        QStringLiteral("Riga n. 2, Colonna PREZZO, Il dato: \"1.5\" non è numerico")};
    // The memo joins anomalies with LF. Anomalie.txt is in CP1252 with CR LF after every line, the
    // last one too.
    EXPECT_EQ(m_form.MemoAnomalie->toPlainText(), anomalies.join(QLatin1Char('\n')));
    EXPECT_EQ(readBytes(file("Anomalie.txt")),
              core::toCp1252(anomalies.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    // Only two messages: the question and the completion notice.
    EXPECT_EQ(m_services.messages().texts(),
              (QStringList{QStringLiteral("Avviare la conversione?"), QStringLiteral("Elaborazione Completata")}));
    // After the run the progress bar is hidden again and the button is enabled again.
    EXPECT_TRUE(m_form.ProgressElab->isHidden());
    EXPECT_TRUE(m_form.ButtonConverti->isEnabled());
}

// A supplier's price list of the usual size: the window and the command line
// (which runs Converti with the same options) give the same bytes, and the
// window keeps every anomaly.
TEST_F(ConvWindow, fiftyThousandLinePriceListMatchesTheUnattendedRun)
{
    // Each line has a 15-byte code, a 30-byte description and a 12-byte right-aligned price, then
    // CR LF.
    QByteArray source;
    for (int i = 1; i <= 50000; ++i) {
        // Every 400th price uses "." and is not a number: 50000 / 400 = 125 anomalies. Every 300th
        // description holds ";": 50000 / 300 gives 166 more. The memo must therefore list 291,
        // with no overflow line.
        QByteArray price = QByteArray::number(i % 9973) + (i % 400 == 0 ? "." : ",") + "50";
        source += QByteArray("ART" + QByteArray::number(i)).leftJustified(15, ' ')
                  + QByteArray(i % 300 == 0 ? "Vite;testa piana" : "Vite testa piana").leftJustified(30, ' ')
                  + price.rightJustified(12, ' ') + "\r\n";
    }
    // The fourth field is a constant added to every line.
    prepare({"[LUNGHEZZAFISSA]", "1;CODICE;1;15;A;", "2;DESCRIZIONE;16;30;A;", "3;PREZZO;46;12;N;",
             "4;FORNITORE;Costante;'2061';A;"},
            source);
    m_form.ButtonConvertiClick();
    const QByteArray windowOutput = readBytes(file("listino.dat"));
    // One output line per source line, anomalies or not.
    EXPECT_EQ(windowOutput.count("\r\n"), 50000);
    EXPECT_EQ(m_form.MemoAnomalie->toPlainText().split(QLatin1Char('\n')).size(), 125 + 166);

    // The options the window used. Only the destination changes, so the two runs are alike in
    // everything else.
    ConversionOptions options = m_form.options();
    options.destination = file("riga-di-comando.dat");
    RecordingSink sink;
    ASSERT_TRUE(Converti(options, sink).completed);
    // Compared inside EXPECT_TRUE, so a failure does not print both 50000-line buffers.
    EXPECT_TRUE(readBytes(options.destination) == windowOutput);
    // The unattended run reports the same anomalies, in the same order, as the window's memo.
    EXPECT_EQ(sink.anomalies.join(QLatin1Char('\n')), m_form.MemoAnomalie->toPlainText());
}

// A source where every line is bad: the memo lists the first anomalies and
// says how many more there are and where; the file has every one of them.
struct ManyAnomaliesCase
{
    // Shown as the test's name.
    const char *name;
    // How many source lines there are, each giving one anomaly.
    qint64 lines;
};
void PrintTo(const ManyAnomaliesCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs the memo's cap at, one past and ten times the number of anomalies it shows.
class ManyAnomalies : public ConvWindow, public ::testing::WithParamInterface<ManyAnomaliesCase>
{ };
// Every line "x" is not a number under the N field, so there is one anomaly per line.
TEST_P(ManyAnomalies, memoListsTheFirstAndTheFileHasThemAll)
{
    const qint64 lines = GetParam().lines;
    prepare({"[CSV]", "1;N;1;N;"}, QByteArray("x\r\n").repeated(lines));
    m_services.messages().queueAnswer(Answer::Yes);
    m_form.ButtonConvertiClick();

    const QStringList memo = m_form.MemoAnomalie->toPlainText().split(QLatin1Char('\n'));
    // The memo lists at most kShownAnomalies entries.
    const qint64 listed = std::min(lines, TConvFileForm::kShownAnomalies);
    const QString first = QStringLiteral("Riga n. 1, Colonna N, Il dato: \"x\" non è numerico");
    EXPECT_EQ(memo.first(), first);
    // Past the cap, one extra memo line gives the count left out and the path of Anomalie.txt.
    // With one more than shown it reports 1. With ten times as many it reports nine times the cap.
    if (lines > listed) {
        ASSERT_EQ(memo.size(), listed + 1);
        EXPECT_EQ(memo.last(), texts::moreAnomalies(lines - listed, file("Anomalie.txt")));
    } else {
        EXPECT_EQ(memo.size(), listed);
    }
    // The file is not capped: it has one CR LF line per anomaly.
    EXPECT_EQ(readBytes(file("Anomalie.txt")).count("\r\n"), lines);
    EXPECT_EQ(m_services.messages().texts().last(), QStringLiteral("Elaborazione Completata"));
}
INSTANTIATE_TEST_SUITE_P(Cases, ManyAnomalies,
                         ::testing::Values(ManyAnomaliesCase{"exactlyAsManyAsShown", TConvFileForm::kShownAnomalies},
                                           ManyAnomaliesCase{"oneMore", TConvFileForm::kShownAnomalies + 1},
                                           ManyAnomaliesCase{"tenTimesAsMany", 10 * TConvFileForm::kShownAnomalies}));

// A run with no anomalies replaces the old memo text and creates no Anomalie.txt.
TEST_F(ConvWindow, cleanRunSaysSoInTheMemo)
{
    prepare({"[CSV]", "1;A;1;A;"}, "x\r\n");
    m_form.MemoAnomalie->setPlainText(QStringLiteral("vecchie anomalie"));
    m_form.ButtonConvertiClick();
    EXPECT_EQ(m_form.MemoAnomalie->toPlainText(), QStringLiteral("Non sono state rilevate anomalie"));
    EXPECT_FALSE(QFile::exists(file("Anomalie.txt")));
}

// The last line cut short is left out: the closing message says so, not
// "Elaborazione Completata".
TEST_F(ConvWindow, aLineLeftOutIsNotACompletedRun)
{
    prepare({"[LUNGHEZZAFISSA]", "1;A;1;3;A;", "2;B;4;3;A;"}, "aaabbb\r\ncc");
    m_services.messages().queueAnswer(Answer::Yes);
    m_form.ButtonConvertiClick();
    const auto messages = m_services.messages().messages();
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.last().kind, MessageKind::Warning);
    EXPECT_EQ(messages.last().text,
              QString::fromUtf8("Elaborazione terminata: 1 riga non è stata convertita (vedere le anomalie)"));
    EXPECT_TRUE(m_form.MemoAnomalie->toPlainText().contains(QStringLiteral("riga incompleta")));
}

// Answering No writes no destination, and the question is the only message.
TEST_F(ConvWindow, answeringNoConvertsNothing)
{
    prepare({"[CSV]", "1;A;1;A;"}, "x\r\n");
    m_services.messages().queueAnswer(Answer::No);
    m_form.ButtonConvertiClick();
    EXPECT_FALSE(QFile::exists(file("listino.dat")));
    EXPECT_EQ(m_services.messages().texts(), QStringList{QStringLiteral("Avviare la conversione?")});
}

TEST_F(ConvWindow, definitionErrorIsShownAndNothingCompleted)
{
    prepare({"[CSV]", "1;A;uno;A;"}, "x\r\n");
    m_form.ButtonConvertiClick();
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].kind, MessageKind::Error);
    EXPECT_EQ(messages[1].text, QStringLiteral("Errore nella riga 2 del file di definizione (\"1;A;uno;A;\"): "
                                               "il numero di campo \"uno\" non è un numero valido"));
    EXPECT_TRUE(m_form.MemoAnomalie->toPlainText().isEmpty());
}

// A run that cannot write one of its files has failed: the error says why
// in the system's words, "Elaborazione Completata" is not shown, and the
// files written before keep their content.
TEST_F(ConvWindow, destinationThatCannotBeWrittenIsAFailedRunAndKeepsTheOldFile)
{
    // 3000 lines of 40 bytes give an output well over the 64 KiB limit set below, so the write
    // fails during the run.
    QByteArray source;
    for (int i = 0; i < 3000; ++i)
        source += QByteArray(40, 'a') + "\r\n";
    prepare({"[CSV]", "1;A;1;A;"}, source);
    writeBytes(file("listino.dat"), "vecchia\r\n");
    {
        // The limit exists only in this block, so the checks below read the files without it.
        // Where the system cannot set a limit, the test is skipped.
        FileSizeLimit limit(64 * 1024);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit on this system";
        m_form.ButtonConvertiClick();
    }
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].kind, MessageKind::Error);
    EXPECT_EQ(messages[1].text, texts::destinationUnwritable(file("listino.dat"), FileSizeLimit::reason()));
    // The failed run leaves the earlier destination as it was.
    EXPECT_EQ(readBytes(file("listino.dat")), "vecchia\r\n");
    // A failed run must not claim in the memo that no anomalies were found.
    EXPECT_FALSE(m_form.MemoAnomalie->toPlainText().contains(texts::noAnomalies()));
    EXPECT_TRUE(m_form.ButtonConverti->isEnabled());
}

// A directory named Anomalie.txt makes that file impossible to write.
TEST_F(ConvWindow, anomaliesFileThatCannotBeWrittenIsAFailedRun)
{
    prepare({"[CSV]", "1;PREZZO;1;N;"}, "abc\r\n");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Anomalie.txt")));
    m_form.ButtonConvertiClick();
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1].kind, MessageKind::Error);
    // Only the start of the error is compared, since the system's reason that follows it varies.
    EXPECT_TRUE(messages[1].text.startsWith(texts::anomaliesUnwritable(file("Anomalie.txt"), QString())))
        << messages[1].text.toStdString();
    // The memo still shows the anomaly, and the destination still holds the converted line, "abc"
    // written as 0.
    EXPECT_EQ(m_form.MemoAnomalie->toPlainText(),
              QStringLiteral("Riga n. 1, Colonna PREZZO, Il dato: \"abc\" non è numerico"));
    EXPECT_EQ(readBytes(file("listino.dat")), crlf({"0;"}));
}

// Two path fields, in which "$" stands for the temporary directory, and the one warning expected.
struct CheckCase
{
    const char *source;
    const char *destination;
    const char *warning;
};
class ConvWindowChecks : public ConvWindow, public ::testing::WithParamInterface<CheckCase>
{ };
// Each case stops at its check: a single warning, and nothing converted.
TEST_P(ConvWindowChecks, warnAndStop)
{
    writeBytes(file("listino.txt"), "x\r\n");
    m_form.EditFileOrigine->setText(QString::fromUtf8(GetParam().source).replace(QStringLiteral("$"), m_dir.path()));
    m_form.EditFileDestinazione->setText(
        QString::fromUtf8(GetParam().destination).replace(QStringLiteral("$"), m_dir.path()));
    m_form.ButtonConvertiClick();
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages[0].text, QString::fromUtf8(GetParam().warning));
}
// Blank and whitespace-only origins count as missing. A destination in a missing directory is
// refused, as is one equal to the origin.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvWindowChecks,
    ::testing::Values(CheckCase{"", "$/out.dat", "Attenzione: si prega di specificare un file origine"},
                      CheckCase{"  ", "$/out.dat", "Attenzione: si prega di specificare un file origine"},
                      CheckCase{"$/manca.txt", "$/out.dat", "Attenzione: file origine inesistente"},
                      CheckCase{"$/listino.txt", "", "Attenzione: si prega di specificare un file di destinazione"},
                      CheckCase{"$/listino.txt", "$/manca/out.dat",
                                "Attenzione: il percorso scelto per il file destinazione è inesistente"},
                      CheckCase{"$/listino.txt", "$/listino.txt",
                                "Attenzione: il file destinazione non può coincidere con il file origine, con il file "
                                "di definizione o con il file delle anomalie"}));

// A name with no extension, or ending in a bare dot, gets ".dat". A cancelled dialog (nullopt)
// leaves the field as it was.
TEST_F(ConvWindow, destinationGetsDatWhenTypedWithoutExtension)
{
    m_services.fileDialogs().queueFile(file("uscita"));
    m_form.ButtonDestinazioneClick();
    EXPECT_EQ(m_form.EditFileDestinazione->text(), file("uscita.dat"));
    m_services.fileDialogs().queueFile(file("uscita."));
    m_form.ButtonDestinazioneClick();
    EXPECT_EQ(m_form.EditFileDestinazione->text(), file("uscita.dat"));
    m_services.fileDialogs().queueFile(std::nullopt);
    m_form.ButtonDestinazioneClick();
    EXPECT_EQ(m_form.EditFileDestinazione->text(), file("uscita.dat"));
}

TEST_F(ConvWindow, sourceComesFromTheOpenDialog)
{
    m_services.fileDialogs().queueFile(file("a.txt"));
    m_form.ButtonOrigineClick();
    EXPECT_EQ(m_form.EditFileOrigine->text(), file("a.txt"));
    // The destination defaults to the origin's name with .dat, as on the
    // command line.
    EXPECT_EQ(m_form.EditFileDestinazione->text(), file("a.dat"));
}

// Typed paths work as browsed ones: the destination follows the origin
// until the user writes one of their own.
TEST_F(ConvWindow, typedPathsConvertAndTheDestinationFollowsTheOrigin)
{
    QTest::keyClicks(m_form.EditFileOrigine, file("listino.txt"));
    EXPECT_EQ(m_form.EditFileDestinazione->text(), file("listino.dat"));
    m_form.EditFileOrigine->clear();
    QTest::keyClicks(m_form.EditFileOrigine, file("prezzi.csv"));
    EXPECT_EQ(m_form.EditFileDestinazione->text(), file("prezzi.dat"));
    m_form.EditFileDestinazione->clear();
    QTest::keyClicks(m_form.EditFileDestinazione, file("mio.txt"));
    QTest::keyClicks(m_form.EditFileOrigine, QStringLiteral("x"));
    EXPECT_EQ(m_form.EditFileDestinazione->text(), file("mio.txt"));
}

// The first click has an empty origin and the second a missing one, so each gives its own warning,
// in this order.
TEST_F(ConvWindow, composeChecksTheSourceFirst)
{
    m_form.ButtonComponiScriptClick();
    m_form.EditFileOrigine->setText(file("manca.txt"));
    m_form.ButtonComponiScriptClick();
    EXPECT_EQ(m_services.messages().texts(), (QStringList{QStringLiteral("Attenzione: File Origine mancante"),
                                                          QStringLiteral("Attenzione: File Origine inesistente")}));
}

// The choice dialog starts on guided mode; free mode is picked here. With no definition yet, an
// empty listino.conf is created and handed to the shell to open.
TEST_F(ConvWindow, freeEditingCreatesAnEmptyDefinitionAndOpensIt)
{
    writeBytes(file("listino.txt"), "x\r\n");
    m_form.EditFileOrigine->setText(file("listino.txt"));
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) {
        EXPECT_EQ(choice->windowTitle(), QStringLiteral("Scelta wizard"));
        EXPECT_TRUE(choice->RadioGuidata->isChecked());
        choice->RadioLibera->setChecked(true);
        choice->ButtonOk->click();
    });
    m_form.ButtonComponiScriptClick();
    EXPECT_EQ(readBytes(file("listino.conf")), QByteArray());
    EXPECT_EQ(m_services.shell().openedFiles(), QStringList{file("listino.conf")});

    // An existing definition keeps its content.
    writeBytes(file("listino.conf"), "[CSV]\r\n1;A;1;A;");
    // A second round with an existing definition, which must keep its bytes.
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) {
        choice->RadioLibera->setChecked(true);
        choice->ButtonOk->click();
    });
    m_form.ButtonComponiScriptClick();
    EXPECT_EQ(readBytes(file("listino.conf")), "[CSV]\r\n1;A;1;A;");
}

// A desktop without a program for the file (a plain X session): the
// definition opens in our own editor, where a fixed-length definition can be
// written and saved as the converter reads it.
TEST_F(ConvWindow, freeEditingWithoutADesktopProgramOpensOurEditor)
{
    writeBytes(file("listino.txt"), "ART001        Vite\r\n");
    m_form.EditFileOrigine->setText(file("listino.txt"));
    m_services.shell().setResult(false);
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) {
        choice->RadioLibera->setChecked(true);
        choice->ButtonOk->click();
    });
    QString shownPath;
    whenShown<platform::TextEditorWindow>([&](platform::TextEditorWindow *editor) {
        shownPath = editor->LabelFile->text();
        editor->MemoTesto->setPlainText(QStringLiteral("[LUNGHEZZAFISSA]\n1;CODICE;1;14;A;\n2;DESCRIZIONE;15;4;A;"));
        editor->ButtonSalva->click();
        editor->ButtonChiudi->click();
    });
    m_form.ButtonComponiScriptClick();
    EXPECT_EQ(m_services.shell().openedFiles(), QStringList{file("listino.conf")});
    // The editor's label shows the definition path with native separators.
    EXPECT_EQ(shownPath, QStringLiteral("File: ") + QDir::toNativeSeparators(file("listino.conf")));
    EXPECT_EQ(readBytes(file("listino.conf")), "[LUNGHEZZAFISSA]\r\n1;CODICE;1;14;A;\r\n2;DESCRIZIONE;15;4;A;");
    EXPECT_TRUE(m_services.messages().messages().isEmpty());

    m_form.EditFileDestinazione->setText(file("listino.dat"));
    m_form.ButtonConvertiClick();
    EXPECT_EQ(readBytes(file("listino.dat")), crlf({"ART001;Vite;"}));
}

// Cancelling the choice creates no definition and opens nothing.
TEST_F(ConvWindow, cancelledChoiceTouchesNothing)
{
    writeBytes(file("listino.txt"), "x\r\n");
    m_form.EditFileOrigine->setText(file("listino.txt"));
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) { choice->ButtonCancel->click(); });
    m_form.ButtonComponiScriptClick();
    EXPECT_FALSE(QFile::exists(file("listino.conf")));
    EXPECT_TRUE(m_services.shell().openedFiles().isEmpty());
}

// The store of a user whose database lacks the host's tables must not keep
// the conversion (which needs no database) from opening.
TEST_F(ConvWindow, opensForAUserWhoseParametersCannotBeRead)
{
    // Points the host directory at the temporary directory, which holds no host tables, then puts
    // it back after the form is gone.
    const QString previous = platform::hostDir();
    platform::setHostDir(m_dir.path() + QLatin1Char('/'));
    {
        // Built for user 7, whose parameters cannot be read; the separator still has its default.
        TConvFileForm form(&m_context, 7);
        EXPECT_EQ(form.EditCarattere->text(), QStringLiteral(":"));
    }
    platform::setHostDir(previous);
}

// The help is read-only and holds lines of both the fixed-length and the CSV examples.
TEST(HelpWindow, holdsBothExamples)
{
    THelpConvFileForm help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Help conversione file"));
    const QString text = help.MemoHelp->toPlainText();
    EXPECT_TRUE(help.MemoHelp->isReadOnly());
    for (const char *line :
         {"[LUNGHEZZAFISSA]", "2;CODICEFORN;Costante;'2061';A;", "5;PRLISINVAL;28;8;N;", "[CSV]",
          "1;CODICE;2[NOBLANKINI];A;", "13;NOTE;7(10,50)PPI;A;", "20;CAMPI_CONCATENATI;1+' '+2;A;", ".dat", ".conf"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // "&" marks the button's keyboard mnemonic.
    EXPECT_EQ(help.ButtonChiudi->text(), QStringLiteral("Ch&iudi"));
}

// ---- the wizard over a table of the work database --------------------------------

class WizardWindow : public FbFixture
{
protected:
    // Creates a four-column ARTICOLI table, connects a context to the test database and writes a
    // source with a header line and one row.
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE ARTICOLI (CODICE VARCHAR(15), DESCRIZIONE VARCHAR(40), "
                            "PREZZO NUMERIC(15,2), DATACARICO DATE)"));
        m_context = std::make_unique<context::TTabForm>(m_dir.path() + QLatin1Char('/'));
        m_context->database().connect(dbPath(), adminParams());
        m_source = m_dir.file(QStringLiteral("listino.txt"));
        writeBytes(m_source, "COD;DESCR;PREZZO;\r\nA1;Vite;1,5;\r\n");
    }
    // The context is released before the base fixture tears down, while the database it is
    // connected to still exists.
    void TearDown() override
    {
        m_context.reset();
        FbFixture::TearDown();
    }
    // Returns the index in TabOrigine of the source field with that name, or -1. Going by the
    // expected definitions, an index is the field number written to the definition, and 0 stands
    // for no source.
    int rowOf(const QString &name, const TWConvFileForm &w)
    {
        for (size_t i = 0; i < w.TabOrigine.size(); ++i)
            if (w.TabOrigine[i].Origine == name)
                return int(i);
        return -1;
    }

    platform::ScopedServices m_services;
    std::unique_ptr<context::TTabForm> m_context;
    QString m_source;
};

// The grid shows NUMERIC(15,2) as DECIMAL(18,2). DESCRIZIONE's range end of 500 is held to the
// column's 40 characters, giving (1,40), and the whole-last-word mark adds "UPI". A constant on
// DATACARICO is written quoted, and its cell turns yellow.
TEST_F(WizardWindow, composesTheDefinitionFromTheEditedLayout)
{
    TWConvFileForm wizard(nullptr, true, m_source, m_context.get());
    ASSERT_TRUE(wizard.isReady());
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Wizard composizione file .conf per la conversione"));
    EXPECT_EQ(wizard.ComboTabella->currentIndex(), -1);
    EXPECT_TRUE(wizard.GridTracciato->isColumnHidden(TWConvFileForm::ColDimensione));
    ASSERT_EQ(wizard.TabOrigine.size(), 4u);

    wizard.ComboTabellaSelect(wizard.ComboTabella->findText(QStringLiteral("ARTICOLI")));
    ASSERT_EQ(wizard.TabTracciato.size(), 4u);
    EXPECT_EQ(wizard.GridTabella->item(2, 1)->text(), QStringLiteral("DECIMAL(18,2)"));

    wizard.storeCell(0, TWConvFileForm::ColOrigine, rowOf(QStringLiteral("COD"), wizard));
    wizard.storeCell(1, TWConvFileForm::ColOrigine, rowOf(QStringLiteral("DESCR"), wizard));
    wizard.storeCell(1, TWConvFileForm::ColNoBlankIni, true);
    wizard.storeCell(1, TWConvFileForm::ColIntervalloInizio, 1);
    wizard.storeCell(1, TWConvFileForm::ColIntervalloFine, 500); // clamped to the 40 characters
    wizard.storeCell(1, TWConvFileForm::ColUltimaParolaIntera, true);
    wizard.storeCell(2, TWConvFileForm::ColOrigine, rowOf(QStringLiteral("PREZZO"), wizard));
    wizard.storeCell(2, TWConvFileForm::ColIntervalloInizio, 3); // a number takes no range
    wizard.storeCell(3, TWConvFileForm::ColCostante, QStringLiteral("01/01/2024"));
    wizard.storeCell(3, TWConvFileForm::ColOrigine, 1); // disabled under a constant

    // COD, field 1, is marked as used once a row takes it.
    EXPECT_TRUE(wizard.TabOrigine[1].Usato);
    EXPECT_EQ(wizard.GridTracciato->item(3, TWConvFileForm::ColCostante)->background().color(),
              QColor(0xFF, 0xFF, 0x80));
    // The range start given to the PREZZO row is not shown.
    EXPECT_TRUE(wizard.GridTracciato->item(2, TWConvFileForm::ColIntervalloInizio)->text().isEmpty());

    wizard.ButtonOkClick();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    EXPECT_EQ(wizard.Risultato(), (QStringList{"[CSV]", "1;CODICE;1;A;", "2;DESCRIZIONE;2[NOBLANKINI](1,40)UPI;A;",
                                               "3;PREZZO;3;N;", "4;DATACARICO;'01/01/2024';D;"}));
}

// For every visible column, the width must be strictly greater than the advance of its title in
// the header font.
TEST_F(WizardWindow, everyColumnShowsItsWholeTitle)
{
    TWConvFileForm wizard(nullptr, true, m_source, m_context.get());
    const QFontMetrics titoli(wizard.GridTracciato->horizontalHeader()->font());
    for (int c = 0; c < wizard.GridTracciato->columnCount(); ++c) {
        if (wizard.GridTracciato->isColumnHidden(c))
            continue;
        const QString titolo = wizard.GridTracciato->horizontalHeaderItem(c)->text();
        EXPECT_GT(wizard.GridTracciato->columnWidth(c), titoli.horizontalAdvance(titolo)) << titolo.toStdString();
    }
}

// Built without field names from the first line, so the fields are called "Colonna 01" and so on.
// Moving row 0 from field 2 to field 3 moves the used mark, and choosing 0 clears it. Loading the
// table again resets the layout and every mark.
TEST_F(WizardWindow, useMarksFollowTheChoice)
{
    TWConvFileForm wizard(nullptr, false, m_source, m_context.get());
    EXPECT_EQ(wizard.TabOrigine[1].Origine, QStringLiteral("Colonna 01"));
    wizard.CaricaTabella(QStringLiteral("ARTICOLI"));
    wizard.storeCell(0, TWConvFileForm::ColOrigine, 2);
    EXPECT_TRUE(wizard.TabOrigine[2].Usato);
    wizard.storeCell(0, TWConvFileForm::ColOrigine, 3);
    EXPECT_FALSE(wizard.TabOrigine[2].Usato);
    EXPECT_TRUE(wizard.TabOrigine[3].Usato);
    wizard.storeCell(0, TWConvFileForm::ColOrigine, 0);
    EXPECT_FALSE(wizard.TabOrigine[3].Usato);
    // Another table discards the layout and the marks.
    wizard.storeCell(1, TWConvFileForm::ColOrigine, 1);
    wizard.CaricaTabella(QStringLiteral("ARTICOLI"));
    EXPECT_FALSE(wizard.TabOrigine[1].Usato);
    EXPECT_EQ(wizard.TabTracciato[1].Origine, QStringLiteral("No origine"));
}

// With no table chosen there is no layout: a message, and the dialog is not accepted.
TEST_F(WizardWindow, emptyLayoutIsRefused)
{
    TWConvFileForm wizard(nullptr, true, m_source, m_context.get());
    wizard.ButtonOkClick();
    EXPECT_EQ(m_services.messages().texts(), QStringList{QStringLiteral("Nessun tracciato impostato")});
    EXPECT_NE(wizard.result(), QDialog::Accepted);
}

// The guided choice is the default, so OK opens the wizard. Only CODICE gets a source; the other
// rows are written with 0. The definition has CR LF between lines and none after the last, and it
// is then opened through the shell.
TEST_F(WizardWindow, guidedCompositionWritesTheDefinitionWithoutFinalLineEnd)
{
    TConvFileForm form(m_context.get(), 0);
    form.EditFileOrigine->setText(m_source);
    form.CheckSaltaRiga->setChecked(true);
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) { choice->ButtonOk->click(); });
    whenShown<TWConvFileForm>([](TWConvFileForm *wizard) {
        wizard->ComboTabellaSelect(wizard->ComboTabella->findText(QStringLiteral("ARTICOLI")));
        wizard->storeCell(0, TWConvFileForm::ColOrigine, 1);
        wizard->ButtonOk->click();
    });
    form.ButtonComponiScriptClick();
    const QString conf = m_dir.file(QStringLiteral("listino.conf"));
    EXPECT_EQ(readBytes(conf), "[CSV]\r\n1;CODICE;1;A;\r\n2;DESCRIZIONE;0;A;\r\n3;PREZZO;0;N;\r\n4;DATACARICO;0;D;");
    EXPECT_EQ(m_services.shell().openedFiles(), QStringList{conf});
}

// When the shell cannot open the definition, the editor shows it with LF between lines and no line
// end after the last.
TEST_F(WizardWindow, composedDefinitionOpensInOurEditorWithoutADesktopProgram)
{
    m_services.shell().setResult(false);
    TConvFileForm form(m_context.get(), 0);
    form.EditFileOrigine->setText(m_source);
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) { choice->ButtonOk->click(); });
    whenShown<TWConvFileForm>([](TWConvFileForm *wizard) {
        wizard->ComboTabellaSelect(wizard->ComboTabella->findText(QStringLiteral("ARTICOLI")));
        wizard->ButtonOk->click();
    });
    QString shown;
    whenShown<platform::TextEditorWindow>([&](platform::TextEditorWindow *editor) {
        shown = editor->MemoTesto->toPlainText();
        editor->ButtonChiudi->click();
    });
    form.ButtonComponiScriptClick();
    EXPECT_EQ(shown, QStringLiteral("[CSV]\n1;CODICE;0;A;\n2;DESCRIZIONE;0;A;\n3;PREZZO;0;N;\n4;DATACARICO;0;D;"));
}

// A directory named listino.conf cannot be written. The only message is the error, checked by its
// start, and nothing is opened.
TEST_F(WizardWindow, definitionThatCannotBeWrittenIsReportedAndNotOpened)
{
    const QString conf = m_dir.file(QStringLiteral("listino.conf"));
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("listino.conf")));
    TConvFileForm form(m_context.get(), 0);
    form.EditFileOrigine->setText(m_source);
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) { choice->ButtonOk->click(); });
    whenShown<TWConvFileForm>([](TWConvFileForm *wizard) {
        wizard->ComboTabellaSelect(wizard->ComboTabella->findText(QStringLiteral("ARTICOLI")));
        wizard->ButtonOk->click();
    });
    form.ButtonComponiScriptClick();
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages[0].text.startsWith(texts::definitionUnwritable(conf, QString())))
        << messages[0].text.toStdString();
    EXPECT_TRUE(m_services.shell().openedFiles().isEmpty());
}

// Enter in a cell of the layout: the cell's own editor where it has one,
// nothing elsewhere, and never a button of the window.
struct EnterCase
{
    // Shown as the test's name.
    const char *name;
    int row;
    int column;
    bool startStored;       // row 1 gets a range start first
    const char *editorKind; // "QSpinBox", "QComboBox" or nullptr for none
};
void PrintTo(const EnterCase &c, std::ostream *os)
{
    *os << c.name;
}

// The Enter key on each kind of cell of the layout.
class WizardEnter : public WizardWindow, public ::testing::WithParamInterface<EnterCase>
{ };
// Enter goes to the grid. The editor is found as a visible direct child of the viewport. The
// window must still be open, not accepted and with no messages, showing that Enter did not reach a
// default button.
TEST_P(WizardEnter, opensTheEditorOfTheCell)
{
    const EnterCase &c = GetParam();
    TWConvFileForm wizard(nullptr, true, m_source, m_context.get());
    wizard.CaricaTabella(QStringLiteral("ARTICOLI"));
    // Row 1 (DESCRIZIONE, text) takes its value from a source field: ranged.
    wizard.storeCell(1, TWConvFileForm::ColOrigine, rowOf(QStringLiteral("DESCR"), wizard));
    if (c.startStored)
        wizard.storeCell(1, TWConvFileForm::ColIntervalloInizio, 5);
    wizard.show();
    wizard.GridTracciato->setFocus();
    wizard.GridTracciato->setCurrentCell(c.row, c.column);

    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(wizard.GridTracciato, &enter);

    QWidget *editor = nullptr;
    // If more than one child is visible, the last one wins.
    for (QWidget *w : wizard.GridTracciato->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            editor = w;
    if (c.editorKind) {
        ASSERT_NE(editor, nullptr);
        EXPECT_TRUE(editor->inherits(c.editorKind)) << editor->metaObject()->className();
    } else {
        // gtest evaluates the streamed text only when the check fails, and it fails only when
        // editor is not null.
        EXPECT_EQ(editor, nullptr) << editor->metaObject()->className();
    }
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_NE(wizard.result(), QDialog::Accepted);
    EXPECT_TRUE(m_services.messages().messages().isEmpty());
}
// The range length opens only once a start is stored. CODICE (row 0) has no source, so it has no
// range editor. The type opens a list, and the destination name has no editor.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardEnter,
    ::testing::Values(EnterCase{"rangeStartOfARangedRow", 1, TWConvFileForm::ColIntervalloInizio, false, "QSpinBox"},
                      EnterCase{"rangeLengthAfterAStart", 1, TWConvFileForm::ColIntervalloFine, true, "QSpinBox"},
                      EnterCase{"rangeLengthWithoutAStart", 1, TWConvFileForm::ColIntervalloFine, false, nullptr},
                      EnterCase{"rangeOfARowWithoutSource", 0, TWConvFileForm::ColIntervalloInizio, false, nullptr},
                      EnterCase{"typeList", 0, TWConvFileForm::ColTipo, false, "QComboBox"},
                      EnterCase{"destinationName", 0, TWConvFileForm::ColDestinazione, false, nullptr}));

// The spin box's maximum of 40 comes from DESCRIZIONE's VARCHAR(40). Enter commits 7 to both the
// table and the grid, closes the editor and keeps the current column.
TEST_F(WizardWindow, enterInTheNumberEditorStoresTheValueAndReturnsToTheGrid)
{
    TWConvFileForm wizard(nullptr, true, m_source, m_context.get());
    wizard.CaricaTabella(QStringLiteral("ARTICOLI"));
    wizard.storeCell(1, TWConvFileForm::ColOrigine, rowOf(QStringLiteral("DESCR"), wizard));
    wizard.show();
    wizard.GridTracciato->setCurrentCell(1, TWConvFileForm::ColIntervalloInizio);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(wizard.GridTracciato, &enter);
    auto *spin = wizard.GridTracciato->viewport()->findChild<QSpinBox *>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->maximum(), 40);
    spin->setValue(7);
    QKeyEvent confirm(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(spin, &confirm);
    QApplication::processEvents(); // the delegate commits on the next turn of the loop
    EXPECT_EQ(wizard.TabTracciato[1].IntervalloInizio, 7);
    EXPECT_EQ(wizard.GridTracciato->item(1, TWConvFileForm::ColIntervalloInizio)->text(), QStringLiteral("7"));
    EXPECT_TRUE(spin->isHidden());
    EXPECT_EQ(wizard.GridTracciato->currentColumn(), int(TWConvFileForm::ColIntervalloInizio));
}

// Counts clicks on the three buttons, then commits a constant with Enter. The value is stored, no
// button is clicked, and the window stays open.
TEST_F(WizardWindow, enterInTheConstantEditorStoresItAndPressesNoButton)
{
    TWConvFileForm wizard(nullptr, true, m_source, m_context.get());
    wizard.CaricaTabella(QStringLiteral("ARTICOLI"));
    int clicks = 0;
    for (QPushButton *button : {wizard.ButtonTabella, wizard.ButtonOk, wizard.ButtonCancel})
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    wizard.show();
    wizard.GridTracciato->setCurrentCell(0, TWConvFileForm::ColCostante);
    // edit() opens the cell's line editor directly, with no key press.
    wizard.GridTracciato->edit(wizard.GridTracciato->currentIndex());
    auto *edit = wizard.GridTracciato->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("X"));
    QKeyEvent confirm(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit, &confirm);
    QApplication::processEvents();
    EXPECT_EQ(wizard.TabTracciato[0].Costante, QStringLiteral("X"));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(wizard.isVisible());
}

// Cancelling the wizard keeps the existing definition's bytes and opens nothing.
TEST_F(WizardWindow, cancelledWizardLeavesTheDefinitionAlone)
{
    const QString conf = m_dir.file(QStringLiteral("listino.conf"));
    writeBytes(conf, "[CSV]\r\n");
    TConvFileForm form(m_context.get(), 0);
    form.EditFileOrigine->setText(m_source);
    whenShown<TSceltaWConvFileForm>([](TSceltaWConvFileForm *choice) { choice->ButtonOk->click(); });
    whenShown<TWConvFileForm>([](TWConvFileForm *wizard) { wizard->ButtonCancel->click(); });
    form.ButtonComponiScriptClick();
    EXPECT_EQ(readBytes(conf), "[CSV]\r\n");
    EXPECT_TRUE(m_services.shell().openedFiles().isEmpty());
}

} // namespace
