/*
 * Builds the shared dialog layout, a framed content area above a right-aligned OK / Annulla row,
 * and sizes and centres a finished dialog. ZunForm is a labelled dialog built on that frame.
 * Callers add their widgets to the frame's content layout, then call completa so that the size and
 * the first focus are fixed. OK runs an optional check before accepting.
 */
#include "entry/ui/DialogFrame.h"
#include "platform/Messages.h"

#include <QBoxLayout>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>

namespace vardof::entry::detail {

DialogFrame buildDialogFrame(QDialog *dialog)
{
    DialogFrame f;
    // Every widget and layout is parented to the dialog, which owns them; the returned struct only
    // points at them.
    auto *outer = new QVBoxLayout(dialog);
    f.frame = new QFrame(dialog);
    f.frame->setFrameShape(QFrame::StyledPanel);
    f.content = new QVBoxLayout(f.frame);
    outer->addWidget(f.frame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    f.ok = new QPushButton(QStringLiteral("OK"), dialog);
    // As the default button, OK is the one Enter presses.
    f.ok->setDefault(true);
    f.cancel = new QPushButton(QStringLiteral("Annulla"), dialog);
    buttons->addWidget(f.ok);
    buttons->addWidget(f.cancel);
    outer->addLayout(buttons);
    // A caller that gives no caption of its own leaves the library's name,
    // never an English word.
    dialog->setWindowTitle(platform::applicationTitle());
    dialog->setModal(true);
    return f;
}

void fixAndCentre(QDialog *dialog)
{
    // Sized afresh from what it now holds: a size fixed before (a shorter
    // text, another font) must not hold it back.
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (dialog->layout())
        dialog->layout()->activate();
    dialog->adjustSize();
    // Fixed at the size hint, so the user cannot resize the dialog.
    dialog->setFixedSize(dialog->sizeHint());
    // Centred on the free area of the primary screen; with no screen the dialog stays where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog->move(area.center() - dialog->rect().center());
    }
}

// m_frame is built in the initialiser list after the QDialog base, so this is already a complete
// parent widget.
ZunForm::ZunForm(const QString &label, QWidget *parent) : QDialog(parent), m_frame(buildDialogFrame(this))
{
    Label1 = new QLabel(label, m_frame.frame);
    m_frame.content->addWidget(Label1);
    ButtonOK = m_frame.ok;
    ButtonCancel = m_frame.cancel;
    connect(ButtonOK, &QPushButton::clicked, this, &ZunForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &ZunForm::ButtonCancelClick);
}

void ZunForm::completa(QWidget *first)
{
    m_first = first;
    fixAndCentre(this);
}

void ZunForm::showEvent(QShowEvent *event)
{
    // Focus goes to the first field only after the base has shown the dialog.
    QDialog::showEvent(event);
    if (m_first)
        m_first->setFocus();
}

void ZunForm::ButtonOKClick()
{
    if (m_controllo) {
        // A non-empty string from m_controllo is a refusal. It is shown as a warning, focus goes
        // back to the first field, and the dialog stays open.
        const QString rifiuto = m_controllo();
        if (!rifiuto.isEmpty()) {
            platform::warning(rifiuto);
            if (m_first)
                m_first->setFocus();
            return;
        }
    }
    // Risposta records the button: 1 for OK, 2 for Annulla.
    Risposta = 1;
    accept();
}

void ZunForm::ButtonCancelClick()
{
    Risposta = 2;
    reject();
}

} // namespace vardof::entry::detail
