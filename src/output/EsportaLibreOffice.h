#pragma once

// The exports LibreOffice converts: our XLSX made into XLS or XLSX (so that
// both look as our XLSX does), and "Excel L", a UTF-8 text converted to XLS.

#include "output/EsportaXlsx.h"

namespace vardof::output {

class TSofficeConvertTo;

class EsportaLibreOffice : public EsportaXlsx
{
public:
    using EsportaXlsx::EsportaXlsx;
    // See Esportatore::EsportaLibreOffice and Esportatore::EsportaExcelL.
    bool esegui(int formato, const QString &file, bool intestazione, const QString &dirProgramma);
    bool excelL(const QString &file, bool tuttoTesto, const OpzioniTesto &opzioni, const QString &dirProgramma);

private:
    // The converter's folder and the target, checked before the answer is read.
    bool verificaConvertitore(const QString &dirProgramma, const QString &file);
    // Runs the conversion, stoppable from the run feedback; false once told.
    bool converti(TSofficeConvertTo &conv);
};

} // namespace vardof::output
