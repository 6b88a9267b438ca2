#pragma once

// The stored queries the demo archive comes with, so the registry's history
// has something to list, filter, open and save from the first run.

#include <QString>

namespace vardof::app {

// Prepares the stored-query and classification tables of the archive and
// stores the demo's queries with their classifications. Throws db::Error.
void storeDemoQueries(const QString &archivePath);

// A query definition file, as "Salva Query su File" writes one, in the
// folder `work` (clienti_roma.txt: the customers of Rome), for
// `vardof query --importa` and "Carica Query da File" to read. Throws
// std::runtime_error when it cannot be written.
void writeDemoQueryDefinition(const QString &work);

} // namespace vardof::app
