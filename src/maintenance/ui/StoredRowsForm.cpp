/*
 * Base dialog for windows that keep jobs in a table. A grid lists the rows that ElencoLavori reads
 * through the context's transaction, and the subclass's fields show the current row. The
 * constructor makes the grid and the buttons; the subclass calls build once its fields exist.
 * SettaggioInterfaccia switches between browsing and editing. Saving and deleting go through
 * ElencoLavori and then commit, while cancelling rolls back and restarts the transaction; each
 * ends in reopen, which reloads the list and refreshes the grid and fields. While m_inElaborazione
 * is set, the command handlers return at once.
 */
#include "maintenance/ui/StoredRowsForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "maintenance/ArchivioLavori.h"
#include "platform/Messages.h"

#include <QHBoxLayout>
#include <QHeaderView>

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vardof::maintenance {

StoredRowsForm::StoredRowsForm(context::TTabForm *context, const QString &table, const QString &selectSql,
                               QWidget *parent)
    : QDialog(parent)
    , m_context(context)
    , m_table(table)
    , m_rows(std::make_unique<ElencoLavori>(context->transaction(), table, selectSql))
{
    // The grid is read-only with a single whole-row selection, so at most one row is selected and
    // it maps directly onto ElencoLavori's current index.
    Grid = new QTableWidget(this);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    ButtonNuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    ButtonEdit = new QPushButton(QStringLiteral("Edit"), this);
    ButtonMemorizza = new QPushButton(QStringLiteral("Memorizza"), this);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    ButtonElimina = new QPushButton(QStringLiteral("Elimina"), this);
    ButtonElabora = new QPushButton(QStringLiteral("Elabora"), this);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    ButtonAggiorna = new QPushButton(QStringLiteral("Aggiorna ±"), this);
    // With autoDefault off, pressing Enter in a field does not press one of the dialog's buttons.
    for (QPushButton *b : {ButtonNuovo, ButtonEdit, ButtonMemorizza, ButtonAnnulla, ButtonElimina, ButtonElabora,
                           ButtonChiudi, ButtonAggiorna})
        b->setAutoDefault(false);

    connect(ButtonNuovo, &QPushButton::clicked, this, &StoredRowsForm::ButtonNuovoClick);
    connect(ButtonEdit, &QPushButton::clicked, this, &StoredRowsForm::ButtonEditClick);
    connect(ButtonMemorizza, &QPushButton::clicked, this, &StoredRowsForm::ButtonMemorizzaClick);
    connect(ButtonAnnulla, &QPushButton::clicked, this, &StoredRowsForm::ButtonAnnullaClick);
    connect(ButtonElimina, &QPushButton::clicked, this, &StoredRowsForm::ButtonEliminaClick);
    connect(ButtonAggiorna, &QPushButton::clicked, this, &StoredRowsForm::ButtonAggiornaClick);
    // Chiudi goes through close(), so a subclass's closeEvent can still refuse it.
    connect(ButtonChiudi, &QPushButton::clicked, this, &QDialog::close);
    connect(Grid, &QTableWidget::itemSelectionChanged, this, &StoredRowsForm::gridRowChanged);
}

void StoredRowsForm::build(QWidget *fields, const QList<QPushButton *> &extraButtons)
{
    m_fields = fields;
    m_extraButtons = extraButtons;
    // The grid takes all spare height. The button row holds the standard buttons first, then the
    // extra ones, and pushes Elabora and Chiudi to the right end.
    m_layout = new QVBoxLayout(this);
    m_layout->addWidget(Grid, 1);
    m_layout->addWidget(fields);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {ButtonNuovo, ButtonEdit, ButtonMemorizza, ButtonAnnulla, ButtonElimina, ButtonAggiorna})
        buttons->addWidget(b);
    for (QPushButton *b : extraButtons)
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ButtonElabora);
    buttons->addWidget(ButtonChiudi);
    m_layout->addLayout(buttons);
}

std::vector<QWidget *> StoredRowsForm::controlliElaborazione() const
{
    // m_fields is the whole field container, so disabling it disables every field at once; it is
    // null until build has run.
    std::vector<QWidget *> out{Grid,          m_fields,      ButtonNuovo,   ButtonEdit,   ButtonMemorizza,
                               ButtonAnnulla, ButtonElimina, ButtonElabora, ButtonChiudi, ButtonAggiorna};
    for (QPushButton *b : m_extraButtons)
        out.push_back(b);
    return out;
}

void StoredRowsForm::fillGrid()
{
    // Signals are blocked so that clearing and reselecting do not reach gridRowChanged and move
    // the current row.
    const QSignalBlocker block(Grid);
    ElencoLavori &r = *m_rows;
    Grid->clear();
    Grid->setColumnCount(int(r.campi().size()));
    Grid->setHorizontalHeaderLabels(r.campi());
    Grid->setRowCount(r.numeroRighe());
    for (int i = 0; i < r.numeroRighe(); ++i)
        for (int c = 0; c < r.campi().size(); ++c) {
            QString t = r.testo(i, r.campi()[c]);
            // Each cell shows one line of at most 200 characters.
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            Grid->setItem(i, c, new QTableWidgetItem(t.left(200)));
        }
    // Every title whole (NOMETABELLAFDB1 was cut at the default width);
    // long texts such as scripts and notes stop at a readable width.
    Grid->resizeColumnsToContents();
    const QFontMetrics titles(Grid->horizontalHeader()->font());
    for (int c = 0; c < Grid->columnCount(); ++c) {
        // Each width is the larger of the title's width plus 24 and the content's width capped at
        // 300. Example: a title 100 wide over content 500 wide gives max(124, 300) = 300; the same
        // title over content 80 wide gives max(124, 80) = 124.
        const int title = titles.horizontalAdvance(r.campi()[c]) + 24;
        Grid->setColumnWidth(c, std::max(title, std::min(Grid->columnWidth(c), 300)));
    }
    if (r.corrente() >= 0)
        Grid->selectRow(r.corrente());
}

void StoredRowsForm::reopen(int codice, int fallback)
{
    // A failed read is reported, and the grid and fields are still refilled from whatever the list
    // holds.
    try {
        m_rows->ricarica(codice, fallback);
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore durante la lettura dell'elenco:") + QLatin1Char('\n') + e.message());
    }
    fillGrid();
    showCurrent();
}

void StoredRowsForm::showCurrent()
{
    showRow(m_rows->corrente());
}

void StoredRowsForm::gridRowChanged()
{
    // While editing, a selection change must not replace the values being edited.
    if (m_editing)
        return;
    const auto selected = Grid->selectionModel()->selectedRows();
    // No selection makes the current row -1, which showRow turns into empty fields.
    m_rows->setCorrente(selected.isEmpty() ? -1 : selected.first().row());
    showCurrent();
}

void StoredRowsForm::SettaggioInterfaccia(bool editing)
{
    m_editing = editing;
    ButtonAggiorna->setProperty("tag", editing ? 1 : 0);
    enableFields(editing);
    // Memorizza, Annulla and Aggiorna are not in this list, so they stay usable in both modes, and
    // the grid is locked while editing.
    for (QWidget *w :
         std::initializer_list<QWidget *>{ButtonChiudi, ButtonEdit, ButtonElimina, ButtonNuovo, ButtonElabora, Grid})
        w->setEnabled(!editing);
}

void StoredRowsForm::ButtonNuovoClick()
{
    if (m_inElaborazione)
        return;
    // If the next code cannot be read, 1 is used.
    int codice = 1;
    try {
        codice = ArchivioLavori(m_context->transaction()).prossimoCodice(m_table);
    } catch (const db::Error &) {
        codice = 1;
    }
    m_inserting = true;
    // -1 marks an insert, so that Memorizzazione passes -1 to memorizza instead of an existing
    // code.
    m_editedCodice = -1;
    newRow(codice);
    SettaggioInterfaccia(true);
    afterEditEntered();
}

void StoredRowsForm::ButtonEditClick()
{
    if (m_inElaborazione)
        return;
    // Without a current row there is nothing to edit.
    if (m_rows->corrente() < 0)
        return;
    m_inserting = false;
    m_editedCodice = m_rows->codiceCorrente();
    SettaggioInterfaccia(true);
    afterEditEntered();
}

void StoredRowsForm::ButtonMemorizzaClick()
{
    if (m_inElaborazione)
        return;
    if (!m_editing) {
        platform::information(QStringLiteral("Non ci sono modifiche da salvare"));
        return;
    }
    Memorizzazione();
}

void StoredRowsForm::Memorizzazione()
{
    if (!canSave())
        return;
    // The code is read from the fields before the save, so that reopen can select the saved row
    // again by its code.
    const int codice = codiceCorrente();
    try {
        // A subclass whose commitRetaining returns true commits while keeping the transaction
        // open; by default the transaction is ended with commit.
        m_rows->memorizza(rowValues(), m_inserting ? -1 : m_editedCodice);
        if (commitRetaining())
            m_context->transaction().commitRetaining();
        else
            m_context->transaction().commit();
    } catch (const db::Error &e) {
        // Still editing: the user can correct the value the server refused.
        platform::error(QStringLiteral("Errore interno durante il salvataggio delle modifiche:") + QLatin1Char('\n')
                        + e.message());
        return;
    }
    m_inserting = false;
    SettaggioInterfaccia(false);
    reopen(codice, m_rows->corrente());
}

void StoredRowsForm::ButtonAnnullaClick()
{
    if (m_inElaborazione)
        return;
    if (!m_editing) {
        platform::information(QStringLiteral("Non ci sono modifiche da annullare"));
        return;
    }
    if (platform::confirm(QStringLiteral("Sicuro di voler annullare le modifiche?")))
        Annullamento();
}

void StoredRowsForm::Annullamento()
{
    // The code is taken before the rollback, so the same row can be selected again after the
    // reload.
    const int codice = m_rows->codiceCorrente();
    try {
        db::Transaction &t = m_context->transaction();
        if (t.isActive())
            t.rollback();
        // A new transaction is started whether or not one was active, so the list can be read
        // again. Failures are reported, but edit mode is left either way.
        t.start();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore durante l'annullamento delle modifiche:") + QLatin1Char('\n')
                        + e.message());
    }
    m_inserting = false;
    SettaggioInterfaccia(false);
    reopen(codice, m_rows->corrente());
}

void StoredRowsForm::ButtonAggiornaClick()
{
    if (m_inElaborazione)
        return;
    // Refreshing is a cancel without a confirmation: any uncommitted change is rolled back before
    // the list is read again.
    Annullamento();
}

void StoredRowsForm::ButtonEliminaClick()
{
    if (m_inElaborazione)
        return;
    if (m_rows->numeroRighe() == 0 || m_rows->corrente() < 0) {
        platform::information(QStringLiteral("Non ci sono record da cancellare!"));
        return;
    }
    if (!platform::confirm(QStringLiteral("Sicuro di voler cancellare il record selezionato?")))
        return;
    // The row before the deleted one is the fallback: deleting index 3 selects 2, and deleting
    // index 0 keeps 0.
    const int previous = m_rows->corrente() > 0 ? m_rows->corrente() - 1 : 0;
    try {
        m_rows->elimina(m_rows->codiceCorrente());
        if (commitRetaining())
            m_context->transaction().commitRetaining();
        else
            m_context->transaction().commit();
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore interno durante l'eliminazione:") + QLatin1Char('\n') + e.message());
        return;
    }
    // No code is passed, only the fallback index.
    reopen(-1, previous);
}

} // namespace vardof::maintenance
