/*
 * The wizard window that turns the columns of a table of the work database into a conversion
 * definition. The constructor builds the controls, reads the origin file's field names into
 * TabOrigine and lists the tables. Choosing a table fills TabTracciato (the layout rows) and
 * TabTabella. Each edit of the layout, whether made in a LayoutDelegate editor or by toggling a
 * check box, ends in storeCell, which applies the column's rules and redraws the row with
 * showLayoutRow. m_showing tells layoutItemChanged to ignore the itemChanged signals that
 * redrawing raises. On OK the layout is checked and composed into m_risultato.
 */
#include "convert/ui/TWConvFileForm.h"

#include "context/TTabForm.h"
#include "db/Error.h"
#include "platform/Messages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace vardof::convert {

namespace {

// The order must match the string "ADN" used by setEditorData and setModelData: combo index 0 is
// A, 1 is D, 2 is N.
const QStringList kTipi{QStringLiteral("A - Alfanumerico"), QStringLiteral("D - Data"), QStringLiteral("N - Numerico")};
const QColor kGrey(0xD0, 0xD0, 0xD0);
const QColor kYellow(0xFF, 0xFF, 0x80);

// These columns are drawn as check boxes rather than text, both in showLayoutRow and when
// layoutItemChanged picks up a toggle.
bool isFlagColumn(int column)
{
    return column == TWConvFileForm::ColNoBlankIni || column == TWConvFileForm::ColPrimaParolaIntera
           || column == TWConvFileForm::ColUltimaParolaIntera;
}

// The cell editors of the layout: each edits one value and hands it to the
// window, which applies the column's rules and redraws the row.
class LayoutDelegate : public QStyledItemDelegate
{
public:
    explicit LayoutDelegate(TWConvFileForm *form) : QStyledItemDelegate(form), m_form(form) { }

    // Returns nullptr for the columns without an editor (N, Destinazione, Dimensione and the flag
    // columns), whose values are shown or toggled in the grid itself. An editor opens only where
    // showLayoutRow set ItemIsEditable, that is where cellApplies holds.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const LayoutRow &row = m_form->TabTracciato.at(size_t(index.row()));
        switch (index.column()) {
        case TWConvFileForm::ColTipo: {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("ListTipo"));
            combo->addItems(kTipi);
            return combo;
        }
        case TWConvFileForm::ColOrigine: {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("ComboOrigine"));
            // Entries follow TabOrigine's order, so the combo's current index is exactly the index
            // that storeCell expects.
            for (const SourceField &source : m_form->TabOrigine)
                combo->addItem(source.Origine);
            return combo;
        }
        case TWConvFileForm::ColIntervalloInizio:
        case TWConvFileForm::ColIntervalloFine: {
            auto *spin = new QSpinBox(parent);
            // The spin box allows 0 because storeCell takes 0 as "clear the range", so the user
            // can remove a start or a length with the same editor.
            spin->setRange(0, index.column() == TWConvFileForm::ColIntervalloInizio ? row.startMaximum()
                                                                                    : row.lengthMaximum());
            return spin;
        }
        case TWConvFileForm::ColCostante: return new QLineEdit(parent);
        default: return nullptr;
        }
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const LayoutRow &row = m_form->TabTracciato.at(size_t(index.row()));
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            if (index.column() == TWConvFileForm::ColTipo) {
                // A Tipo that is not one of A, D, N gives -1 from indexOf, which std::max turns
                // into the first entry.
                combo->setCurrentIndex(std::max(0, int(QStringLiteral("ADN").indexOf(row.Tipo))));
            } else {
                // An Origine that matches no entry of TabOrigine leaves the first entry selected.
                int current = 0;
                for (size_t i = 0; i < m_form->TabOrigine.size(); ++i) {
                    if (m_form->TabOrigine[i].Origine == row.Origine) {
                        current = int(i);
                        break;
                    }
                }
                combo->setCurrentIndex(current);
            }
        } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
            // An unset start or length is shown as 0, the value that clears it again on commit.
            spin->setValue(index.column() == TWConvFileForm::ColIntervalloInizio ? row.IntervalloInizio.value_or(0)
                                                                                 : row.IntervalloFine.value_or(0));
        } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            edit->setText(row.Costante);
        }
    }

    // The model argument is ignored: the value goes to storeCell, which writes TabTracciato and
    // replaces the row's items instead of setting model data.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        QVariant value;
        if (auto *combo = qobject_cast<QComboBox *>(editor))
            value = index.column() == TWConvFileForm::ColTipo
                        ? QVariant(QString(QStringLiteral("ADN").at(combo->currentIndex())))
                        : QVariant(combo->currentIndex());
        else if (auto *spin = qobject_cast<QSpinBox *>(editor))
            value = spin->value();
        else if (auto *edit = qobject_cast<QLineEdit *>(editor))
            value = edit->text();
        // A type travels as its letter and an origin as its index into TabOrigine, which is what
        // storeCell's cases read.
        m_form->storeCell(index.row(), index.column(), value);
    }

private:
    TWConvFileForm *m_form;
};

// No ItemIsEditable flag, so these cells stay read-only even where the grid's edit triggers would
// open an editor.
QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// The steps run in this order because sizeLayoutColumns reads TabOrigine and GridTracciato, and
// showSources needs GridOrigine. loadTableNames comes last and is the only place that sets
// m_ready.
TWConvFileForm::TWConvFileForm(QWidget *owner, bool intestazioni, const QString &fileOrigine,
                               context::TTabForm *context)
    : QDialog(owner)
    , m_context(context)
{
    setWindowTitle(QStringLiteral("Wizard composizione file .conf per la conversione"));
    // Created in the order the user tabs through them.
    createTableChoice();
    createLayoutGrid();
    createFieldGrids();
    createButtons();
    arrangeControls();
    connectControls();

    TabOrigine = sourceFields(sourceFieldNames(fileOrigine, intestazioni));
    sizeLayoutColumns();
    showSources();
    loadTableNames();
}

void TWConvFileForm::createTableChoice()
{
    ButtonTabella = new QPushButton(QStringLiteral("Tabella"), this);
    ComboTabella = new QComboBox(this);
    ComboTabella->setEditable(false);
    ComboTabella->setMinimumContentsLength(31);
}

void TWConvFileForm::createLayoutGrid()
{
    LabelTracciato = new QLabel(QStringLiteral("Tracciato:"), this);
    // The grid has NumeroColonne columns, and the header labels below must follow the enum's
    // order.
    GridTracciato = new QTableWidget(0, NumeroColonne, this);
    GridTracciato->setHorizontalHeaderLabels(
        {QStringLiteral("N"), QStringLiteral("Destinazione"), QStringLiteral("Tipo"), QStringLiteral("Origine"),
         QStringLiteral("NoBlankIni"), QStringLiteral("IntervalloInizio"), QStringLiteral("IntervalloFine"),
         QStringLiteral("PrimaParolaIntera"), QStringLiteral("UltimaParolaIntera"), QStringLiteral("Costante"),
         QStringLiteral("Dimensione")});
    // Dimensione stays hidden but is still filled by showLayoutRow.
    GridTracciato->setColumnHidden(ColDimensione, true);
    GridTracciato->verticalHeader()->hide();
    GridTracciato->setItemDelegate(new LayoutDelegate(this));
    // AnyKeyPressed lets typing open a cell's editor. The Enter key is handled separately by
    // eventFilter.
    GridTracciato->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void TWConvFileForm::createFieldGrids()
{
    LabelOrigine = new QLabel(QStringLiteral("Campi file:"), this);
    GridOrigine = new QTableWidget(0, 3, this);
    GridOrigine->setHorizontalHeaderLabels({QStringLiteral("N"), QStringLiteral("Origine"), QStringLiteral("Usato")});
    GridOrigine->verticalHeader()->hide();
    GridOrigine->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LabelTabella = new QLabel(QStringLiteral("Campi tabella:"), this);
    GridTabella = new QTableWidget(0, 2, this);
    GridTabella->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Tipo")});
    GridTabella->verticalHeader()->hide();
    GridTabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TWConvFileForm::createButtons()
{
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
}

void TWConvFileForm::arrangeControls()
{
    auto *top = new QHBoxLayout;
    top->addWidget(ButtonTabella);
    top->addWidget(ComboTabella);
    top->addStretch();
    auto *bottom = new QGridLayout;
    bottom->addWidget(LabelOrigine, 0, 0);
    bottom->addWidget(LabelTabella, 0, 1);
    bottom->addWidget(GridOrigine, 1, 0);
    bottom->addWidget(GridTabella, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(LabelTracciato);
    main->addWidget(GridTracciato, 3);
    main->addLayout(bottom, 2);
    main->addLayout(buttons);
    resize(900, 640);
}

void TWConvFileForm::connectControls()
{
    // The filter sees key presses before the grid does; see eventFilter.
    GridTracciato->installEventFilter(this);

    connect(ButtonTabella, &QPushButton::clicked, this, [this] { ComboTabella->setFocus(); });
    // activated is emitted only on a user's choice, so setCurrentIndex(-1) in loadTableNames does
    // not load an empty layout.
    connect(ComboTabella, &QComboBox::activated, this, &TWConvFileForm::ComboTabellaSelect);
    // itemChanged also fires when items are set by code; layoutItemChanged relies on m_showing to
    // skip those.
    connect(GridTracciato, &QTableWidget::itemChanged, this, &TWConvFileForm::layoutItemChanged);
    connect(ButtonOk, &QPushButton::clicked, this, &TWConvFileForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The layout's columns sized for what they show: the sources' names by the
// longest of TabOrigine, the rest by their titles at least.
void TWConvFileForm::sizeLayoutColumns()
{
    const QFontMetrics metrics(font());
    const int charWidth = metrics.averageCharWidth();
    GridTracciato->setColumnWidth(ColN, 5 * charWidth + 8);
    GridTracciato->setColumnWidth(ColTipo, 5 * charWidth + 8);
    GridTracciato->setColumnWidth(ColCostante, 15 * charWidth + 8);

    qsizetype longest = 0;
    for (const SourceField &source : TabOrigine)
        longest = std::max(longest, source.Origine.size());
    // For example, a longest name of 10 characters with an average width of 7 gives lround(13) * 7
    // + 24 = 115 pixels.
    GridTracciato->setColumnWidth(ColOrigine, int(std::lround(longest * 1.3)) * charWidth + 24);
    // No column narrower than its title ("PrimaParolaIntera" was shown cut).
    const QFontMetrics titoli(GridTracciato->horizontalHeader()->font());
    for (int c = 0; c < GridTracciato->columnCount(); ++c) {
        const QTableWidgetItem *titolo = GridTracciato->horizontalHeaderItem(c);
        if (titolo)
            GridTracciato->setColumnWidth(
                c, std::max(GridTracciato->columnWidth(c), titoli.horizontalAdvance(titolo->text()) + 16));
    }
}

// Without a context (a window shown on its own) there is no table to offer,
// and the window is not ready.
void TWConvFileForm::loadTableNames()
{
    if (!m_context)
        return;
    try {
        ComboTabella->addItems(tableNames(m_context->transaction()));
        // Leaves no table selected, so the layout stays empty until the user picks one.
        ComboTabella->setCurrentIndex(-1);
        // Reached only if tableNames did not throw. On failure the error is shown and isReady()
        // stays false.
        m_ready = true;
    } catch (const db::Error &e) {
        platform::error(QStringLiteral("Errore nella lettura delle tabelle dell'archivio\n") + e.message());
    }
}

void TWConvFileForm::ComboTabellaSelect(int index)
{
    // An index of -1 becomes an empty name, which makes CaricaTabella clear the grids.
    CaricaTabella(index >= 0 ? ComboTabella->itemText(index) : QString());
}

void TWConvFileForm::CaricaTabella(const QString &tabella)
{
    // Cleared first, so an empty name or a missing context leaves the window with empty lists.
    TabTracciato.clear();
    TabTabella.clear();
    if (!tabella.isEmpty() && m_context) {
        try {
            loadTableLayout(m_context->transaction(), tabella, &TabTracciato, &TabTabella);
        } catch (const db::Error &e) {
            // Cleared again because loadTableLayout may have filled part of the lists before it
            // threw.
            TabTracciato.clear();
            TabTabella.clear();
            platform::error(QStringLiteral("Errore nella lettura della tabella %1\n").arg(tabella) + e.message());
        }
    }
    // The use marks belonged to the previous layout's choices, so they are reset for the new one.
    for (SourceField &source : TabOrigine)
        source.Usato = false;
    showLayout();
    showTableColumns();
    showSources();
    if (!TabTracciato.empty())
        GridTracciato->setCurrentCell(0, ColTipo);
    if (!TabTabella.empty())
        GridTabella->setCurrentCell(0, 0);
    GridOrigine->setCurrentCell(0, 0);
}

// For example, a row with a constant takes no origin, IntervalloFine applies only once
// IntervalloInizio is above 0, and Costante applies only when Origine is noOrigine().
bool TWConvFileForm::cellApplies(int row, int column) const
{
    const LayoutRow &r = TabTracciato.at(size_t(row));
    switch (column) {
    case ColTipo: return true;
    case ColOrigine: return !r.hasConstant();
    case ColNoBlankIni:
    case ColIntervalloInizio:
    case ColPrimaParolaIntera:
    case ColUltimaParolaIntera: return r.isRanged();
    case ColIntervalloFine: return r.isRanged() && r.IntervalloInizio.value_or(0) > 0;
    case ColCostante: return r.Origine == noOrigine();
    default: return false;
    }
}

void TWConvFileForm::storeCell(int row, int column, const QVariant &value)
{
    // Out-of-range rows and cells that no longer apply are ignored. This covers a queued call from
    // layoutItemChanged that arrives after the table was reloaded.
    if (row < 0 || size_t(row) >= TabTracciato.size() || !cellApplies(row, column))
        return;
    LayoutRow &r = TabTracciato[size_t(row)];
    switch (column) {
    case ColTipo: {
        // Only the first letter counts. Any other letter leaves Tipo unchanged, and the redraw at
        // the end shows the old value again.
        const QString letter = value.toString().left(1);
        if (letter == QLatin1String("A") || letter == QLatin1String("D") || letter == QLatin1String("N"))
            r.Tipo = letter;
        break;
    }
    case ColOrigine: {
        const int index = value.toInt();
        if (index < 0 || size_t(index) >= TabOrigine.size())
            break;
        // The use marks follow the choice; they are only a reading aid and
        // do not keep a field from being chosen twice.
        for (SourceField &source : TabOrigine) {
            // Only the first source whose name matches the old choice is unmarked, and the
            // no-origin entry is never touched.
            if (source.Origine == r.Origine && source.Origine != noOrigine()) {
                source.Usato = false;
                break;
            }
        }
        r.Origine = TabOrigine[size_t(index)].Origine;
        // The first entry of TabOrigine is never marked as used.
        if (index > 0)
            TabOrigine[size_t(index)].Usato = true;
        showSources();
        break;
    }
    case ColIntervalloInizio: {
        // A start of 0 clears the length too, since the length applies only with a start. With a
        // start set, an existing length above lengthMaximum is checked again after the new start
        // is stored, and cut down to it.
        const int start = std::clamp(value.toInt(), 0, r.startMaximum());
        if (start == 0) {
            r.IntervalloInizio.reset();
            r.IntervalloFine.reset();
        } else {
            r.IntervalloInizio = start;
            if (r.IntervalloFine && *r.IntervalloFine > r.lengthMaximum())
                r.IntervalloFine = r.lengthMaximum();
        }
        break;
    }
    case ColIntervalloFine: {
        // For example, 500 with a lengthMaximum of 40 is stored as 40, and 0 clears the length.
        const int length = std::clamp(value.toInt(), 0, r.lengthMaximum());
        if (length == 0)
            r.IntervalloFine.reset();
        else
            r.IntervalloFine = length;
        break;
    }
    case ColNoBlankIni: r.NoBlankIni = value.toBool(); break;
    case ColPrimaParolaIntera: r.PrimaParolaIntera = value.toBool(); break;
    case ColUltimaParolaIntera: r.UltimaParolaIntera = value.toBool(); break;
    case ColCostante: r.Costante = value.toString(); break;
    default: break;
    }
    // The row is redrawn in every case, so a rejected value disappears and neighbouring cells get
    // greyed or ungreyed by cellApplies.
    showLayoutRow(row);
}

void TWConvFileForm::ButtonOkClick()
{
    if (TabTracciato.empty()) {
        platform::warning(QStringLiteral("Nessun tracciato impostato"));
        return;
    }
    // A problem found in the layout keeps the window open, and m_risultato is left unchanged.
    if (const QString problema = definitionProblem(TabTracciato); !problema.isEmpty()) {
        platform::warning(problema);
        return;
    }
    m_risultato = composeDefinition(TabTracciato, TabOrigine);
    accept();
}

void TWConvFileForm::showLayoutRow(int row)
{
    // The previous value is restored at the end, so a call made from showLayout does not end its
    // guard early. A call made from storeCell raises the guard only while the items are being set.
    const bool wasShowing = m_showing;
    m_showing = true;
    const LayoutRow &r = TabTracciato.at(size_t(row));
    auto optionalText = [](const std::optional<int> &v) { return v ? QString::number(*v) : QString(); };
    // Both arrays are indexed by ColonnaTracciato and must follow its order.
    const QString texts[NumeroColonne] = {QString::number(r.N),
                                          r.Destinazione,
                                          r.Tipo,
                                          r.Origine,
                                          QString(),
                                          optionalText(r.IntervalloInizio),
                                          optionalText(r.IntervalloFine),
                                          QString(),
                                          QString(),
                                          r.Costante,
                                          QString::number(r.Dimensione)};
    const bool flags[NumeroColonne] = {
        false, false, false, false, r.NoBlankIni, false, false, r.PrimaParolaIntera, r.UltimaParolaIntera,
        false, false};
    for (int column = 0; column < NumeroColonne; ++column) {
        // A fresh item replaces the cell's old one. This is why layoutItemChanged must not redraw
        // while it is handling the old item's signal.
        auto *item = new QTableWidgetItem;
        // N, Destinazione and Dimensione lie outside ColTipo..ColCostante and are always
        // read-only.
        const bool editable = column >= ColTipo && column <= ColCostante;
        const bool applies = !editable || cellApplies(row, column);
        // Greyed cells get no ItemIsEditable and no check box, so neither the delegate nor a click
        // can change them.
        if (!applies) {
            // Cells that do not apply to the row show nothing.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setBackground(kGrey);
        } else if (isFlagColumn(column)) {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(flags[column] ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setText(texts[column]);
            item->setFlags(editable ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                    : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (column == ColCostante && r.hasConstant())
                item->setBackground(kYellow);
        }
        GridTracciato->setItem(row, column, item);
    }
    m_showing = wasShowing;
}

void TWConvFileForm::showLayout()
{
    m_showing = true;
    GridTracciato->setRowCount(int(TabTracciato.size()));
    for (int row = 0; row < int(TabTracciato.size()); ++row)
        showLayoutRow(row);
    m_showing = false;
}

void TWConvFileForm::showSources()
{
    GridOrigine->setRowCount(int(TabOrigine.size()));
    for (int row = 0; row < int(TabOrigine.size()); ++row) {
        const SourceField &source = TabOrigine[size_t(row)];
        const QString cells[3] = {source.N, source.Origine, source.Usato ? QStringLiteral("Sì") : QStringLiteral("No")};
        for (int column = 0; column < 3; ++column) {
            QTableWidgetItem *item = readOnlyItem(cells[column]);
            if (source.Usato)
                item->setBackground(kYellow);
            GridOrigine->setItem(row, column, item);
        }
    }
}

void TWConvFileForm::showTableColumns()
{
    GridTabella->setRowCount(int(TabTabella.size()));
    for (int row = 0; row < int(TabTabella.size()); ++row) {
        GridTabella->setItem(row, 0, readOnlyItem(TabTabella[size_t(row)].Campo));
        GridTabella->setItem(row, 1, readOnlyItem(TabTabella[size_t(row)].Tipo));
    }
}

bool TWConvFileForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == GridTracciato && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad modifier is masked, so Enter on the numeric keypad counts too. Enter with
        // Shift or Ctrl goes to the grid's own handling.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // An Enter that an open cell editor passes on has already stored
            // its value: it only returns to the grid.
            bool editorOpen = false;
            // A visible direct child of the viewport is taken as an open cell editor.
            for (const QWidget *child : GridTracciato->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                editorOpen = editorOpen || !child->isHidden();
            const QModelIndex index = GridTracciato->currentIndex();
            if (!editorOpen && index.isValid() && size_t(index.row()) < TabTracciato.size()) {
                const int column = index.column();
                // Only these columns open on Enter. On any other cell Enter is swallowed without
                // effect.
                if ((column == ColTipo || column == ColIntervalloInizio || column == ColIntervalloFine)
                    && cellApplies(index.row(), column))
                    GridTracciato->edit(index);
            }
            // Left to the dialog, Enter would press its default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Check boxes are toggled by the grid itself (click or Space).
void TWConvFileForm::layoutItemChanged(QTableWidgetItem *item)
{
    // Redraws set m_showing and are ignored here. Text cells are not handled here, because their
    // values arrive through the delegate.
    if (m_showing || !item || !isFlagColumn(item->column()))
        return;
    const int row = item->row();
    const int column = item->column();
    const bool checked = item->checkState() == Qt::Checked;
    // Redrawing replaces the item: leave the signal first.
    QMetaObject::invokeMethod(
        this, [this, row, column, checked] { storeCell(row, column, checked); }, Qt::QueuedConnection);
}

} // namespace vardof::convert
