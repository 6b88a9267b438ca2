#pragma once

// The XLSX export, written directly: numbers as numbers, dates as dates,
// text as text, a bold header.

#include "output/SessioneEsportazione.h"

namespace vardof::output {

class EsportaXlsx : public SessioneEsportazione
{
public:
    using SessioneEsportazione::SessioneEsportazione;
    // See Esportatore::EsportaXlsx.
    bool esegui(const QString &file);

protected:
    // The answer as an XLSX workbook in the sheet's work folder: the bold
    // header of the field names, then the rows as cells of their kind
    // (dates dd/mm/yyyy, grouped amounts #,##0.00); `primaRiga`, when
    // given, alone on the row above the header. Its path, empty after
    // fallito().
    QString scriviCartella(CursoreRisposta &cur, const Foglio &foglio, const QString &file, const QString &primaRiga);
};

} // namespace vardof::output
