#pragma once

// The one check of a name a user types for a new table (the copy of an
// answer, a table made from a file's header, on the window and on the
// command line alike), before it reaches the server.
//
// A name is a plain identifier: letters without accents, digits and "_",
// a letter first, at most 31 characters, no word of the SQL language
// ("ORDER", "USER"); the server then reads it the same
// whether it is written between quotes or not, so every tool (the cleanup
// of the TMP_ tables among them, which names them bare) can reach it. The
// work tables the system makes and drops itself (the answers of chained
// queries TMP_RSUCC..., the import's TMP_DUPLICATI, the stored statements'
// TMP222) are not names for a user's table: they would be dropped under it.

#include <QString>

namespace vardof::core {

inline constexpr int kLunghezzaNomeTabella = 31;

// Why `nome` (blanks around it aside, letters of any case) cannot name a
// new table, in Italian, whole: "Nome della tabella \"MIA TABELLA\" non
// valido: contiene uno spazio...". Empty when it can.
QString motivoNomeTabella(const QString &nome);

} // namespace vardof::core
