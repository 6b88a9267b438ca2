#pragma once

// The delimited or fixed-length text export: CP1252, CR LF, the fields as
// the text exports write them (testoCampoTesto).

#include "output/SessioneEsportazione.h"

namespace vardof::output {

class EsportaTesto : public SessioneEsportazione
{
public:
    using SessioneEsportazione::SessioneEsportazione;
    // See Esportatore::EsportaTesto.
    bool esegui(const QString &file, const OpzioniTesto &opzioni);
};

} // namespace vardof::output
