/*
 * Builds the modal table picker, a list filled from the catalogue's user tables with Apri and
 * Annulla under it, and the default picking function that runs it. Risposta starts at 2, and only
 * Apri, or a double click that goes through it, sets 1; closing the window any other way leaves 2.
 * tabellaScelta reads the current row afterwards, so callers check Risposta first.
 */
#include "entry/ui/TListTabForm.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "platform/Messages.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QPushButton>

namespace vardof::entry {

TListTabForm::SceltaTabella::Funzione TListTabForm::SceltaTabella::predefinita()
{
    // An empty list has no current row, so even after Apri the answer is nullopt: a 1 and a
    // non-empty name are both needed.
    return [](db::Attachment &att, db::Transaction &tra, QWidget *parent) -> std::optional<QString> {
        TListTabForm picker(att, tra, parent);
        picker.exec();
        if (picker.Risposta != 1 || picker.tabellaScelta().isEmpty())
            return std::nullopt;
        return picker.tabellaScelta();
    };
}

TListTabForm::TListTabForm(db::Attachment &database, db::Transaction &transaction, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Elenco tabelle"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    layout->addWidget(ListBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    ButtonApri = new QPushButton(QStringLiteral("Apri"), this);
    ButtonApri->setDefault(true);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    buttons->addWidget(ButtonApri);
    buttons->addWidget(ButtonAnnulla);
    layout->addLayout(buttons);
    resize(320, 420);

    // A catalogue failure is reported and the dialog still opens, over an empty list.
    try {
        ListBox1->addItems(db::catalog::userTables(database, transaction));
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile leggere l'elenco delle tabelle"), e.message());
    }
    // Row 0 is selected so that Apri answers with the first table without a click.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);

    connect(ButtonApri, &QPushButton::clicked, this, &TListTabForm::ButtonApriClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &TListTabForm::ButtonAnnullaClick);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TListTabForm::ListBox1DblClick);
}

QString TListTabForm::tabellaScelta() const
{
    const QListWidgetItem *item = ListBox1->currentItem();
    return item ? item->text() : QString();
}

void TListTabForm::ButtonApriClick()
{
    Risposta = 1;
    accept();
}

void TListTabForm::ButtonAnnullaClick()
{
    Risposta = 2;
    reject();
}

// The clicked item is made current before answering, so tabellaScelta returns it.
void TListTabForm::ListBox1DblClick(QListWidgetItem *item)
{
    ListBox1->setCurrentItem(item);
    ButtonApriClick();
}

} // namespace vardof::entry
