/*
 * Dialog in front of sostituisciApici. It shows a fixed note, a progress bar and a memo, and on
 * Elabora, after confirmation, runs the replacement over the editor's rows with the statement list
 * given at construction. While the call runs, progress and one line per change reach the widgets
 * through the WindowRunFeedback callbacks. Errors end in a message and leave the bar and memo
 * where they got to. The editor pointer is held, not owned, and may be null.
 */
#include "tabletools/ui/TSostApForm.h"

#include "db/Error.h"
#include "platform/Messages.h"
#include "platform/widgets/WindowRunFeedback.h"
#include "tabletools/Azioni.h"
#include "tabletools/StoSql.h"
#include "tabletools/ui/Bottone.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::tabletools {

TSostApForm::TSostApForm(TabellaEditor *tabella, const QStringList &statement, QWidget *parent)
    : QDialog(parent)
    , m_tabella(tabella)
    , m_statement(statement)
{
    setObjectName(QStringLiteral("TSostApForm"));
    setWindowTitle(QStringLiteral("Sostituzione Apici"));
    resize(640, 420);
    auto *nota = new QPlainTextEdit(this);
    nota->setReadOnly(true);
    nota->setPlainText(
        QStringLiteral("La procedura sostituisce in tutti i record della tabella selezionata ed in tutti i \n"
                       "campi, gli apici (codice ascii 39) con il carattere Accento Acuto (codice ascii \n"
                       "0180) in modo da rendere la tabella compatibile con le query SQL."));
    nota->setMaximumHeight(70);
    BarraProgresso = new QProgressBar(this);
    // The bar runs 0 to 100, and the callback below sets each progress value as it comes.
    BarraProgresso->setRange(0, 100);
    BarraProgresso->setValue(0);
    MemoModifiche = new QPlainTextEdit(this);
    MemoModifiche->setReadOnly(true);
    ButtonElabora = bottone(this, "ButtonElabora", QStringLiteral("&Elabora"));
    ButtonChiudi = bottone(this, "ButtonChiudi", QStringLiteral("&Chiudi"));
    auto *b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(ButtonElabora);
    b->addWidget(ButtonChiudi);
    auto *l = new QVBoxLayout(this);
    l->addWidget(nota);
    l->addWidget(BarraProgresso);
    l->addWidget(MemoModifiche, 1);
    l->addLayout(b);
    connect(ButtonElabora, &QPushButton::clicked, this, &TSostApForm::ButtonElaboraClick);
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::accept);
}

void TSostApForm::ButtonElaboraClick()
{
    // The question comes before the null check, so with no table the user confirms first and only
    // then learns there is none.
    if (!platform::confirmOkCancel(QStringLiteral("Confermare la sostituzione apici?")))
        return;
    if (!m_tabella) {
        platform::error(QStringLiteral("Nessuna tabella aperta"));
        return;
    }
    platform::WindowRunFeedback fb;
    // Both lambdas capture this; fb lives only for this call, so they never outlive the dialog.
    fb.onLine = [this](const QString &t) { MemoModifiche->appendPlainText(t); };
    fb.onProgress = [this](int p) { BarraProgresso->setValue(p); };
    qint64 cambiate = 0;
    try {
        // db::Error is handled first and shows its own message; any other standard exception shows
        // what(). Either way no summary is shown.
        cambiate = sostituisciApici(*m_tabella, m_statement, fb);
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    } catch (const std::exception &e) {
        platform::error(QString::fromUtf8(e.what()));
        return;
    }
    // How many rows changed is told, as after every change of many rows.
    platform::information(QStringLiteral("Elaborazione completata.") + QLatin1Char('\r') + righeInteressate(cambiate));
}

} // namespace vardof::tabletools
