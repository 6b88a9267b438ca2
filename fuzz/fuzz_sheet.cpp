// The reader of spreadsheets: any bytes named as an XLSX, an ODS or an XLS,
// as a damaged or hostile workbook would come. Refused or read, never more:
// the rows come numbered in order. (The count is a pass by bytes: a row
// inside a comment counts there and not here, so the two are not compared.)

#include "FuzzSupport.h"

#include "sheets/LettoreFoglio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vardof::sheets;
    for (const char *nome : {"foglio.xlsx", "foglio.ods", "foglio.xls"}) {
        const QString path = vardof::fuzz::writeFile(QString::fromLatin1(nome), data, size);
        LettoreFoglio lettore;
        if (!lettore.apri(path)) {
            VARDOF_FUZZ_CHECK(!lettore.errore().isEmpty());
            continue;
        }
        (void)lettore.contaRighe();
        if (!lettore.riavvolgi())
            continue;
        qint64 numero = 0, ultima = 0;
        std::vector<Cella> celle;
        while (lettore.leggiRiga(numero, celle)) {
            VARDOF_FUZZ_CHECK(numero == ultima + 1);
            ultima = numero;
        }
    }
    return 0;
}
