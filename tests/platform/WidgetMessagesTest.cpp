/*
 * Checks the widget implementations of the platform services: message boxes from buildMessageBox
 * and WidgetMessages, input boxes, file dialogs, the Italian locale session, and the installer
 * that registers them. Modal dialogs block inside their own event loop, so whenModalShows and the
 * per-test timers poll every 10 ms for the active modal widget. They then click, fill, measure or
 * close it, and the blocking call returns with the answer under test. Tests that change global
 * state (the default locale, the closing-for-signal flag, the installed services) restore it
 * before they end.
 */
#include "platform/widgets/WidgetMessages.h"
#include "platform/Clipboard.h"
#include "platform/Services.h"
#include "platform/Signals.h"
#include "platform/widgets/WidgetFileDialogs.h"
#include "platform/widgets/WidgetPlatform.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vardof::platform;

namespace {

// Collects the texts of every button on the box.
QStringList buttonTexts(const QMessageBox &box)
{
    QStringList texts;
    // Sorted: the order on screen is the style's business.
    for (QAbstractButton *b : box.buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

// The buttons requested, their expected texts, and which standard buttons must be the default and
// the one Escape triggers.
struct BoxCase
{
    Buttons buttons;
    QStringList texts;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::StandardButton escapeButton;
};

class MessageBoxButtonsTest : public testing::TestWithParam<BoxCase>
{ };

TEST_P(MessageBoxButtonsTest, italianTextsDefaultAndEscape)
{
    const BoxCase &c = GetParam();
    // The box is only built, not shown, so it can be inspected without an event loop.
    const auto box = buildMessageBox(Confirmation, {}, QStringLiteral("Procedo?"), c.buttons);
    QStringList expected = c.texts;
    expected.sort();
    EXPECT_EQ(buttonTexts(*box), expected);
    EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton));
    EXPECT_EQ(box->escapeButton(), box->button(c.escapeButton));
}

// Escape maps to No for Yes/No, to Cancel whenever Annulla is present, and to OK when OK is the
// only button.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxButtonsTest,
    testing::Values(
        BoxCase{Buttons::Ok, {QStringLiteral("OK")}, QMessageBox::Ok, QMessageBox::Ok},
        BoxCase{Buttons::YesNo, {QStringLiteral("Sì"), QStringLiteral("No")}, QMessageBox::Yes, QMessageBox::No},
        BoxCase{
            Buttons::OkCancel, {QStringLiteral("OK"), QStringLiteral("Annulla")}, QMessageBox::Ok, QMessageBox::Cancel},
        BoxCase{Buttons::YesNoCancel,
                {QStringLiteral("Sì"), QStringLiteral("No"), QStringLiteral("Annulla")},
                QMessageBox::Yes,
                QMessageBox::Cancel}));

// A message kind and caption, the title and icon the box must get, and optionally the title of a
// parent window.
struct CaptionCase
{
    MessageKind kind;
    QString caption;
    QString expectedTitle;
    QMessageBox::Icon icon;
    QString windowTitle = {}; // the window the box stands over, if any
};

class MessageBoxCaptionTest : public testing::TestWithParam<CaptionCase>
{ };

TEST_P(MessageBoxCaptionTest, titleAndIcon)
{
    const CaptionCase &c = GetParam();
    // The window only becomes the box's parent when the case gives it a title; otherwise nullptr
    // is passed.
    QWidget window;
    window.setWindowTitle(c.windowTitle);
    const auto box = buildMessageBox(c.kind, c.caption, QStringLiteral("testo"), Buttons::Ok,
                                     c.windowTitle.isEmpty() ? nullptr : &window);
    EXPECT_EQ(box->windowTitle(), c.expectedTitle);
    EXPECT_EQ(box->icon(), c.icon);
    EXPECT_EQ(box->text(), QStringLiteral("testo"));
}

// A Plain box shows "Messaggio" when it has no caption, and so does the caption in the second
// case. That caption gives way to the title of a parent window, while any other caption is kept.
// Each other kind without a caption gets its own title and icon, and an Error with a caption keeps
// that caption.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBoxCaptionTest,
    testing::Values(CaptionCase{Plain, {}, QStringLiteral("Messaggio"), QMessageBox::NoIcon},
                    CaptionCase{Plain, QStringLiteral("VardoF"), QStringLiteral("Messaggio"), QMessageBox::NoIcon},
                    CaptionCase{Plain, QStringLiteral("VardoF"), QStringLiteral("Query - Ditta: DEMO"),
                                QMessageBox::NoIcon, QStringLiteral("Query - Ditta: DEMO")},
                    CaptionCase{Plain, QStringLiteral("Somma"), QStringLiteral("Somma"), QMessageBox::NoIcon,
                                QStringLiteral("Query - Ditta: DEMO")},
                    CaptionCase{Information, {}, QStringLiteral("Informazione"), QMessageBox::Information},
                    CaptionCase{Warning, {}, QStringLiteral("Attenzione"), QMessageBox::Warning},
                    CaptionCase{Error, {}, QStringLiteral("Errore"), QMessageBox::Critical},
                    CaptionCase{Confirmation, {}, QStringLiteral("Conferma"), QMessageBox::Question},
                    CaptionCase{Error, QStringLiteral("Importazione"), QStringLiteral("Importazione"),
                                QMessageBox::Critical}));

// Runs `act` on the first modal dialog once it is showing.
void whenModalShows(std::function<void(QWidget *)> act)
{
    // Parented to qApp so the timer outlives this function's frame; it is deleted later once it
    // has fired.
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    // act is captured by value, so the callback stays valid after whenModalShows returns; the
    // blocking call under test starts only afterwards.
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            // Stopping before act runs means it acts on the first modal widget only, once.
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

void clickButtonWithText(QWidget *dialog, const QString &text)
{
    for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    // Closing the dialog anyway lets the blocking call return, so a missing button fails the test
    // instead of hanging it.
    ADD_FAILURE() << "no button " << text.toStdString();
    dialog->close();
}

// The buttons shown, the text of the button to click, and the Answer show must return.
struct ClickCase
{
    Buttons buttons;
    QString click;
    Answer expected;
};

class WidgetMessagesClickTest : public testing::TestWithParam<ClickCase>
{ };

TEST_P(WidgetMessagesClickTest, answerIsTheButtonPressed)
{
    const ClickCase &c = GetParam();
    // c is captured by reference; it lives until show has returned.
    whenModalShows([&](QWidget *w) { clickButtonWithText(w, c.click); });
    WidgetMessages messages;
    EXPECT_EQ(messages.show(Confirmation, {}, QStringLiteral("Procedo?"), c.buttons), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WidgetMessagesClickTest,
                         testing::Values(ClickCase{Buttons::YesNo, QStringLiteral("Sì"), Answer::Yes},
                                         ClickCase{Buttons::YesNo, QStringLiteral("No"), Answer::No},
                                         ClickCase{Buttons::OkCancel, QStringLiteral("Annulla"), Answer::Cancel},
                                         ClickCase{Buttons::YesNoCancel, QStringLiteral("Annulla"), Answer::Cancel},
                                         ClickCase{Buttons::Ok, QStringLiteral("OK"), Answer::Ok}));

TEST(WidgetMessages, closingTheWindowAnswersTheEscapeButton)
{
    // close() is not a button press, so the box answers as if Escape were pressed: No for Yes/No.
    whenModalShows([](QWidget *w) { w->close(); });
    WidgetMessages messages;
    EXPECT_EQ(messages.show(Confirmation, {}, QStringLiteral("Procedo?"), Buttons::YesNo), Answer::No);
}

// Once the process was told to end and its windows are being closed, no
// box waits for an answer nobody will give: a question gets the answer
// that stores nothing unmeant and lets the window close.
TEST(WidgetMessages, noBoxIsShownOnceTheWindowsCloseForASignal)
{
    bool mostrato = false;
    QTimer guardia; // a box that shows all the same is closed, not waited on
    guardia.setInterval(10);
    QObject::connect(&guardia, &QTimer::timeout, [&mostrato] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            mostrato = true;
            w->close();
        }
    });
    guardia.start();
    // Sets the process-wide flag; resetInterruptSignal clears it below so later tests run with
    // boxes enabled again.
    vardof::platform::markClosingForSignal();
    WidgetMessages messages;
    const QString domanda = QStringLiteral("Ci sono modifiche in corso. Memorizzarle prima di chiudere?");
    // Without showing anything, a confirmation answers No even when Cancel is offered, OK/Cancel
    // answers Cancel, and a plain OK answers Ok.
    EXPECT_EQ(messages.show(Confirmation, {}, domanda, Buttons::YesNoCancel), Answer::No);
    EXPECT_EQ(messages.show(Confirmation, {}, domanda, Buttons::YesNo), Answer::No);
    EXPECT_EQ(messages.show(Warning, {}, QStringLiteral("Procedo?"), Buttons::OkCancel), Answer::Cancel);
    EXPECT_EQ(messages.show(Information, {}, QStringLiteral("Fatto"), Buttons::Ok), Answer::Ok);
    vardof::platform::resetInterruptSignal();
    EXPECT_FALSE(mostrato);
    EXPECT_FALSE(vardof::platform::closingForSignal());
}

TEST(WidgetMessages, inputBoxHasItalianButtonsAndReturnsTheText)
{
    QStringList seenButtons;
    whenModalShows([&](QWidget *w) {
        for (QAbstractButton *b : w->findChildren<QPushButton *>())
            seenButtons << b->text();
        // The dialog must be Qt's QInputDialog for its text to be set directly.
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue(QStringLiteral("Bianchi"));
        // accept() returns the text just set as the result of input.
        dialog->accept();
    });
    WidgetMessages messages;
    EXPECT_EQ(messages.input(QStringLiteral("Cliente"), QStringLiteral("Nome:"), QStringLiteral("x")),
              QStringLiteral("Bianchi"));
    seenButtons.sort();
    EXPECT_EQ(seenButtons, (QStringList{QStringLiteral("Annulla"), QStringLiteral("OK")}));
}

// A short text does not make a box narrower than its caption: window
// managers cut a title that does not fit ("Va...oF", "F3 As... MENTO").
TEST(WidgetMessages, boxesAreAsWideAsTheirCaption)
{
    // Each expected minimum width is the caption measured in a bold copy of the application font,
    // plus 100 pixels.
    QFont grassetto = QApplication::font();
    grassetto.setBold(true);
    for (const QString &titolo : {QStringLiteral("VardoF"), QStringLiteral("F3 Assegna al campo DATAINSERIMENTO")}) {
        const auto box = buildMessageBox(Plain, titolo, QStringLiteral("1"), Buttons::Ok);
        // adjustSize lays the box out first, so sizeHint reflects its final contents.
        box->adjustSize();
        EXPECT_GE(box->sizeHint().width(), QFontMetrics(grassetto).horizontalAdvance(titolo) + 100)
            << titolo.toStdString();
    }
    int larghezza = 0;
    whenModalShows([&](QWidget *w) {
        // Takes the larger value, so either the current width or the minimum width can satisfy the
        // check before layout is final.
        larghezza = std::max(w->width(), w->minimumWidth());
        // Rejecting ends the input box; its result is not needed here.
        qobject_cast<QDialog *>(w)->reject();
    });
    WidgetMessages messages;
    messages.input(QStringLiteral("F3 Assegna al campo DATAINSERIMENTO"), QStringLiteral("Valore:"), QString());
    EXPECT_GE(larghezza,
              QFontMetrics(grassetto).horizontalAdvance(QStringLiteral("F3 Assegna al campo DATAINSERIMENTO")) + 100);
}

TEST(WidgetMessages, cancelledInputBoxIsNullopt)
{
    whenModalShows([](QWidget *w) { clickButtonWithText(w, QStringLiteral("Annulla")); });
    WidgetMessages messages;
    EXPECT_EQ(messages.input(QStringLiteral("Cliente"), QStringLiteral("Nome:"), QStringLiteral("x")), std::nullopt);
}

TEST(WidgetFileDialogs, fontChoiceSurvivesQFont)
{
    // A full FontChoice must come back unchanged after a round trip through QFont.
    const FontChoice choice{QStringLiteral("Courier New"), 11, true, true, false, true};
    EXPECT_EQ(fromQFont(toQFont(choice)), choice);
}

// Qt's own file dialog lists dates, sizes and kinds the Italian way, whatever
// language the session runs in.
TEST(WidgetFileDialogs, listShowsItalianDatesSizesAndKinds)
{
    // A default-constructed QLocale copies the current default, which is restored at the end.
    const QLocale previous;
    // The session is made English so the Italian output cannot come from the environment.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("archivi")));
    QFile file(dir.filePath(QStringLiteral("clienti.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 1536 bytes is 1.5 × 1024, which the Italian list shows as "1,50 kB" with a decimal comma.
    file.write(QByteArray(1536, 'x'));
    file.flush();
    // A fixed modification time gives the date column a known value.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)), QFileDevice::FileModificationTime));
    file.close();

    QStringList cartella, clienti;
    QElapsedTimer waited;
    waited.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        const QAbstractProxyModel *list = dialog->proxyModel();
        // The dialog's proxy sits over a QFileSystemModel. If either is missing, the dialog is
        // rejected so the test ends instead of waiting.
        const auto *files = list ? qobject_cast<const QFileSystemModel *>(list->sourceModel()) : nullptr;
        if (!files) {
            dialog->reject();
            return;
        }
        // Columns 1 to 3 of QFileSystemModel are size, kind and date modified, read through the
        // proxy as they appear in the list.
        const auto row = [&](const QString &name) {
            const QModelIndex source = files->index(dir.filePath(name));
            QStringList cells;
            for (int column = 1; column <= 3; ++column)
                cells << list->mapFromSource(source.siblingAtColumn(column)).data().toString();
            return cells;
        };
        cartella = row(QStringLiteral("archivi"));
        clienti = row(QStringLiteral("clienti.csv"));
        // QFileSystemModel fills its rows asynchronously, so polling continues until the date
        // appears or 5 seconds have passed.
        if (clienti.constLast().isEmpty() && waited.elapsed() < 5000)
            return;
        dialog->reject();
    });
    timer.start();
    WidgetFileDialogs dialogs;
    // A dialog closed by reject returns no file.
    EXPECT_FALSE(dialogs.openFile(QStringLiteral("Scegli"), dir.path(), QStringLiteral("Tutti i file|*.*")));
    // The timer is stopped and the locale restored before the ASSERTs, because a failing ASSERT
    // returns from the test and would skip both.
    timer.stop();
    QLocale::setDefault(previous);

    ASSERT_EQ(clienti.size(), 3);
    EXPECT_EQ(clienti.at(0), QStringLiteral("1,50 kB"));
    EXPECT_EQ(clienti.at(2), QStringLiteral("05/03/2024 14:30:00"));
    ASSERT_EQ(cartella.size(), 3);
    EXPECT_EQ(cartella.at(1), QStringLiteral("Cartella"));
}

// A long name and a long kind are shown whole: the list with its columns,
// the kinds as wide as the folder's need, the name taking the rest of a
// dialog wide enough for it.
TEST(WidgetFileDialogs, longNamesAndKindsAreShownWhole)
{
    QTemporaryDir dir;
    const QString nome = QStringLiteral("listino prezzi fornitore ricambi e accessori 2026.txt");
    QFile file(dir.filePath(nome));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    bool visto = false;
    QFileDialog::ViewMode vista = QFileDialog::List;
    int colonnaNome = 0, testoNome = 0, colonnaTipo = 0, testoTipo = 0;
    QElapsedTimer waited;
    waited.start();
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // "treeView" is the object name of the detail list inside Qt's own widget file dialog.
        auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        const QAbstractProxyModel *proxy = dialog->proxyModel();
        const auto *files = proxy ? qobject_cast<const QFileSystemModel *>(proxy->sourceModel()) : nullptr;
        if (!list || !files) {
            dialog->reject();
            return;
        }
        const QModelIndex riga = proxy->mapFromSource(files->index(dir.filePath(nome)));
        const QString tipo = riga.siblingAtColumn(2).data().toString();
        // The kind column also fills asynchronously, so this waits up to 5 seconds for it.
        if (tipo.isEmpty() && waited.elapsed() < 5000)
            return;
        // Lets pending column resizes take effect before the widths are measured.
        QCoreApplication::processEvents();
        visto = true;
        vista = dialog->viewMode();
        colonnaNome = list->header()->sectionSize(0);
        // The cast reaches the public base declaration of sizeHintForColumn; the virtual call
        // still runs QTreeView's version.
        testoNome = static_cast<const QAbstractItemView *>(list)->sizeHintForColumn(0);
        colonnaTipo = list->header()->sectionSize(2);
        testoTipo = list->fontMetrics().horizontalAdvance(tipo);
        dialog->reject();
    });
    timer.start();
    WidgetFileDialogs dialogs;
    EXPECT_FALSE(dialogs.openFile(QStringLiteral("Scegli"), dir.path(), QStringLiteral("Tutti i file|*.*")));
    timer.stop();

    ASSERT_TRUE(visto);
    // The dialog must open in the detail view, which has columns, not in the plain list.
    EXPECT_EQ(vista, QFileDialog::Detail);
    EXPECT_GE(colonnaNome, testoNome);
    EXPECT_GT(colonnaTipo, testoTipo);
}

// While an entry runs the library's formats and Qt's Italian texts are in
// force; the host's own come back when it returns.
TEST(WidgetPlatform, italianSessionGivesTheHostItsLocaleBack)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Looks up "Cancel" in Qt's platform theme context, which only changes when Italian Qt
    // translations are loaded.
    const auto annulla = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    {
        // The session only applies while it is in scope; leaving the braces must restore the
        // English locale and texts.
        const ItalianSession session;
        EXPECT_EQ(QLocale().language(), QLocale::Italian);
        EXPECT_TRUE(installItalianQtTranslations());
        EXPECT_EQ(annulla(), QStringLiteral("Annulla"));
    }
    EXPECT_EQ(QLocale().language(), QLocale::English);
    EXPECT_EQ(annulla(), QStringLiteral("Cancel"));
    QLocale::setDefault(previous);
}

TEST(WidgetPlatform, installsTheDesktopServices)
{
    // Each setter returns the previous service. Nulling them makes the installer start from empty,
    // and the saved values are restored at the end.
    const auto previousMessages = setMessages(nullptr);
    const auto previousClipboard = setClipboard(nullptr);
    const auto previousDialogs = setFileDialogs(nullptr);
    const auto previousShell = setShell(nullptr);

    installWidgetPlatform();
    // The installer is called a second time; the services must still be the desktop
    // implementations afterwards.
    installWidgetPlatform();
    EXPECT_NE(dynamic_cast<WidgetMessages *>(&messages()), nullptr);
    EXPECT_NE(dynamic_cast<WidgetFileDialogs *>(&fileDialogs()), nullptr);
    EXPECT_NE(dynamic_cast<SystemClipboard *>(&clipboard()), nullptr);
    EXPECT_NE(dynamic_cast<DesktopShell *>(&shell()), nullptr);

    // Text set through the service must reach the application's real clipboard.
    clipboard().setText(QStringLiteral("dal programma"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("dal programma"));

    setMessages(previousMessages);
    setClipboard(previousClipboard);
    setFileDialogs(previousDialogs);
    setShell(previousShell);
}

} // namespace
