/*
 * Edits a query condition in a memo capped at kLunghezzaCondizione characters, and returns it
 * passed through testoEditor.
 */
#include "qbe/ui/TEditCondForm.h"

#include "qbe/ui/ElementiDialogo.h"

#include <QBoxLayout>
#include <QPlainTextEdit>

namespace vardof::qbe {

using namespace dialogo;

TEditCondForm::TEditCondForm(const QString &condizione, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditCondForm"));
    setWindowTitle(QStringLiteral("EDITAZIONE CONDIZIONE QUERY"));
    auto *layout = new QVBoxLayout(this);
    Memo = new QPlainTextEdit(condizione, this);
    Memo->setObjectName(QStringLiteral("Memo"));
    // At most as long as a condition: what is typed beyond is taken back.
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = Memo->toPlainText();
        // Replacing the text fires textChanged again, but that second pass is within the limit, so
        // it stops there. Moving the cursor to the end keeps further typing at the tail.
        if (t.size() > kLunghezzaCondizione) {
            Memo->setPlainText(t.left(kLunghezzaCondizione));
            Memo->moveCursor(QTextCursor::End);
        }
    });
    layout->addWidget(Memo);
    layout->addLayout(okCancel(this, ButtonOk, ButtonCancel));
    resize(520, 260);
}

QString TEditCondForm::condizione() const
{
    return testoEditor(Memo->toPlainText());
}

} // namespace vardof::qbe
