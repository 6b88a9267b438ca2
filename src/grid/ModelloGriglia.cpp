/*
 * A read-only Qt table model over a SorgenteDati whose rows arrive in batches, plus the conversion
 * between stored colour integers and QColor. The source's aperta and chiusa signals reset the
 * model through riparti(), and righeAggiunte appends rows through annunciaRighe(). The model keeps
 * only row and column counts and asks the source for every cell in data(). Titles and colours are
 * kept by upper-cased field name, so they still apply after the source reopens with the same
 * fields. A failed fetch stops further fetching until the next reset.
 */
#include "grid/ModelloGriglia.h"

#include "core/CellFormat.h"
#include "db/Error.h"
#include "grid/SorgenteDati.h"

#include <QBrush>
#include <QGuiApplication>
#include <QPalette>

namespace vardof::grid {

// 0 gives an invalid QColor, read by callers as the grid's own colour. Otherwise the low byte is
// red, then green, then blue: Giallo 0x0000FFFF gives red 255, green 255, blue 0. A top byte of
// 0x80 picks a palette colour by the low byte, so ColoreSistemaDesktop 0x80000001 gives the Button
// colour.
QColor coloreDa(int valore)
{
    if (valore == 0)
        return QColor();
    const quint32 v = quint32(valore);
    if ((v >> 24) == 0x80) {
        // The system colours a stored value can name, by their index.
        const QPalette p = QGuiApplication::palette();
        switch (v & 0xff) {
        case 1:  // desktop
        case 15: // button face
            return p.color(QPalette::Button);
        case 5: // window
            return p.color(QPalette::Base);
        case 8: // window text
            return p.color(QPalette::Text);
        case 13: return p.color(QPalette::Highlight);
        case 14: return p.color(QPalette::HighlightedText);
        // Any other system index falls back to the Window colour.
        default: return p.color(QPalette::Window);
        }
    }
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

// The inverse of coloreDa for plain colours: alpha is dropped and a palette colour comes back as
// its RGB value. Pure black also yields 0, which coloreDa reads as no colour.
int valoreColore(const QColor &colore)
{
    if (!colore.isValid())
        return 0;
    return int(quint32(colore.red()) | (quint32(colore.green()) << 8) | (quint32(colore.blue()) << 16));
}

ModelloGriglia::ModelloGriglia(QObject *parent) : QAbstractTableModel(parent) { }

// Signals from the previous source are disconnected first, so it can no longer reset this model.
void ModelloGriglia::setSorgente(SorgenteDati *sorgente)
{
    if (m_sorgente)
        disconnect(m_sorgente, nullptr, this, nullptr);
    m_sorgente = sorgente;
    if (m_sorgente) {
        connect(m_sorgente, &SorgenteDati::aperta, this, &ModelloGriglia::riparti);
        connect(m_sorgente, &SorgenteDati::chiusa, this, &ModelloGriglia::riparti);
        connect(m_sorgente, &SorgenteDati::righeAggiunte, this, &ModelloGriglia::annunciaRighe);
        // On destruction the model empties itself, so no later call reaches the freed source.
        connect(m_sorgente, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_sorgente = nullptr;
            m_righe = m_colonne = 0;
            endResetModel();
        });
    }
    riparti();
}

// Counts are taken only from an open source, so a closed or absent one shows an empty grid. The
// current-row marker and the failure flag are cleared here too.
void ModelloGriglia::riparti()
{
    beginResetModel();
    m_fallito = false;
    const bool aperta = m_sorgente && m_sorgente->eAperta();
    m_righe = aperta ? m_sorgente->righeLette() : 0;
    m_colonne = aperta ? m_sorgente->numeroColonne() : 0;
    m_corrente = -1;
    endResetModel();
}

// Only reports growth: with 200 rows shown and 300 read, rows 200 to 299 are inserted. A smaller
// count is left to riparti().
void ModelloGriglia::annunciaRighe()
{
    if (!m_sorgente || !m_sorgente->eAperta())
        return;
    const int disponibili = m_sorgente->righeLette();
    if (disponibili > m_righe) {
        beginInsertRows(QModelIndex(), m_righe, disponibili - 1);
        m_righe = disponibili;
        endInsertRows();
    }
}

bool ModelloGriglia::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_fallito && m_sorgente && m_sorgente->eAperta() && !m_sorgente->tutteLette();
}

void ModelloGriglia::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        m_sorgente->leggiAltre(m_batch);
    } catch (const db::Error &e) {
        // The source closed itself: nothing more is asked of it.
        m_fallito = true;
        // riparti() clears m_fallito, so it is set again afterwards. That keeps canFetchMore()
        // false until the source next opens or closes.
        riparti();
        m_fallito = true;
        emit fetchFailed(e.message());
        return;
    }
    annunciaRighe();
}

bool ModelloGriglia::fetchAll()
{
    const int batch = m_batch;
    // Batches of at least 4096 rows while fetching everything; the caller's batch size is restored
    // afterwards.
    m_batch = std::max(m_batch, 4096);
    while (canFetchMore(QModelIndex())) {
        const int prima = m_sorgente->righeLette();
        fetchMore(QModelIndex());
        // Stops when a fetch adds no rows, so a source that never reports tutteLette() cannot loop
        // forever.
        if (m_fallito || (m_sorgente && m_sorgente->righeLette() == prima))
            break;
    }
    m_batch = batch;
    return !m_fallito;
}

QString ModelloGriglia::nomeCampo(int column) const
{
    if (!m_sorgente || column < 0 || column >= m_colonne)
        return QString();
    return m_sorgente->nomeCampo(column);
}

// An empty title removes the entry, so the header falls back to the field name.
void ModelloGriglia::setTitolo(const QString &campo, const QString &titolo)
{
    if (titolo.isEmpty())
        m_titoli.remove(campo.toUpper());
    else
        m_titoli.insert(campo.toUpper(), titolo);
    if (m_colonne > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_colonne - 1);
}

QString ModelloGriglia::titolo(int column) const
{
    const QString campo = nomeCampo(column);
    return m_titoli.value(campo.toUpper(), campo);
}

void ModelloGriglia::setColoreColonna(const QString &campo, const QColor &colore)
{
    if (colore.isValid())
        m_coloriColonne.insert(campo.toUpper(), colore);
    else
        m_coloriColonne.remove(campo.toUpper());
    // Only the background role changes, and only over the rows already loaded.
    if (m_righe > 0 && m_colonne > 0)
        emit dataChanged(index(0, 0), index(m_righe - 1, m_colonne - 1), {Qt::BackgroundRole});
}

QColor ModelloGriglia::coloreColonna(int column) const
{
    return m_coloriColonne.value(nomeCampo(column).toUpper());
}

void ModelloGriglia::setColoreTitolo(const QString &campo, const QColor &colore)
{
    if (colore.isValid())
        m_coloriTitoli.insert(campo.toUpper(), colore);
    else
        m_coloriTitoli.remove(campo.toUpper());
    if (m_colonne > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_colonne - 1);
}

QColor ModelloGriglia::coloreTitolo(int column) const
{
    return m_coloriTitoli.value(nomeCampo(column).toUpper());
}

void ModelloGriglia::azzeraColoriTitoli()
{
    m_coloriTitoli.clear();
    if (m_colonne > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_colonne - 1);
}

void ModelloGriglia::azzeraAspetto()
{
    m_titoli.clear();
    m_coloriColonne.clear();
    if (m_colonne > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_colonne - 1);
    if (m_righe > 0 && m_colonne > 0)
        emit dataChanged(index(0, 0), index(m_righe - 1, m_colonne - 1));
}

// The new row is stored even when out of range, but only in-range sections are repainted.
void ModelloGriglia::setRigaCorrente(int row)
{
    if (row == m_corrente)
        return;
    const int prima = m_corrente;
    m_corrente = row;
    if (prima >= 0 && prima < m_righe)
        emit headerDataChanged(Qt::Vertical, prima, prima);
    if (row >= 0 && row < m_righe)
        emit headerDataChanged(Qt::Vertical, row, row);
}

int ModelloGriglia::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_righe;
}

int ModelloGriglia::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_colonne;
}

Qt::ItemFlags ModelloGriglia::flags(const QModelIndex &index) const
{
    // Read-only: cells are chosen, never edited.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

QVariant ModelloGriglia::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_sorgente || index.row() >= m_righe || index.column() >= m_colonne)
        return QVariant();
    const db::Column &c = m_sorgente->colonna(index.column());
    switch (role) {
    case Qt::DisplayRole: {
        const db::FieldValue v = m_sorgente->valore(index.row(), index.column());
        if (!v)
            return QString();
        if (c.typeCode == db::TypeBlob && c.subType != 1)
            return QStringLiteral("(BLOB)");
        // Numbers as a person reads them, with the thousands point; sorting,
        // searching and every copy take the values, never this text.
        if (c.isNumeric())
            return core::cellText(*v, core::Grouping::Thousands);
        // Numbers and BLOBs that are not text have returned above, so only text reaches here.
        QString text = db::toText(*v);
        if (c.isTextBlob()) {
            // A cell shows one line of a long text.
            text.truncate(255);
            text.replace(QLatin1String("\r\n"), QLatin1String(" "));
            text.replace(QLatin1Char('\r'), QLatin1Char(' '));
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        return text;
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment((c.isNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    case Qt::BackgroundRole: {
        const QColor colore = coloreColonna(index.column());
        return colore.isValid() ? QVariant(QBrush(colore)) : QVariant();
    }
    default: return QVariant();
    }
}

QVariant ModelloGriglia::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Only the current row's header shows the marker; all other rows have an empty header.
        if (role == Qt::DisplayRole)
            return section == m_corrente ? QStringLiteral("\u25B6") : QString();
        return QVariant();
    }
    if (section < 0 || section >= m_colonne)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: return titolo(section);
    // The tooltip keeps the field name visible when a title replaces it.
    case Qt::ToolTipRole: return nomeCampo(section);
    case Qt::BackgroundRole: {
        const QColor colore = coloreTitolo(section);
        return colore.isValid() ? QVariant(QBrush(colore)) : QVariant();
    }
    default: return QVariant();
    }
}

} // namespace vardof::grid
