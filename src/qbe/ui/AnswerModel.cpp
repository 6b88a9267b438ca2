/*
 * Presents a TabRispTmp to a Qt table view and turns its cells into text. The model keeps its own
 * row and column counts, set by reset and raised by fetchMore, so the view only sees rows it has
 * been told about while the answer reads further rows in batches of m_batch as the view asks. Cell
 * text comes from testoCella, using the column's class and the grouping code that CodiciColonne
 * gives for the column. A fetch error sets m_fallito, which stops any further fetching until the
 * next reset.
 */
#include "qbe/ui/AnswerModel.h"

#include "core/SommaEsatta.h"

#include "core/CellFormat.h"
#include "db/Error.h"
#include "db/TypedColumn.h"
#include "platform/Formats.h"
#include "qbe/SessioneQuery.h"
#include "qbe/TabRispTmp.h"

namespace vardof::qbe {

// Example: a VARCHAR of length 40 gives 40, a zero or negative length gives 1, an INTEGER with
// scale 2 gives 10 and an INTEGER without scale gives 11.
int larghezzaVisualizzata(const db::Column &column)
{
    switch (column.typeCode) {
    case db::TypeChar:
    case db::TypeVarchar: return column.length > 0 ? column.length : 1;
    case db::TypeSmallint: return column.scale > 0 ? 10 : 6;
    case db::TypeInteger: return column.scale > 0 ? 10 : 11;
    case db::TypeBigint: return column.scale > 0 ? 10 : 15;
    case db::TypeTimestamp: return 18;
    default: return 10;
    }
}

// Grouping 1 shows two decimals and grouping 2 shows none; any other code falls back to plain cell
// text. Zero is tested through SommaEsatta and shown as an empty cell, so a value of 0.00 under
// grouping 1 gives an empty string.
QString testoRaggruppato(const core::Value &value, int grouping)
{
    if (grouping != 1 && grouping != 2)
        return core::cellText(value);
    core::SommaEsatta zero;
    zero.aggiungi(value);
    if (zero.zero())
        return QString();
    return core::amountText(value, grouping == 1 ? 2 : 0);
}

bool colonnaNumerica(const db::Column &column)
{
    return db::valueType(column).isNumber();
}

QString testoCella(const db::FieldValue &value, const db::Column &column, int grouping)
{
    if (!value)
        return QString();
    const TipoCampo tipo = classeCampo(column);
    // Grouping applies only to decimal columns. The binary blob test comes before the numeric
    // test, so a blob column never reaches the number formatting.
    if (eDecimale(tipo) && (grouping == 1 || grouping == 2))
        return testoRaggruppato(*value, grouping);
    if (tipo == TipoCampo::BlobBinario)
        return QStringLiteral("(BLOB)");
    if (colonnaNumerica(column))
        return core::cellText(*value, core::Grouping::Thousands);
    QString text = db::toText(*value);
    if (tipo == TipoCampo::BlobTesto) {
        // A cell shows one line; "Mostra campo" shows the whole text.
        text.truncate(255);
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return text;
}

AnswerModel::AnswerModel(TabRispTmp &risposta, const CodiciColonne &codici, QObject *parent)
    : QAbstractTableModel(parent)
    , m_risposta(risposta)
    , m_codici(&codici)
{
}

void AnswerModel::reset()
{
    beginResetModel();
    m_fallito = false;
    m_titoli.clear();
    // A closed answer gives an empty model with no rows and no columns.
    m_righe = m_risposta.isOpen() ? m_risposta.fetchedCount() : 0;
    m_colonne = m_risposta.isOpen() ? m_risposta.columnCount() : 0;
    endResetModel();
}

void AnswerModel::setTitolo(int column, const QString &titolo)
{
    if (column < 0 || column >= m_colonne)
        return;
    // The override lasts until reset clears m_titoli.
    m_titoli.insert(column, titolo);
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool AnswerModel::canFetchMore(const QModelIndex &parent) const
{
    // The model is a flat table, so only the invisible root parent can fetch.
    return !parent.isValid() && !m_fallito && m_risposta.isOpen() && !m_risposta.atEnd();
}

void AnswerModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        m_risposta.fetchMore(m_batch);
    } catch (const db::Error &e) {
        // The answer closed itself: show what it still holds, and nothing
        // more is asked of it.
        beginResetModel();
        m_fallito = true;
        m_righe = m_risposta.fetchedCount();
        m_colonne = m_risposta.columnCount();
        endResetModel();
        emit fetchFailed(e.message());
        return;
    }
    // The answer may already hold rows the view was not told about (a
    // whole-answer operation fetched them): announce all of them at once.
    const int disponibili = m_risposta.fetchedCount();
    if (disponibili > m_righe) {
        beginInsertRows(QModelIndex(), m_righe, disponibili - 1);
        m_righe = disponibili;
        endInsertRows();
    }
}

bool AnswerModel::fetchAll()
{
    while (canFetchMore(QModelIndex())) {
        const int prima = m_risposta.fetchedCount();
        // The batch is raised to at least 4096 rows for the duration of the loop and set back to
        // 256 afterwards.
        m_batch = std::max(m_batch, 4096);
        fetchMore(QModelIndex());
        // When a round adds no rows and the answer is not at end, the loop stops instead of
        // spinning.
        if (m_risposta.fetchedCount() == prima && !m_risposta.atEnd())
            break;
    }
    m_batch = 256;
    return !m_fallito;
}

TipoCampo AnswerModel::classe(int column) const
{
    // Columns outside the model's range read as Altro without consulting the answer.
    return column >= 0 && column < m_colonne ? m_risposta.tipoColonna(column) : TipoCampo::Altro;
}

int AnswerModel::raggruppamento(int column) const
{
    return m_codici->raggruppamento(column);
}

void AnswerModel::raggruppamentoCambiato(int column)
{
    // The whole column is repainted, because a change of grouping alters the text of every cell in
    // it.
    if (m_righe > 0 && column >= 0 && column < m_colonne)
        emit dataChanged(index(0, column), index(m_righe - 1, column));
}

int AnswerModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_righe;
}

int AnswerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_colonne;
}

QString AnswerModel::testo(int row, int column) const
{
    if (row < 0 || row >= m_righe || column < 0 || column >= m_colonne)
        return QString();
    // Row and column are checked against the model's counts, so rows fetched but not yet announced
    // to the view are not read.
    return testoCella(m_risposta.value(row, column), m_risposta.columns()[size_t(column)], raggruppamento(column));
}

QVariant AnswerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_righe || index.column() >= m_colonne)
        return QVariant();
    const int col = index.column();
    if (role == Qt::TextAlignmentRole) {
        // Numeric columns are right-aligned, matching the digit-grouped text testoCella gives
        // them.
        const bool destra = colonnaNumerica(m_risposta.columns()[size_t(col)]);
        return QVariant::fromValue(Qt::Alignment((destra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    return testo(index.row(), col);
}

QVariant AnswerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_colonne)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The whole name (the grid makes room for it), unless a saved
    // appearance gave the column a narrower title.
    if (role == Qt::DisplayRole)
        return m_titoli.value(section, m_risposta.nomeColonna(section));
    if (role == Qt::ToolTipRole)
        return m_risposta.nomeColonna(section);
    return QVariant();
}

} // namespace vardof::qbe
