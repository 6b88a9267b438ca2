#pragma once

// The history of the stored-query registry without its window: the
// transaction the list of stored queries reads in, the record lock that
// keeps two users from editing one stored query, and each record operation
// of the history (new, save, cancel, delete, duplicate, renumber, the move
// to another archive, the definition files) as one call.
//
// Who owns what: the caller lends the work database and the run feedback
// for the object's lifetime. The list's transaction and the lock's no-wait
// transaction are this object's: when it goes the lock is rolled back and
// the list committed. The list the caller shows reads in transazione();
// an operation that writes first calls `chiudiLista` (set by the caller),
// so that the list is read again afterwards, not kept open across a write.
//
// Failures: every question, refusal and server error of an operation goes
// through the run feedback, with the texts the registry shows; an
// operation answers what the list should do next. Only rinnova() throws
// db::Error, for the caller that reopens its list in the same step.

#include "db/Attachment.h"
#include "db/Transaction.h"
#include "platform/RunFeedback.h"
#include "storedqueries/DefinizioneQuery.h"
#include "storedqueries/RegistroQuery.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vardof::locks {
class TDBRecordLocker;
}

namespace vardof::storedqueries {

class RegistroStorico
{
public:
    RegistroStorico(db::Attachment &att, platform::RunFeedback &avvisi);
    ~RegistroStorico();
    RegistroStorico(const RegistroStorico &) = delete;
    RegistroStorico &operator=(const RegistroStorico &) = delete;

    // Called before an operation writes; empty: nothing to close.
    std::function<void()> chiudiLista;

    // The list's transaction started afresh (what it held committed), the
    // record locker prepared the first time. False, told, on failure.
    bool apri();
    bool aperto() const { return m_tra != nullptr; }
    // The list's transaction; apri() first.
    db::Transaction &transazione() { return *m_tra; }
    // Commits what the list's transaction holds and starts it again, so
    // that the list reads what others committed. Throws db::Error.
    void rinnova();
    // Commits keeping the transaction's context (closing the history); a
    // failure is told.
    void conferma();

    // Locks the row of `codice` for editing: false when it is gone ("Record
    // eliminato in un'altra sessione"), held by another session ("Record
    // impegnato in un'altra sessione") or the lock fails, each told.
    bool blocca(int codice);
    // Gives the lock up; a broken connection holds no lock either.
    void libera();

    // ---- record operations -------------------------------------------------------

    // A new row taken by insertion; none, told ("Fallito inserimento nuovo
    // record:"), when the server refuses.
    std::optional<int> nuovo();
    // Posts the row being edited with the save check. False when it stays in
    // edit (answered No, or refused by the server: told), locked again.
    bool memorizza(RigaStoQuer riga);
    // Leaves the edit of `codice`; a row just created (`appenaCreata`) is
    // deleted again (a failure told, to delete it by hand).
    void annulla(int codice, bool appenaCreata);
    // Deletes stored query `codice` with its rows once the user confirms,
    // the row locked while the question is shown. False when nothing was
    // tried (the lock refused, or the user cancelled).
    bool elimina(int codice);
    // Duplicates stored query `codice` once the user confirms: the code the
    // list should show next (the copy, or the source when the copy was not
    // made); none when the user declined.
    std::optional<int> duplica(int codice);
    // Gives stored query `vecchio` the code the user typed in `risposta`:
    // none when the answer is empty or not a positive whole number (told)
    // or the code is taken (told, the list untouched); else the code the
    // list should show (the new one, or the old one after a failure).
    std::optional<int> rinumera(int vecchio, const QString &risposta);
    // The row being edited moves to the archive `percorso`: it takes a
    // number free in both databases, saved without the question, the lock
    // following it. The new code; none (told, the old row locked again)
    // when the server refuses.
    std::optional<int> spostaSuArchivio(RigaStoQuer riga, int vecchio, const QString &percorso);
    // The stored row of `codice` as it is now, for the query window; none
    // (told) when it was deleted in another session or cannot be read.
    std::optional<RigaStoQuer> rigaDaInterrogare(int codice);

    // ---- definition files ------------------------------------------------------------

    // The lines of stored query `codice` as its definition file holds them;
    // none, told, when they cannot be made.
    std::optional<QStringList> definizione(int codice);
    // Writes a definition file; a failure is told with the system's reason.
    bool scriviDefinizione(const QString &file, const QStringList &righe);
    // Reads a definition file into the registry and tells the outcome. False
    // when the file does not open (told, nothing touched); else `ultimo` is
    // the last stored query it added, if any.
    bool caricaDefinizione(const QString &file, std::optional<int> &ultimo);

private:
    void primaDiScrivere();

    db::Attachment &m_att;
    platform::RunFeedback &m_avvisi;
    std::unique_ptr<db::Transaction> m_tra;
    std::unique_ptr<db::Transaction> m_traBlocco;
    std::unique_ptr<locks::TDBRecordLocker> m_locker;
};

} // namespace vardof::storedqueries
