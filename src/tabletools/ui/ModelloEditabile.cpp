/*
 * Editable table model over a grid model. m_righe maps each shown row to an id: an id of 0 or more
 * is a row of the grid, and a negative id is a row added here and kept in m_nuove. An edit of a
 * stored row is written at once through TabellaEditor by posta and kept in m_postati, which shows
 * over the grid's value. An edit of a new row stays in m_nuove until salvaRigaNuova inserts it.
 * Text that could not be read, or that the server refused, stays in m_pendenti, shown in red with
 * m_errore, and is reported to rifiutato. A reset of the grid discards all of this local state.
 */
#include "tabletools/ui/ModelloEditabile.h"

#include "core/CellFormat.h"
#include "db/Error.h"
#include "db/TypedColumn.h"
#include "grid/ModelloGriglia.h"
#include "grid/SorgenteDati.h"
#include "tabletools/TabellaEditor.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <limits>

namespace vardof::tabletools {

namespace {

const QString kInserimentoFallito = QStringLiteral("Inserimento della riga non riuscito");
const QString kCancellazioneFallita = QStringLiteral("Cancellazione della riga non riuscita");

} // namespace

ModelloEditabile::ModelloEditabile(QObject *parent) : QAbstractTableModel(parent) { }

// The whole change is one model reset. The old grid's signals are disconnected first, so they no
// longer reach this model, and the new ones are connected only after the reset has ended.
void ModelloEditabile::setGriglia(grid::ModelloGriglia *griglia)
{
    beginResetModel();
    if (m_griglia)
        disconnect(m_griglia, nullptr, this, nullptr);
    m_griglia = griglia;
    ricomincia();
    endResetModel();
    if (!griglia)
        return;
    connect(griglia, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(griglia, &QAbstractItemModel::modelReset, this, [this] {
        // A reset of the grid drops the new rows, the posted values and the pending text, and maps
        // the rows one to one again.
        ricomincia();
        endResetModel();
    });
    // The grid only ever appends the rows it fetched.
    connect(griglia, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // The grid's rows go after every shown row, new rows included. For example, with
                // 10 grid rows and one new row inserted among them, the grid's rows 10 to 19
                // arrive here as rows 11 to 20.
                const int n = int(m_righe.size());
                beginInsertRows(QModelIndex(), n, n + last - first);
            });
    connect(griglia, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        for (int r = first; r <= last; ++r)
            m_righe.push_back(r);
        m_righeGriglia = last + 1;
        endInsertRows();
    });
    connect(griglia, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &, const QModelIndex &, const QList<int> &ruoli) {
                // Shown rows no longer match the grid's rows once new rows are inserted, so any
                // change repaints the whole model.
                if (rowCount() > 0 && columnCount() > 0)
                    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), ruoli);
            });
    // Only the column headers come from the grid; the row header's "*" is computed here.
    connect(griglia, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Horizontal)
            emit headerDataChanged(o, first, last);
    });
}

void ModelloEditabile::setTabella(TabellaEditor *tabella)
{
    m_tabella = tabella;
}

// Maps the rows one to one again without emitting anything, so callers wrap it in a reset.
// m_prossimaNuova is left as it is, so the ids of new rows are never reused.
void ModelloEditabile::ricomincia()
{
    m_righe.clear();
    m_nuove.clear();
    m_postati.clear();
    m_pendenti.clear();
    m_righeGriglia = m_griglia ? m_griglia->rowCount() : 0;
    m_righe.reserve(size_t(m_righeGriglia));
    for (int r = 0; r < m_righeGriglia; ++r)
        m_righe.push_back(r);
}

void ModelloEditabile::azzera()
{
    beginResetModel();
    ricomincia();
    endResetModel();
}

// Returns the position of id in m_righe, or -1 when no shown row has it.
int ModelloEditabile::riga(int id) const
{
    // Rows of the grid keep their order: a short search from where the id
    // would be without additions and removals.
    const auto it = std::find(m_righe.begin(), m_righe.end(), id);
    return it == m_righe.end() ? -1 : int(it - m_righe.begin());
}

// Removes every per-cell entry of the id, up to the current number of columns.
void ModelloEditabile::dimenticaRiga(int id)
{
    m_nuove.remove(id);
    const int colonne = columnCount();
    for (int c = 0; c < colonne; ++c) {
        m_postati.remove(chiave(id, c));
        m_pendenti.remove(chiave(id, c));
    }
}

// The data source's columns in order, or none without a grid or a source.
std::vector<db::Column> ModelloEditabile::colonne() const
{
    std::vector<db::Column> v;
    grid::SorgenteDati *s = m_griglia ? m_griglia->sorgente() : nullptr;
    for (int c = 0; s && c < s->numeroColonne(); ++c)
        v.push_back(s->colonna(c));
    return v;
}

int ModelloEditabile::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_righe.size());
}

int ModelloEditabile::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_griglia ? 0 : m_griglia->columnCount();
}

bool ModelloEditabile::canFetchMore(const QModelIndex &parent) const
{
    return m_griglia && m_griglia->canFetchMore(parent);
}

void ModelloEditabile::fetchMore(const QModelIndex &parent)
{
    if (m_griglia)
        m_griglia->fetchMore(parent);
}

// A new row gives what was typed for it, or once saved what the insertion returned. A stored row
// gives its posted value before the source's value. A row beyond those the source has read, or a
// missing source, gives an empty value.
db::FieldValue ModelloEditabile::valore(int row, int column) const
{
    const int i = id(row);
    if (row < 0 || row >= rowCount())
        return {};
    if (i < 0) {
        const auto n = m_nuove.constFind(i);
        return n != m_nuove.constEnd() && size_t(column) < n->valori.size() ? n->valori[size_t(column)]
                                                                            : db::FieldValue();
    }
    const auto it = m_postati.constFind(chiave(i, column));
    if (it != m_postati.constEnd())
        return *it;
    grid::SorgenteDati *s = m_griglia ? m_griglia->sorgente() : nullptr;
    if (!s || i >= s->righeLette())
        return {};
    return s->valore(i, column);
}

std::vector<db::FieldValue> ModelloEditabile::valori(int row) const
{
    std::vector<db::FieldValue> v;
    for (int c = 0; c < columnCount(); ++c)
        v.push_back(valore(row, c));
    return v;
}

// True only for a negative id not yet saved. A saved new row keeps its negative id but is then
// edited like a stored one, through posta.
bool ModelloEditabile::rigaNuova(int row) const
{
    const int i = id(row);
    if (i >= 0 || row < 0 || row >= rowCount())
        return false;
    const auto n = m_nuove.constFind(i);
    return n != m_nuove.constEnd() && !n->salvata;
}

// Only stored rows count here; pending text of a new row is weighed by daSalvare.
bool ModelloEditabile::haRifiutiRiga(int row) const
{
    const int i = id(row);
    if (i < 0 || row < 0 || row >= rowCount())
        return false;
    for (int c = 0; c < columnCount(); ++c)
        if (m_pendenti.contains(chiave(i, c)))
            return true;
    return false;
}

void ModelloEditabile::annullaRifiutiRiga(int row)
{
    if (!haRifiutiRiga(row))
        return;
    const int i = id(row);
    for (int c = 0; c < columnCount(); ++c)
        m_pendenti.remove(chiave(i, c));
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// Unsaved means pending text in any cell, or a new row with something to insert.
bool ModelloEditabile::haModificheNonSalvate() const
{
    return !m_pendenti.isEmpty() || rigaNuovaDaSalvare() >= 0;
}

Qt::ItemFlags ModelloEditabile::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    grid::SorgenteDati *s = m_griglia ? m_griglia->sorgente() : nullptr;
    // A cell is editable only with a TabellaEditor set and when the table knows the column by its
    // name.
    if (m_tabella && s && index.column() < s->numeroColonne()) {
        const db::Column &c = s->colonna(index.column());
        // RDB$DB_KEY (no column of the table) and binary blobs are not typed into.
        if (!(c.typeCode == db::TypeBlob && !c.isTextBlob()) && m_tabella->colonna(c.name))
            f |= Qt::ItemIsEditable;
    }
    return f;
}

QVariant ModelloEditabile::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(rigaNuova(section) ? QStringLiteral("*") : QString()) : QVariant();
    return m_griglia ? m_griglia->headerData(section, orientation, role) : QVariant();
}

namespace {

// A typed amount with the decimals its column keeps (1234 in a
// NUMERIC(15,2) is 1234,00), as the table gives it back; exact.
core::Value allaScala(const db::Column &c, const core::Value &v)
{
    core::Decimal d;
    if (const auto *x = std::get_if<core::Decimal>(&v))
        d = *x;
    else if (const auto *i = std::get_if<qint64>(&v))
        d = core::Decimal{*i, 0};
    else
        return v;
    // A value that already has the column's scale, or more, is returned unchanged.
    if (c.scale <= d.scale)
        return v;
    while (d.scale < c.scale) {
        // When another factor of 10 would overflow qint64, the unscaled value is shown instead.
        // For example, qint64 1234 in a column of scale 2 becomes 123400 at scale 2.
        if (d.units > std::numeric_limits<qint64>::max() / 10 || d.units < std::numeric_limits<qint64>::min() / 10)
            return v;
        d.units *= 10;
        ++d.scale;
    }
    return d;
}

// A stored or typed value as the grid shows one it read: numbers with the
// thousands point and their column's decimals on screen, as typed back
// when edited.
QString testoCella(const db::Column &c, const core::Value &v, int role)
{
    // Only the displayed text gets grouping. The edit text stays plain, so that it reads back as
    // typed.
    if (role == Qt::DisplayRole && c.isNumeric())
        return core::cellText(allaScala(c, v), core::Grouping::Thousands);
    return db::toText(v);
}

} // namespace

// Looks up the cell in order of priority: pending text, then a new row's values, then a posted
// value, and finally the grid itself at the row given by the id.
QVariant ModelloEditabile::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || !m_griglia)
        return {};
    const int i = id(index.row());
    const quint64 k = chiave(i, index.column());
    const auto pendente = m_pendenti.constFind(k);
    if (pendente != m_pendenti.constEnd()) {
        // Pending text replaces the display and edit text. Its cell's other roles fall through to
        // the normal lookup below.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return *pendente;
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(Qt::red));
        if (role == Qt::ToolTipRole)
            return m_errore;
    }
    if (i < 0) {
        // A new row: what was typed (or, once saved, what the table stored).
        grid::SorgenteDati *s = m_griglia->sorgente();
        if (!s || index.column() >= s->numeroColonne())
            return {};
        const db::Column &c = s->colonna(index.column());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const db::FieldValue v = valore(index.row(), index.column());
            // An empty value, that is a null, shows as an empty cell.
            if (!v)
                return QString();
            if (c.typeCode == db::TypeBlob && !c.isTextBlob())
                return QStringLiteral("(BLOB)");
            return testoCella(c, *v, role);
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                Qt::Alignment((c.isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
        case Qt::BackgroundRole: {
            const QColor colore = m_griglia->coloreColonna(index.column());
            return colore.isValid() ? QVariant(QBrush(colore)) : QVariant();
        }
        case Qt::ForegroundRole:
        case Qt::ToolTipRole: {
            // A row the server refused (a key another row has) is marked as
            // not stored, so it is not taken for the stored row beside it.
            const auto n = m_nuove.constFind(i);
            if (n == m_nuove.constEnd() || n->salvata || n->rifiuto.isEmpty())
                return {};
            return role == Qt::ForegroundRole ? QVariant(QBrush(QColor(Qt::red))) : QVariant(n->rifiuto);
        }
        default: return {};
        }
    }
    const auto postato = m_postati.constFind(k);
    if (postato != m_postati.constEnd() && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        grid::SorgenteDati *s = m_griglia->sorgente();
        if (!s || index.column() >= s->numeroColonne() || !*postato)
            return db::toText(*postato);
        return testoCella(s->colonna(index.column()), **postato, role);
    }
    // The edit text comes from the raw value, posted or read, rather than from the grid's
    // formatted text.
    if (role == Qt::EditRole)
        return db::toText(valore(index.row(), index.column()));
    return m_griglia->data(m_griglia->index(i, index.column()), role);
}

// A missing column gives a failed reading that keeps the typed text and carries a reason.
core::TypedReading ModelloEditabile::daTesto(int column, const QString &testo) const
{
    grid::SorgenteDati *s = m_griglia ? m_griglia->sorgente() : nullptr;
    if (!s || column < 0 || column >= s->numeroColonne()) {
        core::TypedReading r;
        r.typed = testo;
        r.reason = QStringLiteral("la colonna non esiste");
        return r;
    }
    return db::readTyped(testo, s->colonna(column), TabellaEditor::opzioniLettura());
}

// Finds the row on the server by the values shown, earlier posted ones included, and updates the
// one column. On failure it sets m_errore and returns false, leaving the marking to setData. On
// success the value is kept in m_nuove for a saved new row or in m_postati otherwise, and the
// cell's pending text is dropped.
bool ModelloEditabile::posta(int row, int column, const db::FieldValue &value)
{
    grid::SorgenteDati *s = m_griglia ? m_griglia->sorgente() : nullptr;
    if (!m_tabella || !s || row < 0 || row >= rowCount())
        return false;
    const int i = id(row);
    const IdentitaRiga riga = m_tabella->identita(colonne(), valori(row));
    const QString nome = s->colonna(column).name;
    try {
        m_tabella->aggiorna(riga, {{nome, value}});
    } catch (const db::Error &e) {
        m_errore = QStringLiteral("Salvataggio della riga non riuscito") + QLatin1Char('\r') + e.message();
        return false;
    } catch (const RigaNonTrovata &) {
        m_errore = QStringLiteral("Salvataggio della riga non riuscito") + QLatin1Char('\r') + kMsgRigaNonTrovata;
        return false;
    }
    if (i < 0)
        m_nuove[i].valori[size_t(column)] = value;
    else
        m_postati.insert(chiave(i, column), value);
    m_pendenti.remove(chiave(i, column));
    return true;
}

bool ModelloEditabile::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int i = id(index.row());
    const quint64 k = chiave(i, index.column());
    const QString testo = value.toString();
    // Retyping the shown text changes nothing, unless the cell holds refused text, which then gets
    // another try.
    if (testo == db::toText(valore(index.row(), index.column())) && !m_pendenti.contains(k))
        return false;
    const core::TypedReading lettura = daTesto(index.column(), testo);
    // A failed reading leaves v empty, and its message names the column.
    const std::optional<db::FieldValue> v = lettura ? std::optional<db::FieldValue>(lettura.value) : std::nullopt;
    bool ok = false;
    if (!v) {
        m_errore = lettura.message(m_griglia->sorgente()->colonna(index.column()).name);
    } else if (rigaNuova(index.row())) {
        // Kept until the row is saved; a column left empty is left out of
        // the insertion, so that the table's default applies.
        RigaNuova &n = m_nuove[i];
        n.valori[size_t(index.column())] = *v;
        if (*v)
            n.scritte.insert(index.column());
        else
            n.scritte.remove(index.column());
        m_pendenti.remove(k);
        ok = true;
    } else {
        ok = posta(index.row(), index.column(), *v);
    }
    if (!ok) {
        // What was typed stays on screen, marked, until it is posted or the grid reloads.
        m_pendenti.insert(k, testo);
        // rifiutato is an optional callback, called with each refusal.
        if (rifiutato)
            rifiutato(m_errore);
    }
    emit dataChanged(index, index);
    return ok;
}

// Inserts an empty new row at the clamped position. Each call takes the next lower id, and the row
// gets one empty value per column. Returns the position used.
int ModelloEditabile::nuovaRiga(int row)
{
    row = std::clamp(row, 0, rowCount());
    const int i = m_prossimaNuova--;
    RigaNuova n;
    n.valori.resize(size_t(columnCount()));
    beginInsertRows(QModelIndex(), row, row);
    m_nuove.insert(i, std::move(n));
    m_righe.insert(m_righe.begin() + row, i);
    endInsertRows();
    return row;
}

// Only an unsaved new row is dropped; a saved one stays like a stored row.
void ModelloEditabile::scartaRigaNuova(int row)
{
    if (!rigaNuova(row))
        return;
    const int i = id(row);
    beginRemoveRows(QModelIndex(), row, row);
    m_righe.erase(m_righe.begin() + row);
    dimenticaRiga(i);
    endRemoveRows();
}

// A new row needs saving when some column was written or holds refused text.
bool ModelloEditabile::daSalvare(int row) const
{
    if (!rigaNuova(row))
        return false;
    const int i = id(row);
    if (!m_nuove.value(i).scritte.isEmpty())
        return true;
    for (int c = 0; c < columnCount(); ++c)
        if (m_pendenti.contains(chiave(i, c)))
            return true;
    return false;
}

int ModelloEditabile::rigaNuovaDaSalvare() const
{
    // In the order of the grid, so that the first refused is the first seen.
    for (int r = 0; r < rowCount() && !m_nuove.isEmpty(); ++r)
        if (m_righe[size_t(r)] < 0 && daSalvare(r))
            return r;
    return -1;
}

// Returns true when there is nothing to insert, either because the row is stored or because it is
// already saved. Refused text in any cell blocks the insertion. A row with no column written is
// dropped as if never added. The insertion returns the row's values for every column, and these
// replace the typed ones.
bool ModelloEditabile::salvaRigaNuova(int row)
{
    if (!rigaNuova(row))
        return true;
    const int i = id(row);
    grid::SorgenteDati *s = m_griglia ? m_griglia->sorgente() : nullptr;
    if (!m_tabella || !s) {
        m_errore = kInserimentoFallito;
        return false;
    }
    RigaNuova &n = m_nuove[i];
    for (int c = 0; c < columnCount(); ++c) {
        const auto p = m_pendenti.constFind(chiave(i, c));
        if (p != m_pendenti.constEnd()) {
            // What was typed is still refused (a value the server refused
            // reads well and goes with the row).
            const core::TypedReading lettura = daTesto(c, *p);
            m_errore =
                kInserimentoFallito + QLatin1Char('\r')
                + (lettura ? QStringLiteral("Valore non valido per il campo %1: \"%2\"").arg(s->colonna(c).name, *p)
                           : lettura.message(s->colonna(c).name));
            return false;
        }
    }
    // Nothing typed, so nothing is inserted and the empty row goes away.
    if (n.scritte.isEmpty()) {
        scartaRigaNuova(row);
        return true;
    }
    // Sorted so that the insertion lists its columns in column order. Columns unknown to the table
    // are skipped.
    std::vector<int> scritte(n.scritte.begin(), n.scritte.end());
    std::sort(scritte.begin(), scritte.end());
    std::vector<std::pair<QString, db::FieldValue>> valori;
    for (int c : scritte)
        if (const db::TableColumn *t = m_tabella->colonna(s->colonna(c).name))
            valori.emplace_back(t->name, n.valori[size_t(c)]);
    try {
        n.valori = m_tabella->inserisci(valori, colonne());
    } catch (const db::Error &e) {
        m_errore = kInserimentoFallito + QLatin1Char('\r') + e.message();
        // The row stays, shown in red with this message, so that it is not taken for a stored row.
        n.rifiuto = m_errore;
        emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
        return false;
    }
    n.salvata = true;
    n.rifiuto.clear();
    n.scritte.clear();
    emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
    // The row header's "*" goes away once the row is saved.
    emit headerDataChanged(Qt::Vertical, row, row);
    return true;
}

// An unsaved new row is dropped without the server. Any other row is deleted on the server by the
// values shown, and it leaves the model only after the delete succeeds, so on failure it stays on
// screen with m_errore set.
bool ModelloEditabile::cancellaRiga(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    if (rigaNuova(row)) {
        scartaRigaNuova(row);
        return true;
    }
    if (!m_tabella) {
        m_errore = kCancellazioneFallita;
        return false;
    }
    const int i = id(row);
    try {
        m_tabella->cancella(m_tabella->identita(colonne(), valori(row)));
    } catch (const db::Error &e) {
        m_errore = kCancellazioneFallita + QLatin1Char('\r') + e.message();
        return false;
    } catch (const RigaNonTrovata &) {
        m_errore = kCancellazioneFallita + QLatin1Char('\r') + kMsgRigaNonTrovata;
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_righe.erase(m_righe.begin() + row);
    dimenticaRiga(i);
    endRemoveRows();
    return true;
}

} // namespace vardof::tabletools
