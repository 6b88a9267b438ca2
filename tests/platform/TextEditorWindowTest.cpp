/*
 * Tests the editable-text round trip and TextEditorWindow. decodeEditableText and
 * encodeEditableText must bring a file's bytes back unchanged, and the window must load, show,
 * save and close a file through that same path. EditorTest gives each test a temporary folder and
 * ScopedServices, whose scripted messages and shell collect what the window says and opens. The
 * last tests cover openForEditing, which offers the file to the shell first and opens the window
 * when the shell reports failure.
 */
#include "platform/widgets/TextEditorWindow.h"
#include "support/ModalDialogs.h"

#include "QtPrinters.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vardof::platform;

namespace {

using vardof::test::whenShown;

// All 256 byte values in order, so each one passes through decoding and encoding.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

struct BytesCase
{
    const char *name;
    QByteArray bytes;
    QByteArray saved; // what an unchanged text is written back as
};
void PrintTo(const BytesCase &c, std::ostream *os)
{
    *os << c.name;
}

// Shared by the function tests and the window tests. Each case must come back as read except
// mixedLineEndsBecomeCrLf, where the bare LF is saved as CRLF; a file with only LF keeps LF, and a
// lone CR stays inside its line.
const BytesCase kBytesCases[] = {
    {"crLfWithFinalLineEnd", "[CSV]\r\n1;A;1;A;\r\n", "[CSV]\r\n1;A;1;A;\r\n"},
    {"crLfWithoutFinalLineEnd", "[CSV]\r\n1;A;1;A;", "[CSV]\r\n1;A;1;A;"},
    {"empty", "", ""},
    {"onlyALineEnd", "\r\n", "\r\n"},
    {"emptyLinesKept", "a\r\n\r\n\r\nb\r\n\r\n", "a\r\n\r\n\r\nb\r\n\r\n"},
    {"accentsInTheCodePage",
     "Caff\xe8;Perch\xe9 \x80 \xa0"
     "fine",
     "Caff\xe8;Perch\xe9 \x80 \xa0"
     "fine"},
    {"lineFeedsOnlyStayLineFeeds", "a\nb\n", "a\nb\n"},
    {"loneCarriageReturnStaysInItsLine", "a\rb\r\nc", "a\rb\r\nc"},
    {"tabsAndPositions", "1;F;\t3;4;A;\r\n", "1;F;\t3;4;A;\r\n"},
    {"mixedLineEndsBecomeCrLf", "a\r\nb\nc", "a\r\nb\r\nc"},
    {"everyByte", everyByte(), everyByte().replace("\r\n", "\r\n")},
};

class EditableBytes : public testing::TestWithParam<BytesCase>
{ };
TEST_P(EditableBytes, comeBackAsTheyWere)
{
    // Decoding returns the text together with its line end, and encoding with that same line end
    // is what must restore the bytes.
    const EditableText editable = decodeEditableText(GetParam().bytes);
    // Starts true, so the check proves that encoding clears the flag rather than just leaving it
    // alone.
    bool lossy = true;
    EXPECT_EQ(encodeEditableText(editable.text, editable.lineEnd, &lossy), GetParam().saved);
    EXPECT_FALSE(lossy);
}
INSTANTIATE_TEST_SUITE_P(Cases, EditableBytes, testing::ValuesIn(kBytesCases));

TEST(EditableText, charactersOutsideTheCodePageAreFlagged)
{
    // Starts false, so the check proves that encoding sets it; the LF becomes the CRLF passed in,
    // and Ω becomes a question mark.
    bool lossy = false;
    EXPECT_EQ(encodeEditableText(QStringLiteral("a\nΩ"), "\r\n", &lossy), "a\r\n?");
    EXPECT_TRUE(lossy);
}

class EditorTest : public testing::Test
{
protected:
    QString path() const { return m_dir.filePath(QStringLiteral("listino.conf")); }
    void put(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        // A missing file reads as a marker text, so a failed comparison shows the absence instead
        // of an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<assente>");
    }
    // Moves the cursor to the end first, so the text is appended through the widget as typing
    // would, and the editor then counts as modified.
    static void typeAtEnd(TextEditorWindow &editor, const QString &text)
    {
        QTextCursor cursor = editor.MemoTesto->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor.MemoTesto->setTextCursor(cursor);
        editor.MemoTesto->insertPlainText(text);
    }

    QTemporaryDir m_dir;
    // Each test gets its own folder and scripted services, so messages and opened files never
    // carry over between tests.
    ScopedServices m_services;
};

// Through the text widget as well: saving an untouched file writes it back
// byte for byte.
class EditorBytes : public EditorTest, public testing::WithParamInterface<BytesCase>
{ };
TEST_P(EditorBytes, untouchedTextIsSavedAsItWasRead)
{
    put(GetParam().bytes);
    TextEditorWindow editor(path());
    ASSERT_TRUE(editor.load());
    EXPECT_FALSE(editor.isModified());
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(bytes(), GetParam().saved);
    // An untouched file must save without any message, in every byte case.
    EXPECT_TRUE(m_services.messages().messages().isEmpty());
}
INSTANTIATE_TEST_SUITE_P(Cases, EditorBytes, testing::ValuesIn(kBytesCases));

TEST_F(EditorTest, showsTheFileInAFixedFontWithoutWrapping)
{
    put("[LUNGHEZZAFISSA]\r\n");
    TextEditorWindow editor(path());
    ASSERT_TRUE(editor.load());
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Modifica file - listino.conf"));
    EXPECT_EQ(editor.LabelFile->text(), QStringLiteral("File: ") + QDir::toNativeSeparators(path()));
    EXPECT_EQ(editor.MemoTesto->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(QFontInfo(editor.MemoTesto->font()).fixedPitch());
    EXPECT_EQ(editor.ButtonSalva->text(), QStringLiteral("&Salva"));
    EXPECT_EQ(editor.ButtonChiudi->text(), QStringLiteral("Ch&iudi"));
    EXPECT_EQ(editor.LabelPosizione->text(), QStringLiteral("Riga 1, Colonna 1"));
    // Down, Up and EndOfLine land at the end of the 16-character first line, so the label must
    // follow the cursor to column 17.
    QTextCursor cursor = editor.MemoTesto->textCursor();
    cursor.movePosition(QTextCursor::Down);
    cursor.movePosition(QTextCursor::Up);
    cursor.movePosition(QTextCursor::EndOfLine);
    editor.MemoTesto->setTextCursor(cursor);
    EXPECT_EQ(editor.LabelPosizione->text(), QStringLiteral("Riga 1, Colonna 17"));
}

TEST_F(EditorTest, savedEditsKeepCrLfAndTheCodePage)
{
    put("[LUNGHEZZAFISSA]\r\n1;CODICE;1;14;A;");
    TextEditorWindow editor(path());
    ASSERT_TRUE(editor.load());
    // The widget holds typed newlines as LF; the saved file must have CRLF between lines, as it
    // was read, and the accented letter must go out as one byte.
    typeAtEnd(editor, QStringLiteral("\n2;DESCRIZIONE;15;30;A;\n3;NOTE;Costante;'Caffè';A;"));
    EXPECT_TRUE(editor.isModified());
    editor.ButtonSalva->click();
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(bytes(),
              "[LUNGHEZZAFISSA]\r\n1;CODICE;1;14;A;\r\n2;DESCRIZIONE;15;30;A;\r\n3;NOTE;Costante;'Caff\xe8';A;");
    // Only the file itself remains, hidden files included, so saving leaves no temporary or backup
    // file beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("listino.conf")});
}

TEST_F(EditorTest, charactersOutsideTheCodePageAreSavedAsQuestionMarksAndSaid)
{
    put("a");
    TextEditorWindow editor(path());
    ASSERT_TRUE(editor.load());
    typeAtEnd(editor, QStringLiteral("Ω"));
    ASSERT_TRUE(editor.save());
    EXPECT_EQ(bytes(), "a?");
    // The widget text is replaced as well, so what is shown matches what was written, and one
    // Warning tells the user.
    EXPECT_EQ(editor.MemoTesto->toPlainText(), QStringLiteral("a?"));
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, Warning);
}

TEST_F(EditorTest, failedSaveKeepsTheTextModifiedAndSaysWhy)
{
    QDir(m_dir.path()).mkdir(QStringLiteral("sotto"));
    const QString inner = m_dir.filePath(QStringLiteral("sotto/def.conf"));
    {
        QFile f(inner);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    TextEditorWindow editor(inner);
    ASSERT_TRUE(editor.load());
    typeAtEnd(editor, QStringLiteral("y"));
    // Removing the folder after loading makes the write fail at save time.
    ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("sotto"))).removeRecursively());
    EXPECT_FALSE(editor.save());
    EXPECT_TRUE(editor.isModified());
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, Error);
    // The message names the file with native separators, and the size check proves that some
    // reason follows the colon.
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("Impossibile scrivere il file \"%1\": ").arg(QDir::toNativeSeparators(inner))))
        << messages[0].text.toStdString();
    EXPECT_GT(messages[0].text.size(), QStringLiteral("Impossibile scrivere il file \"%1\": ").arg(inner).size());
}

struct CloseCase
{
    const char *name;
    Answer answer;
    bool closes;
    QByteArray file;
};
void PrintTo(const CloseCase &c, std::ostream *os)
{
    *os << c.name;
}

class EditorClose : public EditorTest, public testing::WithParamInterface<CloseCase>
{ };
TEST_P(EditorClose, asksAboutUnsavedChanges)
{
    put("a");
    TextEditorWindow editor(path());
    ASSERT_TRUE(editor.load());
    editor.show();
    typeAtEnd(editor, QStringLiteral("b"));
    // One answer is queued for the question asked on close: Yes saves and closes, No closes and
    // leaves the file as it was, and Cancel keeps the window open.
    m_services.messages().queueAnswer(GetParam().answer);
    editor.ButtonChiudi->click();
    EXPECT_EQ(m_services.messages().texts(),
              QStringList{QStringLiteral("Il file \"listino.conf\" è stato modificato.\nSalvare le modifiche?")});
    EXPECT_EQ(editor.isVisible(), !GetParam().closes);
    EXPECT_EQ(bytes(), GetParam().file);
}
INSTANTIATE_TEST_SUITE_P(Cases, EditorClose,
                         testing::Values(CloseCase{"yesSavesAndCloses", Answer::Yes, true, "ab"},
                                         CloseCase{"noClosesWithoutSaving", Answer::No, true, "a"},
                                         CloseCase{"cancelStays", Answer::Cancel, false, "a"}));

TEST_F(EditorTest, untouchedTextClosesWithoutAsking)
{
    put("a");
    TextEditorWindow editor(path());
    ASSERT_TRUE(editor.load());
    editor.show();
    editor.close();
    EXPECT_FALSE(editor.isVisible());
    // An empty message list proves that closing an unmodified window asked nothing.
    EXPECT_TRUE(m_services.messages().messages().isEmpty());
}

TEST_F(EditorTest, fileTooLargeForTheEditorIsRefused)
{
    // One byte over kMaxBytes is enough for a refusal, and load gives the reason through its out
    // parameter.
    put(QByteArray(TextEditorWindow::kMaxBytes + 1, 'x'));
    TextEditorWindow editor(path());
    QString reason;
    EXPECT_FALSE(editor.load(&reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("troppo grande"))) << reason.toStdString();
}

// ---- the desktop's program first, our editor when there is none ----------------

TEST_F(EditorTest, desktopProgramTakesTheFileWhenThereIsOne)
{
    put("a");
    // With the shell reporting success, openForEditing stops there and reports Desktop.
    m_services.shell().setResult(true);
    EXPECT_EQ(openForEditing(path()), EditOpening::Desktop);
    EXPECT_EQ(m_services.shell().openedFiles(), QStringList{path()});
}

TEST_F(EditorTest, withoutADesktopProgramOurEditorOpensTheFile)
{
    put("[CSV]\r\n");
    m_services.shell().setResult(false);
    QString shownText;
    QString shownCaption;
    // whenShown runs this callback on the editor once it is shown, so the test can type, save and
    // close inside the window that openForEditing opens. The window shows LF where the file has
    // CRLF.
    whenShown<TextEditorWindow>([&](TextEditorWindow *editor) {
        shownCaption = editor->windowTitle();
        shownText = editor->MemoTesto->toPlainText();
        QTextCursor cursor = editor->MemoTesto->textCursor();
        cursor.movePosition(QTextCursor::End);
        editor->MemoTesto->setTextCursor(cursor);
        editor->MemoTesto->insertPlainText(QStringLiteral("1;CODICE;1;A;"));
        editor->ButtonSalva->click();
        editor->ButtonChiudi->click();
    });
    EXPECT_EQ(openForEditing(path()), EditOpening::OwnEditor);
    // The shell was still asked first and recorded the path before the editor opened.
    EXPECT_EQ(m_services.shell().openedFiles(), QStringList{path()});
    EXPECT_EQ(shownCaption, QStringLiteral("Modifica file - listino.conf"));
    EXPECT_EQ(shownText, QStringLiteral("[CSV]\n"));
    EXPECT_EQ(bytes(), "[CSV]\r\n1;CODICE;1;A;");
    EXPECT_TRUE(m_services.messages().messages().isEmpty());
}

TEST_F(EditorTest, unreadableFileIsReportedWhenNothingCanOpenIt)
{
    // No file is written here, so the shell fails and the editor cannot read the file either: the
    // result is Failed with one Error message.
    m_services.shell().setResult(false);
    EXPECT_EQ(openForEditing(path()), EditOpening::Failed);
    const auto messages = m_services.messages().messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].kind, Error);
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("Impossibile aprire il file \"%1\": ").arg(QDir::toNativeSeparators(path()))));
}

} // namespace
