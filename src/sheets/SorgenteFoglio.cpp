/*
 * Default ultimaRiga: a full prossima pass after inizia that keeps the last row number, or -1 when
 * either step fails.
 */
#include "sheets/SorgenteFoglio.h"

namespace vardof::sheets {

qint64 SorgenteFoglio::ultimaRiga(int indice)
{
    QString motivo;
    if (!inizia(indice, motivo))
        return -1;
    qint64 numero = 0, ultima = 0;
    std::vector<Cella> celle;
    while (prossima(numero, celle))
        ultima = numero;
    return errore().isEmpty() ? ultima : -1;
}

} // namespace vardof::sheets
