#pragma once

// What the writer and the reader of the definition files share: the chain
// markers, the section tags of the format and the archive a definition's
// Percorso names. Internal to the stored-query engine.

#include "platform/RunFeedback.h"
#include "storedqueries/RegistroQuery.h"

#include <QString>

#include <memory>

namespace vardof::storedqueries::formato {

inline const QString kSuccessiva = QStringLiteral("QUERY SUCCESSIVA");
inline const QString kPrecedente = QStringLiteral("QUERY PRECEDENTE");
inline constexpr int kMostraCatena = 4;

// Whether the line holds the tag anywhere.
bool contiene(const QString &riga, const char *etichetta);
// Whether the line is exactly one of the format's section tags.
bool etichettaNota(const QString &riga);
// A line that stands as a section tag of its own: "<" upper-case letters ">".
bool sembraEtichetta(const QString &riga);

// The archive a definition names in its Percorso, open; none when it names
// none, when it does not open, or (with a warning) when the file is missing:
// the definition then reads and writes the work archive.
std::unique_ptr<AltroArchivio> archivioDelPercorso(const QString &percorso, platform::RunFeedback &avvisi);

} // namespace vardof::storedqueries::formato
