#pragma once

// The three tables of the stored queries, kept in the work database:
// STOQUER (one row per stored query), STOINT (its interrogation rows) and
// STOASP (the appearance of its answer columns).
//
// Who owns what: the registry window prepares the tables each time it opens
// (PreparaTabelleQuery) and numbers its rows; the query engine reads and
// writes the STOINT and STOASP rows of one key at a time. Nothing here opens
// a message box: the few messages the preparation and the renumbering give
// go through the run feedback the caller passes.
//
// Failures: statements the server rejects throw db::Error unless a function
// says it catches them (the widenings of PreparaTabelleQuery report and go
// on, as the registry must still open over an old layout).

#include "db/Attachment.h"
#include "db/Transaction.h"
#include "platform/RunFeedback.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vardof::querystore {

// Keys of a query's rows in STOINT and STOASP: (0, STOQUER.Codice) for a
// stored query, (2000, n) for a query chained to another, (1000, any) for
// a query whose appearance is not stored.
inline constexpr int kCodice1Storico = 0;
inline constexpr int kCodice1Catena = 2000;
inline constexpr int kCodice1SenzaAspetto = 1000;

// What the preparation and the renumbering tell the user.
// The CREATE TABLE statements, line by line as they are sent.
QStringList creaStoQuer();
QStringList creaStoInt();
QStringList creaStoAsp();

// Creates the missing tables and widens older layouts, in the order
// STOINT, STOASP, STOQUER, then the missing STOQUER columns. The registry's
// classification tables come on top of these, from the registry's own
// preparation (storedqueries::PreparaTabelleRegistro). Silent when the
// layout is current. A failed ALTER is
// reported through `avvisi` and the preparation goes on; a failed CREATE
// throws db::Error (the registry cannot open without its tables).
// `tra` is the work context's transaction.
void PreparaTabelleQuery(db::Transaction &tra, platform::RunFeedback &avvisi);

// ---- numbering of STOQUER rows ---------------------------------------------

// By insertion: a committed STOQUER row with only CODICE set, in a
// no-wait transaction of its own. Returns the new code; throws db::Error
// (nothing inserted) when the server refuses, e.g. when two users collide.
int NuovoCodiceInserimento(db::Attachment &att);
// The INSERT ... RETURNING lines it sends.
QStringList sqlNuovoCodiceInserimento();

// By position: the last CODICE in key order plus 1, 1 for an empty table.
// Read in `tra`; nothing is written.
int NuovoCodicePosizione(db::Transaction &tra);

// Across databases: the greater of MAX(CODICE) in the work database and in
// the database `percorso` (opened through ApriOCreaDatabase, 0 when it
// cannot be opened or read), plus 1. `percorso` is a full file name; the
// folder is split at '\' or '/'. What the opening tells goes to `avvisi`.
int NuovoCodiceTraDatabase(db::Transaction &tra, const QString &percorso, platform::RunFeedback &avvisi);
// The MAX(CODICE) read (0 for an empty table or a failed read).
int MassimoCodice(db::Transaction &tra);
// How the other database is opened: a seam of platform/Hooks.h that tests
// replace (no dati.ini, no server); none installed: ApriOCreaDatabase.
// Returns false when it cannot be opened.
struct ApriDatabase
{
    using Funzione = std::function<bool(db::Attachment &c, const QString &percorso)>;
    static Funzione predefinita() { return {}; }
};
// Opens the database `percorso` (a full file name) on `c` through that seam,
// else through ApriOCreaDatabase, which tells `avvisi` what the user must
// know. True when it opened.
bool ApriAltroArchivio(db::Attachment &c, const QString &percorso, platform::RunFeedback &avvisi);

// The Codice2 of a new chained query: MAX(Codice2) of the STOINT rows with
// Codice1 2000, plus 1; 1 when there is none.
double NuovoCodiceCatena(db::Transaction &tra);

// Renumbers stored query `vecchio` to `nuovo` in the work database. Refuses
// (returns false, changes nothing) when `nuovo` is taken in STOQUER, STOINT
// or STOASP, with one plain message that says the number is taken
// (messaggioCodiceOccupato). Otherwise moves the
// STOQUER row, its STOINT and STOASP rows and the back links
// ("QUERY PRECEDENTE") of its chained queries, each statement committed
// keeping the context. Throws db::Error when one of the updates fails (the
// earlier ones stay).
bool RiassegnaNumero(db::Transaction &tra, int vecchio, int nuovo, platform::RunFeedback &avvisi);
// The tables among STOQUER, STOINT and STOASP where stored query `nuovo`
// already has rows (the check RiassegnaNumero makes first), and its message
// in the user's words: "Il numero 7 è già di un'altra query: indicarne un
// altro" (or, with rows left only in STOINT or STOASP, that the number is
// not free).
QStringList tabelleConCodice(db::Transaction &tra, int nuovo);
QString messaggioCodiceOccupato(int nuovo, const QStringList &tabelle);

// ---- rows of one query key ------------------------------------------------

struct RigaStoInt
{
    int Numero = 0;
    QString Nome;
    int Mostra = 0;
    QString Condizione;
};

struct RigaStoAsp
{
    int NCampo = 0;
    QString NomeCampo;
    int Dim = 0;
    int Vis = 1;
    int Pos = 0;
    int Raggruppa = 0;
};

// Reading in Numero / NCampo order; saving deletes every row of the key
// then inserts the given ones, committing (retaining) at the end. A save
// that fails part-way takes back its own delete and inserts (the rows of
// the key stay as they were) and throws db::Error; whatever else the
// transaction holds is left alone. The ...SenzaCommit forms do the writes
// only, for a caller that makes them part of a larger unit.
std::vector<RigaStoInt> leggiStoInt(db::Transaction &tra, int codice1, double codice2);
void scriviStoInt(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoInt> &righe);
void scriviStoIntSenzaCommit(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoInt> &righe);
std::vector<RigaStoAsp> leggiStoAsp(db::Transaction &tra, int codice1, double codice2);
void scriviStoAsp(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoAsp> &righe);

void scriviStoAspSenzaCommit(db::Transaction &tra, int codice1, double codice2, const std::vector<RigaStoAsp> &righe);
// Deletes every row of a key from "STOINT" or "STOASP", committing (retaining).
void eliminaChiave(db::Transaction &tra, const QString &tabella, int codice1, double codice2);

// Codice2 as statements write it: a plain whole number, no separators.
QString testoCodice2(double codice2);

} // namespace vardof::querystore
