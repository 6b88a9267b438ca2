/*
 * Shows the engine's clipboard text in a read-only, unwrapped memo and, on OK, puts that text on
 * the platform clipboard and closes. The engine is kept by reference, so the click copies the
 * engine's text as it is at that moment, not the text shown in the memo.
 */
#include "qbe/ui/TAppoggioQuerForm.h"

#include "platform/Clipboard.h"
#include "platform/Services.h"
#include "qbe/TIBFQuerForm.h"

#include <QBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vardof::qbe {

TAppoggioQuerForm::TAppoggioQuerForm(TIBFQuerForm &engine, QWidget *parent) : QDialog(parent), m_engine(engine)
{
    setWindowTitle(TIBFQuerForm::kCaption);
    auto *layout = new QVBoxLayout(this);
    MemoPerClipboard = new QPlainTextEdit(this);
    MemoPerClipboard->setObjectName(QStringLiteral("MemoPerClipboard"));
    MemoPerClipboard->setReadOnly(true);
    MemoPerClipboard->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoPerClipboard->setPlainText(engine.MemoPerClipboard());
    layout->addWidget(MemoPerClipboard);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    ButtonOk = new QPushButton(TIBFQuerForm::kCaptionOk, this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    bottom->addWidget(ButtonOk);
    layout->addLayout(bottom);
    connect(ButtonOk, &QPushButton::clicked, this, &TAppoggioQuerForm::ButtonOkClick);
    resize(560, 400);
}

void TAppoggioQuerForm::ButtonOkClick()
{
    // Selecting all only highlights the memo for the user; what reaches the clipboard is read from
    // the engine again, not from the selection.
    MemoPerClipboard->selectAll();
    platform::clipboard().setText(m_engine.MemoPerClipboard());
    accept();
}

} // namespace vardof::qbe
