#pragma once

// What each format's reader gives LettoreFoglio: the sheets' names, one
// sheet chosen, its rows in order. A row that holds no value is not given
// (the facade numbers the rows); a reader never keeps more than a row.

#include "sheets/Cella.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vardof::sheets {

class SorgenteFoglio
{
public:
    virtual ~SorgenteFoglio() = default;
    // The workbook opened and checked; false with the reason in `errore`.
    virtual bool apri(const QString &percorso, QString &errore) = 0;
    virtual QStringList fogli() const = 0;
    // Goes to the start of sheet `indice` (from 0); false with the reason.
    virtual bool inizia(int indice, QString &errore) = 0;
    // The next row holding a value: its number (from 1) and its cells,
    // `celle` resized to the last cell holding one. False at the end of
    // the sheet, or on a failure (errore() then says why).
    virtual bool prossima(qint64 &numero, std::vector<Cella> &celle) = 0;
    virtual QString errore() const = 0;
    // The rows holding a value, counted by the quickest pass the format
    // allows: the number of the last one (an empty row between two counts,
    // as an empty line of a text file does). -1 on a failure (errore()).
    virtual qint64 ultimaRiga(int indice);
};

} // namespace vardof::sheets
