#pragma once

// The copy of the answer into a new table of its database, by INSERT ...
// SELECT.

#include "output/SessioneEsportazione.h"

namespace vardof::output {

class EsportaTabella : public SessioneEsportazione
{
public:
    using SessioneEsportazione::SessioneEsportazione;
    // See Esportatore::CreaCopiaTabellaExportFDB.
    bool esegui(const QString &nome, const QString &dirLavoro);

private:
    // The table `nome` may be made: refused (told) when it exists and is
    // kept, dropped when it is a TMP table the user agrees to replace.
    bool liberaDestinazione(db::Transaction &tra, const QString &nome);
};

} // namespace vardof::output
