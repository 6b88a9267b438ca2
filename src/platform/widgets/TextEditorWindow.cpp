/*
 * Lets the user edit a file as Windows-1252 text in a modal dialog when the desktop has no program
 * that opens it. decodeEditableText turns the file's bytes into widget text, folding each CRLF
 * into one line break and showing each lone CR as a visible symbol, and records whether the file
 * uses bare LF. encodeEditableText reverses this and writes the recorded line end at every break.
 * openForEditing builds the window, calls load and then runs it; save writes through OutputFile,
 * and closing asks to save while the document is marked modified.
 */
#include "platform/widgets/TextEditorWindow.h"

#include "core/Cp1252.h"
#include "platform/HostPaths.h"
#include "platform/Messages.h"
#include "platform/OutputFile.h"
#include "platform/Services.h"
#include "platform/Shell.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace vardof::platform {

namespace {

// A carriage return that ends no line: the text widget would break the line
// there, so it is shown as the control picture of CR.
constexpr char16_t kLoneCr = 0x240D;

// Absolute path with the platform's separators, shown in the label and in error messages.
QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(toNativeLocal(path)).absoluteFilePath());
}

} // namespace

EditableText decodeEditableText(const QByteArray &bytes)
{
    // lineEnd keeps its declared default unless the test below picks LF: "a\nb" picks LF, while
    // "a\r\nb\nc" does not, because a single CRLF is enough to keep the default.
    EditableText result;
    // LF alone only when the whole file uses it; otherwise the office format.
    if (bytes.contains('\n') && !bytes.contains("\r\n"))
        result.lineEnd = "\n";
    // CP1252 decodes CR and LF to themselves, so the scan below can find line ends in the decoded
    // text.
    const QString decoded = core::fromCp1252(bytes);
    result.text.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        const QChar c = decoded.at(i);
        if (c != QLatin1Char('\r')) {
            result.text += c;
        } else if (i + 1 < decoded.size() && decoded.at(i + 1) == QLatin1Char('\n')) {
            // A CRLF pair becomes one '\n', and ++i skips the LF so it is not copied again:
            // "a\r\nb" gives "a\nb".
            result.text += QLatin1Char('\n');
            ++i;
        } else {
            // A CR with no LF after it, including one at the very end, stays on its line as
            // U+240D; encodeEditableText turns it back into a CR byte.
            result.text += QChar(kLoneCr);
        }
    }
    return result;
}

// Writes each run between line breaks or lone-CR symbols through appendCp1252, emitting lineEnd
// for every break and a CR byte for every U+240D; lossy, if given, reports whether any run held a
// character the encoding lacks.
QByteArray encodeEditableText(const QString &text, const QByteArray &lineEnd, bool *lossy)
{
    QByteArray out;
    // The extra sixteenth leaves room for two-byte line ends.
    out.reserve(text.size() + text.size() / 16);
    bool anyLossy = false;
    qsizetype from = 0;
    // Encodes text[from, to); the run is empty when two breaks are adjacent.
    auto flushRun = [&](qsizetype to) {
        bool l = false;
        core::appendCp1252(text.mid(from, to - from), out, &l);
        anyLossy = anyLossy || l;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // The text widget separates its lines with U+2029 (or U+2028).
        if (c == u'\n' || c == 0x2029 || c == 0x2028) {
            flushRun(i);
            out += lineEnd;
            from = i + 1;
        } else if (c == kLoneCr) {
            flushRun(i);
            out += '\r';
            from = i + 1;
        }
    }
    // Writes the run after the last break. With lineEnd "\r\n", the text "a\nb" gives "a", then
    // "\r\n", then "b".
    flushRun(text.size());
    if (lossy)
        *lossy = anyLossy;
    return out;
}

// Builds the widgets only; the file is read by load, which must succeed before exec.
TextEditorWindow::TextEditorWindow(const QString &path, QWidget *parent) : QDialog(parent), m_path(path)
{
    setWindowTitle(QStringLiteral("Modifica file - ") + QFileInfo(toNativeLocal(path)).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    LabelFile = new QLabel(QStringLiteral("File: ") + nativePath(path), this);
    LabelFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MemoTesto = new QPlainTextEdit(this);
    // Without wrapping, each displayed row is one line of the file, so the row in the position
    // label matches the file.
    MemoTesto->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoTesto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab inserts a tab character instead of moving the focus.
    MemoTesto->setTabChangesFocus(false);
    LabelPosizione = new QLabel(this);
    ButtonSalva = new QPushButton(QStringLiteral("&Salva"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Ch&iudi"), this);
    // Enter belongs to the text, not to a button.
    ButtonSalva->setAutoDefault(false);
    ButtonChiudi->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LabelPosizione);
    buttons->addStretch();
    buttons->addWidget(ButtonSalva);
    buttons->addWidget(ButtonChiudi);
    auto *main = new QVBoxLayout(this);
    main->addWidget(LabelFile);
    main->addWidget(MemoTesto, 1);
    main->addLayout(buttons);
    resize(760, 520);

    connect(ButtonSalva, &QPushButton::clicked, this, &TextEditorWindow::save);
    connect(ButtonChiudi, &QPushButton::clicked, this, &TextEditorWindow::reject);
    connect(MemoTesto, &QPlainTextEdit::cursorPositionChanged, this, &TextEditorWindow::showPosition);
    // The signal fires only on changes, so the label is filled once here.
    showPosition();
}

// Refuses a file larger than kMaxBytes before reading it. On any failure, leaves the widget
// untouched, stores the reason in errorString if one is given, and returns false.
bool TextEditorWindow::load(QString *errorString)
{
    QFile file(toNativeLocal(m_path));
    QString reason;
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
    } else if (file.size() > kMaxBytes) {
        reason = QStringLiteral("il file è troppo grande per essere modificato qui (%1 byte)").arg(file.size());
    } else {
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            reason = file.errorString();
    }
    if (!reason.isEmpty()) {
        if (errorString)
            *errorString = reason;
        return false;
    }
    const EditableText editable = decodeEditableText(bytes);
    // Remembered so that save writes the same line ending the file had.
    m_lineEnd = editable.lineEnd;
    MemoTesto->setPlainText(editable.text);
    // The loaded text must not count as an edit, or closing would ask to save.
    MemoTesto->document()->setModified(false);
    return true;
}

bool TextEditorWindow::isModified() const
{
    return MemoTesto->document()->isModified();
}

// If the write fails, shows the error and returns false with the document still marked modified,
// so closing still asks to save.
bool TextEditorWindow::save()
{
    bool lossy = false;
    // toRawText keeps what toPlainText would change (a no-break space).
    const QByteArray bytes = encodeEditableText(MemoTesto->document()->toRawText(), m_lineEnd, &lossy);
    QString reason;
    if (!OutputFile::writeAll(m_path, bytes, &reason)) {
        error(outputFileError(nativePath(m_path), reason));
        return false;
    }
    MemoTesto->document()->setModified(false);
    if (lossy) {
        // Show what the file now holds.
        const int position = MemoTesto->textCursor().position();
        // Reloads the widget from the written bytes, so each character the encoding lacked now
        // shows as the character actually stored.
        MemoTesto->setPlainText(decodeEditableText(bytes).text);
        QTextCursor cursor = MemoTesto->textCursor();
        // characterCount includes the final paragraph separator, so characterCount() - 1 is the
        // last valid position; the old cursor is clamped to it.
        cursor.setPosition(std::min(position, MemoTesto->document()->characterCount() - 1));
        MemoTesto->setTextCursor(cursor);
        // The reload above is not an edit by the user.
        MemoTesto->document()->setModified(false);
        warning(QStringLiteral("Alcuni caratteri non esistono nella codifica dei file di Windows "
                               "e sono stati salvati come \"?\""));
    }
    return true;
}

// Returns true when the text is unchanged, was saved successfully, or the user declined to save;
// Cancel or a failed save keeps the window open.
bool TextEditorWindow::mayClose()
{
    if (!isModified())
        return true;
    switch (confirmYesNoCancel(QStringLiteral("Il file \"%1\" è stato modificato.\nSalvare le modifiche?")
                                   .arg(QFileInfo(toNativeLocal(m_path)).fileName()))) {
    case Answer::Yes:
    case Answer::Ok: return save();
    case Answer::No: return true;
    case Answer::Cancel: return false;
    }
    // Reached only for an Answer outside the cases above, which keeps the window open.
    return false;
}

// Chiudi and the Escape key both come here, so unsaved changes are always checked first.
void TextEditorWindow::reject()
{
    if (mayClose())
        QDialog::reject();
}

// blockNumber and positionInBlock count from zero, so both are shown from one; a tab counts as one
// column.
void TextEditorWindow::showPosition()
{
    const QTextCursor cursor = MemoTesto->textCursor();
    LabelPosizione->setText(
        QStringLiteral("Riga %1, Colonna %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

// Returns Desktop when the desktop opener accepts the file. Otherwise returns Failed after
// reporting why the file could not be read, or OwnEditor once the modal editor closes.
EditOpening openForEditing(const QString &path, QWidget *parent)
{
    if (shell().openFile(path))
        return EditOpening::Desktop;
    // No program on this desktop takes the file: our own editor does.
    TextEditorWindow editor(path, parent);
    QString reason;
    if (!editor.load(&reason)) {
        error(QStringLiteral("Impossibile aprire il file \"%1\": %2").arg(nativePath(path), reason));
        return EditOpening::Failed;
    }
    editor.exec();
    return EditOpening::OwnEditor;
}

} // namespace vardof::platform
