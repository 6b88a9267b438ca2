/*
 * Lists the user tables of the work database in sorted order and reports the choice, after accept,
 * through tabellaScelta and fileImport. "Apri", or a double click, takes the current item with no
 * file. "Import con crea tabella TMP" asks for a file, has preparaTabellaLavoro make the work
 * table from it, selects that table and accepts with both the table and the file set.
 */
#include "tabletools/ui/TEdTabIBListTabForm.h"

#include "context/TTabForm.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/Services.h"
#include "tabletools/ImportTabella.h"
#include "tabletools/ui/Bottone.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vardof::tabletools {

TEdTabIBListTabForm::TEdTabIBListTabForm(context::TTabForm *context, QWidget *parent)
    : QDialog(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("TEdTabIBListTabForm"));
    setWindowTitle(QStringLiteral("Selezione tabella"));
    resize(420, 520);
    LabelTabella = new QLabel(this);
    LabelTabella->setObjectName(QStringLiteral("LabelTabella"));
    ListTabelle = new QListWidget(this);
    ListTabelle->setObjectName(QStringLiteral("ListTabelle"));
    ButtonApri = bottone(this, "ButtonApri", QStringLiteral("Apri"));
    ButtonAnnulla = bottone(this, "ButtonAnnulla", QStringLiteral("Annulla"));
    ButtonImportTmp = bottone(this, "ButtonImportTmp", QStringLiteral("Import con crea tabella TMP"));
    ButtonAiuto = bottone(this, "ButtonAiuto", QStringLiteral("?"));
    auto *b = new QHBoxLayout;
    b->addWidget(ButtonApri);
    b->addWidget(ButtonAnnulla);
    auto *b2 = new QHBoxLayout;
    b2->addWidget(ButtonImportTmp, 1);
    b2->addWidget(ButtonAiuto);
    auto *l = new QVBoxLayout(this);
    l->addWidget(LabelTabella);
    l->addWidget(ListTabelle, 1);
    l->addLayout(b);
    l->addLayout(b2);
    try {
        // If the list cannot be read, the window still opens with an empty list, and "Apri" then
        // warns that no table is selected.
        ListTabelle->addItems(db::catalog::userTables(context->transaction()));
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Impossibile leggere l'elenco delle tabelle"), e.message());
    }
    ListTabelle->sortItems();
    // The label is connected before setCurrentRow(0), so it shows the first table as soon as the
    // window opens.
    connect(ListTabelle, &QListWidget::currentTextChanged, LabelTabella, &QLabel::setText);
    if (ListTabelle->count())
        ListTabelle->setCurrentRow(0);
    connect(ButtonApri, &QPushButton::clicked, this, &TEdTabIBListTabForm::ButtonApriClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListTabelle, &QListWidget::itemDoubleClicked, this, &TEdTabIBListTabForm::ButtonApriClick);
    connect(ButtonImportTmp, &QPushButton::clicked, this, &TEdTabIBListTabForm::ButtonImportTmpClick);
    connect(ButtonAiuto, &QPushButton::clicked, this, &TEdTabIBListTabForm::ButtonAiutoClick);
}

void TEdTabIBListTabForm::ButtonApriClick()
{
    if (!ListTabelle->currentItem()) {
        platform::warning(QStringLiteral("Nessuna tabella selezionata"));
        return;
    }
    m_scelta = ListTabelle->currentItem()->text();
    // A plain opening clears m_file, so fileImport returns an empty string and the caller does not
    // open an import.
    m_file.clear();
    accept();
}

void TEdTabIBListTabForm::ButtonImportTmpClick()
{
    const std::optional<QString> file = platform::fileDialogs().openFile(
        QStringLiteral("Selezione file"), QString(),
        QStringLiteral(
            "File di testo (*.txt;*.csv)|*.txt;*.csv|Fogli di calcolo (*.xlsx;*.ods;*.xls)|*.xlsx;*.ods;*.xls|"
            "Tutti i file (*.*)|*.*"));
    if (!file)
        return;
    // The names already in the list are passed to preparaTabellaLavoro along with the chosen file.
    QStringList esistenti;
    for (int i = 0; i < ListTabelle->count(); ++i)
        esistenti << ListTabelle->item(i)->text();
    QString tabella;
    try {
        tabella = preparaTabellaLavoro(m_context->transaction(), *file, esistenti);
    } catch (const ErroreTracciato &e) {
        // ErroreTracciato's errore() decides between an error box and a warning. In both cases the
        // window stays open.
        if (e.errore())
            platform::error(e.messaggio());
        else
            platform::warning(e.messaggio());
        return;
    } catch (const db::Error &e) {
        platform::error(e.message());
        return;
    }
    // A newly made table is added and the list sorted again; a name that is already listed is not
    // added twice.
    if (!esistenti.contains(tabella)) {
        ListTabelle->addItem(tabella);
        ListTabelle->sortItems();
    }
    // The table is looked up by exact name after sorting, because sorting may have moved its row.
    const QList<QListWidgetItem *> trovati = ListTabelle->findItems(tabella, Qt::MatchExactly);
    if (!trovati.isEmpty())
        ListTabelle->setCurrentItem(trovati.first());
    m_scelta = tabella;
    m_file = *file;
    accept();
}

void TEdTabIBListTabForm::ButtonAiutoClick()
{
    platform::information(testoAiutoTabellaLavoro());
}

} // namespace vardof::tabletools
