/*
 * A modal editor for one text field. The constructor fills an unwrapped plain-text box with the
 * text it is given; Ok accepts and Cancel rejects. testo returns the edited text with every line
 * ending turned into CRLF.
 */
#include "tabletools/ui/TEditMemoForm.h"

#include "tabletools/ui/Bottone.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::tabletools {

TEditMemoForm::TEditMemoForm(const QString &campo, const QString &testo, const QString &ditta, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TEditMemoForm"));
    setWindowTitle(QStringLiteral("Editazione libera del campo Memo ") + campo + QStringLiteral(" Ditta: ") + ditta);
    resize(720, 520);
    Memo = new QPlainTextEdit(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    // With NoWrap, each line appears as a single row, just as it is stored.
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo->setPlainText(testo);
    ButtonOk = bottone(this, "ButtonOk", QStringLiteral("Ok"));
    ButtonCancel = bottone(this, "ButtonCancel", QStringLiteral("Cancel"));
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(ButtonOk);
    b->addWidget(ButtonCancel);
    auto *l = new QVBoxLayout(this);
    l->addWidget(Memo, 1);
    l->addLayout(b);
    connect(ButtonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TEditMemoForm::testo() const
{
    // The text goes back with the line ends a Windows program expects.
    QString t = Memo->toPlainText();
    // Turning CRLF into LF first stops the next step from doubling the carriage return: "a\r\nb"
    // becomes "a\nb" and then "a\r\nb", not "a\r\r\nb".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

} // namespace vardof::tabletools
