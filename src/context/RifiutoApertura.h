#pragma once

// Why a database could not be opened, read from the server's error, and the
// one text that tells the user: the cause first, in Italian, naming the
// database, then the server's own words. The entries and every command show
// the same text, because the connection procedure (OpenOrCreate.h) tells it.

#include "db/Error.h"

#include <QString>

namespace vardof::context {

enum class CausaRifiuto {
    Nessuna,
    InUso,                 // another program holds the file (the engine's exclusive lock)
    AccessoNegato,         // the server refuses the login
    ServerIrraggiungibile, // nobody answers at the server's address
    Inesistente,           // the file is not there (or, on a server, cannot be read)
    CartellaBlocchi,       // the embedded engine cannot write its lock folder
    Altro,
};

struct RifiutoApertura
{
    CausaRifiuto causa = CausaRifiuto::Nessuna;
    QString nome;  // the database name tried
    QString testo; // the server's text
};

// `nome` is the database name the connection was tried on: a local name
// that is not on the disk is missing whatever the engine's words.
RifiutoApertura classificaRifiuto(const db::Error &e, const QString &nome);

// "Accesso al server negato per l'utente SYSDBA: ...", "Server non
// raggiungibile: ...", "Archivio inesistente: ...", ... with the server's
// text on the lines after.
QString messaggioRifiuto(const RifiutoApertura &rifiuto);

} // namespace vardof::context
