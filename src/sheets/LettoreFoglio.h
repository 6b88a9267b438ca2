#pragma once

// The one reader of spreadsheets of the imports: an XLSX (Office Open XML)
// or ODS (OpenDocument) workbook, streamed from its zip (an XLSX sheet by
// the byte scanner of sheets/ScansioneTag.h, an ODS through a pull parser),
// or an old XLS (BIFF) through FreeXL, given as the rows of one sheet, each
// a vector of typed cells (sheets/Cella.h).
//
// Memory: the rows are read one at a time and only one is kept. What an
// XLSX holds once for the whole workbook is kept whole: its table of
// shared strings (bounded by the distinct texts of the workbook, not by its
// rows) and its number formats. An XLS is read whole by FreeXL, which the
// format bounds at 65,536 rows.
//
// A workbook is refused before any row is given, with the reason in
// Italian: not what its extension says, protected by a password
// (encrypted), damaged or cut short. A damage found only while the rows are
// read (a checksum at the end of the sheet) ends the rows with errore()
// set: the caller must treat the rows it had as not read.
//
// Row numbers are the sheet's own (the number the spreadsheet shows):
// empty rows between two rows with values are given as rows without cells,
// as a text file has empty lines; empty rows after the last are not rows.

#include "sheets/Cella.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vardof::sheets {

class SorgenteFoglio;

enum class FormatoFoglio { Nessuno, Xlsx, Ods, Xls };

// By the extension (case aside): ".xlsx" (and ".xlsm"), ".ods", ".xls";
// Nessuno for any other file, which the imports read as delimited text.
FormatoFoglio formatoDaEstensione(const QString &percorso);
inline bool eFoglio(const QString &percorso)
{
    return formatoDaEstensione(percorso) != FormatoFoglio::Nessuno;
}

class LettoreFoglio
{
public:
    LettoreFoglio();
    ~LettoreFoglio();
    LettoreFoglio(const LettoreFoglio &) = delete;
    LettoreFoglio &operator=(const LettoreFoglio &) = delete;

    // Opens the workbook and chooses the sheet: `foglio` empty for the
    // first, else a sheet's name (case aside) or its number from 1. False
    // with errore(): "Il file "{file}" ...".
    bool apri(const QString &percorso, const QString &foglio = QString());
    const QStringList &fogli() const { return m_fogli; }
    QString nomeFoglio() const { return m_fogli.value(m_indice); }

    // The next row: its sheet number and cells. False at the end or on a
    // failure: errore() is empty at a clean end.
    bool leggiRiga(qint64 &numero, std::vector<Cella> &celle);
    // From the first row again.
    bool riavvolgi();
    // The number of the last row with a value (0 for an empty sheet),
    // by a pass of its own that also checks the whole sheet can be read;
    // -1 with errore() when it cannot.
    qint64 contaRighe();
    QString errore() const { return m_errore; }

    // The sheets of a workbook, for a window's choice; empty with `errore`.
    static QStringList elencoFogli(const QString &percorso, QString *errore = nullptr);

private:
    bool fallito(const QString &motivo);

    std::unique_ptr<SorgenteFoglio> m_sorgente;
    QString m_percorso;
    QStringList m_fogli;
    int m_indice = 0;
    QString m_errore;
    // The row read ahead past a gap of empty rows.
    qint64 m_prossimaRiga = 0;
    qint64 m_numeroAttesa = 0;
    std::vector<Cella> m_attesa;
    bool m_inAttesa = false;
    qint64 m_ultima = 0;
};

} // namespace vardof::sheets
