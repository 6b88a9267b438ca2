#pragma once
// The cells of a sheet row as the values of a table's columns, for the
// table import of a spreadsheet: which cell goes to which column (by
// position, or by the names of a header row that names the table's
// columns), and each cell read by the column's type with the one reading
// of typed values (core/TypedInput.h). A typed cell (a number, a date) is
// already in the form that reading takes back exactly; a text cell is read
// as typed by hand ("1.500,50", "12/06/2021").

#include "core/TypedInput.h"
#include "sheets/Cella.h"

#include <QStringList>

#include <vector>

namespace vardof::tabletools {

class CelleFoglio
{
public:
    // `nomi` and `tipi`: the table's columns in table order.
    CelleFoglio(const QStringList &nomi, std::vector<core::ValueType> tipi, bool perCampo);

    // A header row whose every non-empty cell names a column of the table
    // (case and blanks aside) maps the columns by name, the columns it does
    // not name staying NULL; any other header keeps the columns by position
    // and says so (the message, else empty).
    QString intestazione(const std::vector<sheets::Cella> &celle);
    bool perNome() const { return m_perNome; }

    // The row's values, one per column; `rifiuti` gets one reason per cell
    // the reading refuses (the row is then not stored). `tag`, when not
    // empty, becomes CR LF in the texts.
    void converti(const std::vector<sheets::Cella> &celle, qint64 riga, const QString &tag,
                  std::vector<core::FieldValue> &valori, QStringList &rifiuti) const;

private:
    QStringList m_nomi;
    std::vector<core::ValueType> m_tipi;
    bool m_perCampo = false;
    bool m_perNome = false;
    // Per column: the cell it takes, -1 for none.
    std::vector<int> m_cella;
};

} // namespace vardof::tabletools
