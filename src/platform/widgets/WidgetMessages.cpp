#include "platform/widgets/WidgetMessages.h"
#include "platform/Signals.h"
#include "platform/widgets/WindowConventions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>

namespace vardof::platform {

namespace {

QMessageBox::Icon iconFor(MessageKind kind)
{
    switch (kind) {
    case Information: return QMessageBox::Information;
    case Warning: return QMessageBox::Warning;
    case Error: return QMessageBox::Critical;
    case Confirmation: return QMessageBox::Question;
    case Plain: break;
    }
    return QMessageBox::NoIcon;
}

struct ItalianButton
{
    QMessageBox::StandardButton standard;
    const char16_t *text;
};

QList<ItalianButton> italianButtons(Buttons buttons)
{
    const ItalianButton ok{QMessageBox::Ok, u"OK"};
    const ItalianButton cancel{QMessageBox::Cancel, u"Annulla"};
    const ItalianButton yes{QMessageBox::Yes, u"Sì"};
    const ItalianButton no{QMessageBox::No, u"No"};
    switch (buttons) {
    case Buttons::Ok: return {ok};
    case Buttons::YesNo:
    case Buttons::YesNoDefaultNo: return {yes, no};
    case Buttons::OkCancel: return {ok, cancel};
    case Buttons::YesNoCancel: return {yes, no, cancel};
    }
    return {ok};
}

QWidget *defaultParent()
{
    return QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
}

// A plain box (and an input box) has no caption of its own: it takes that
// of the window it stands over ("Query - Ditta: DEMO"), or "Messaggio"
// when there is none; the library's own name says nothing to a user.
QString titoloDelRiquadro(MessageKind kind, const QString &caption, const QWidget *parent)
{
    if (!caption.isEmpty() && caption != applicationTitle())
        return caption;
    if (kind != Plain)
        return defaultCaption(kind);
    if (parent && !parent->window()->windowTitle().isEmpty())
        return parent->window()->windowTitle();
    return QStringLiteral("Messaggio");
}

} // namespace

std::unique_ptr<QMessageBox> buildMessageBox(MessageKind kind, const QString &caption, const QString &text,
                                             Buttons buttons, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(iconFor(kind), titoloDelRiquadro(kind, caption, parent), text,
                                             QMessageBox::NoButton, parent);
    const QList<ItalianButton> list = italianButtons(buttons);
    for (const ItalianButton &b : list)
        box->addButton(b.standard)->setText(QString::fromUtf16(b.text));
    box->setDefaultButton(buttons == Buttons::YesNoDefaultNo ? QMessageBox::No : list.front().standard);
    // QMessageBox sizes itself to its text: a spacer across its grid keeps
    // it as wide as its caption.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(captionWidth(box->windowTitle()), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    if (buttons == Buttons::Ok)
        box->setEscapeButton(QMessageBox::Ok);
    else if (buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo)
        box->setEscapeButton(QMessageBox::No);
    else
        box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

Answer answerFor(const QMessageBox &box, QAbstractButton *clicked)
{
    switch (box.standardButton(clicked)) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

Answer WidgetMessages::show(MessageKind kind, const QString &caption, const QString &text, Buttons buttons)
{
    // Once the process was told to end (Ctrl+C, SIGTERM) and its windows
    // are being closed, nobody is there to answer: a box would hold the
    // process until a second signal killed it. A question takes the answer
    // that stores nothing unmeant and lets the windows close (No, else
    // Cancel); a message is not shown.
    if (closingForSignal()) {
        if (buttonsAllow(buttons, Answer::No))
            return Answer::No;
        return buttonsAllow(buttons, Answer::Cancel) ? Answer::Cancel : Answer::Ok;
    }
    const auto box = buildMessageBox(kind, caption, text, buttons, defaultParent());
    box->exec();
    // Closing the window counts as the escape button.
    QAbstractButton *clicked = box->clickedButton() ? box->clickedButton() : box->escapeButton();
    return answerFor(*box, clicked);
}

std::optional<QString> WidgetMessages::input(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    QInputDialog dialog(defaultParent());
    dialog.setWindowTitle(titoloDelRiquadro(Plain, caption, dialog.parentWidget()));
    dialog.setLabelText(prompt);
    dialog.setTextValue(defaultValue);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annulla"));
    // The dialog's layout sets its own minimum size: the text box carries
    // the width the caption needs.
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMinimumWidth(captionWidth(dialog.windowTitle())
                              - 2 * dialog.style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace vardof::platform
