/*
 * Word-wraps text into lines of a given width, and provides a two-column table model of field name
 * and value whose rows are appended one at a time. aggiungi cuts names to 40 characters and values
 * to kLunghezzaDato, and it tracks the longest stored value. svuota empties the rows and resets
 * that maximum inside a model reset.
 */
#include "qbe/ui/TabRecTmp.h"

namespace vardof::qbe {

QStringList spezzaTesto(const QString &testo, int larghezza)
{
    QStringList righe;
    QString normalizzato = testo;
    // "\r\n" goes first; otherwise each half would become a newline and add a blank line per
    // break.
    normalizzato.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalizzato.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragrafi = normalizzato.split(QLatin1Char('\n'));
    for (const QString &paragrafo : paragrafi) {
        QString corrente;
        bool usata = false;
        const QStringList parole = paragrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString parola : parole) {
            // A word joins the current line when it fits after one space. With larghezza 10,
            // "ciao" plus "mondo" gives 4+1+5 = 10, so they share a line.
            if (!corrente.isEmpty() && corrente.size() + 1 + parola.size() <= larghezza) {
                corrente += QLatin1Char(' ') + parola;
                continue;
            }
            if (!corrente.isEmpty()) {
                righe << corrente;
                corrente.clear();
            }
            // A word longer than the width is cut into width-sized pieces, and its remainder
            // starts the next line. With width 10, a 25-character word gives two lines of 10, and
            // its last 5 characters open a new line.
            while (parola.size() > larghezza) {
                righe << parola.left(larghezza);
                parola.remove(0, larghezza);
            }
            corrente = parola;
            usata = true;
        }
        // usata stays false only for a paragraph with no words, which still yields one empty line
        // so blank paragraphs survive.
        if (!corrente.isEmpty() || !usata)
            righe << corrente;
    }
    // Trailing blank lines carry nothing.
    while (righe.size() > 1 && righe.last().isEmpty())
        righe.removeLast();
    // At least one line always comes back: empty text gives a single empty string.
    return righe;
}

TabRecTmp::TabRecTmp(QObject *parent) : QAbstractTableModel(parent) { }

void TabRecTmp::svuota()
{
    beginResetModel();
    m_righe.clear();
    m_lunghezzaMassima = 0;
    endResetModel();
}

void TabRecTmp::aggiungi(const QString &nomeCampo, const QString &dato)
{
    // The new row's index is the current size, announced before push_back as the model protocol
    // requires.
    const int row = int(m_righe.size());
    beginInsertRows(QModelIndex(), row, row);
    m_righe.push_back({nomeCampo.left(40), dato.left(kLunghezzaDato)});
    // The maximum is taken after truncation, so it never exceeds kLunghezzaDato.
    m_lunghezzaMassima = std::max(m_lunghezzaMassima, int(m_righe.back().Dato.size()));
    endInsertRows();
}

int TabRecTmp::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_righe.size());
}

int TabRecTmp::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TabRecTmp::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole || index.row() >= int(m_righe.size()))
        return QVariant();
    const RigaRec &r = m_righe[size_t(index.row())];
    // Any column but 0 shows Dato; columnCount keeps columns to 0 and 1.
    return index.column() == 0 ? r.NomeCampo : r.Dato;
}

QVariant TabRecTmp::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("NomeCampo") : QStringLiteral("Dato");
    // The vertical header and other roles fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace vardof::qbe
