#pragma once

// One cell of a spreadsheet as the imports take it: its kind, decided by
// what the file stores (never by how the cell is shown), and its value as
// the text the library's one reading of typed values reads back exactly:
// a number "1500,5" (decimal comma, no grouping, the digits the file
// stores; whole stays whole), a date "12/06/2021", a time "10:30:00", a
// date and time "12/06/2021 10:30:00", a boolean "1" or "0", a text as it
// stands (leading zeros kept). A formula is its cached result; an empty
// cell is an empty text, a NULL.

#include <QString>
#include <QStringView>

#include <optional>

class QDate;
class QDateTime;

namespace vardof::sheets {

struct Cella
{
    enum Tipo : quint8 { Vuota, Numero, Data, Ora, DataOra, Testo, Booleano, Errore };
    Tipo tipo = Vuota;
    QString testo;

    // A text cell: typed by hand, its reading is the column's to decide
    // ("1.500,50", "12/06/2021" typed as text). Every other kind is read as
    // it is.
    bool daLeggere() const { return tipo == Testo || tipo == Errore; }
    void svuota()
    {
        tipo = Vuota;
        testo.clear();
    }
};

// A number as a spreadsheet stores it ("1500.5", "-1.25E-3", "1E+21") in
// the form the typed reading takes ("1500,5", "-0,00125",
// "1000000000000000000000"). A spreadsheet keeps 15 significant digits: a
// fraction stored with more (0.1+0.2 stored as 0.30000000000000004) is the
// binary double's remainder and is rounded to 15; a whole number is kept
// digit for digit. nullopt for a text that is no number.
std::optional<QString> testoNumero(QStringView memorizzato);

// The cell of a number under a date or time format, in the workbook's date
// system: day 0 is 31/12/1899 (30/12/1899 from day 61 on, past the
// 29/02/1900 the 1900 system counts though it never was) or 01/01/1904.
// The kind says which part the format shows. False for a serial no date
// can come from (negative, the 29/02/1900 that never was, past 9999).
enum class ParteData { Data, Ora, DataOra };
bool cellaData(double seriale, bool sistema1904, ParteData parte, Cella &cella);

// The text a cell gives a column: a date and time at midnight is the date
// alone for a column that keeps dates (a date written under a date-time
// format); every other cell its text.
inline QStringView testoPerColonna(const Cella &cella, bool colonnaData)
{
    if (colonnaData && cella.tipo == Cella::DataOra && cella.testo.endsWith(QLatin1String(" 00:00:00")))
        return QStringView(cella.testo).left(10);
    return cella.testo;
}

// The texts of the kinds, for a reader that has the values already.
QString testoData(const QDate &data);
QString testoDataOra(const QDateTime &momento);

} // namespace vardof::sheets
