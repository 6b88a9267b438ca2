#pragma once

// What the export formats share inside the engine: the work folder beside a
// target, the step that puts a finished file in place, the quoting of a
// delimited field, the rows a sheet can hold. Not
// installed, not for callers of the exports.

#include "output/Esportazione.h"
#include "platform/OutputFile.h"

#include <QString>

#include <memory>

namespace vardof::output {

inline constexpr qint64 kRigheXls = 65536;
inline constexpr qint64 kRigheXlsx = 1048576;

// A path as the local system writes it.
QString percorsoLocale(const QString &path);

// A file made elsewhere (a converter's output) put at `target` through the
// output file: the target changes only when every byte arrived. False with
// the reason in `errore`.
bool pubblica(const QString &sorgente, const QString &target, QString *errore);

// A private work folder beside the target: its files never show under the
// target's name, and go with the folder (those of a killed export go at the
// next one). nullptr with the reason in `errore`.
std::unique_ptr<platform::WorkFolder> cartellaLavoro(const QString &target, const QString &prefisso, QString *errore);

// A text between double quotes, its double quotes doubled.
QString quotato(const QString &s);

// A delimited field as programs read it (RFC 4180): a value holding the
// separator, a double quote or a line break goes between quotes with its
// quotes doubled; any other value is written as it is.
QString campoDelimitato(const QString &v, QChar separatore);

// "File ... aperto in un'altra sessione".
QString messaggioFileInUso(const QString &file);

} // namespace vardof::output
