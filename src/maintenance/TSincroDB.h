#pragma once

// Fast synchronisation: copies every origin row whose primary key is missing
// from the destination table; rows already there are never touched. One
// TSincroDB serves a whole run: it is loaded with one stored
// synchronisation at a time, checked (VerificaElaborazione) and executed.
// Both connections use no-wait snapshot transactions. A failed copy undoes
// every insert of that synchronisation and nothing else.
//
// Failures are thrown as ErroreSincro carrying the text shown to the user.

#include "db/Attachment.h"
#include "db/Catalog.h"
#include "db/Transaction.h"
#include "maintenance/ArchivioLavori.h"
#include "maintenance/DatabaseOpener.h"
#include "platform/RunFeedback.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace vardof::maintenance {

class ErroreSincro : public std::runtime_error
{
public:
    explicit ErroreSincro(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A copy stopped at a row because the feedback asked for it; what the
// synchronisation had inserted is undone like on a failure.
class SincroInterrotta : public std::exception
{
public:
    const char *what() const noexcept override { return "sincronizzazione interrotta"; }
};

// The two tables of a synchronisation as its check found them: every
// statement names them, and their columns, quoted.
struct TabelleSincro
{
    QString origine;      // as the origin's catalogue holds it
    QString destinazione; // as the destination's catalogue holds it
    QStringList chiavi;   // the primary key, the same on both sides
    std::vector<db::TableColumn> colonneOrigine;
    std::vector<db::TableColumn> colonneDestinazione;
};

class TSincroDB
{
public:
    // How missing keys are found. NelMotore lets the destination's engine
    // read the origin and copy the missing rows itself where it reaches the
    // origin (both local files, or one server for both), else goes on as
    // Confronto. Confronto reads the destination keys beside the origin's
    // ordered rows on a connection of its own (a whole-number key in order,
    // other keys asked a block of origin keys at a time), holding none of
    // them; ConteggioPerRiga runs one prepared count on
    // the destination per origin row (kept to measure the difference and to
    // check that every way copies the same rows).
    enum class Metodo { NelMotore, Confronto, ConteggioPerRiga };
    // The way the last copy went: the rows through this program, or
    // copied by the destination's engine.
    enum class Percorso { Programma, Motore };

    explicit TSincroDB(DatabaseOpener apertura);
    ~TSincroDB(); // rolls back and closes both connections
    TSincroDB(const TSincroDB &) = delete;
    TSincroDB &operator=(const TSincroDB &) = delete;

    void carica(const SincroFDB &sincro);

    int Tipo = 0; // 1 for the known kind
    QString DBOrigine;
    QString TabellaOrigine;
    QString DBDestinazione;
    QString TabellaDestinazione;

    void setMetodo(Metodo metodo) { m_metodo = metodo; }
    // ProgressAvanzamento: progress and keep-alive of the copy, and its
    // interruption request, read before each row is written (a batch of
    // missing rows between two reads at most); may be null. An interrupted
    // copy throws SincroInterrotta with nothing of it committed.
    void setAvanzamento(platform::RunFeedback *feedback) { m_avanzamento = feedback; }
    // The copy is the run's last: its commit is the run's point of no
    // return (the feedback's commitPoint()). Before an earlier copy's
    // commit an interruption asked for meanwhile undoes that copy.
    void setUltima(bool ultima) { m_ultima = ultima; }

    void VerificaElaborazione();
    void EseguiElaborazione();
    void CopiaRecordMancanti();

    const QStringList &chiavi() const { return m_tabelle.chiavi; }
    qint64 righeCopiate() const { return m_copiate; }
    Percorso percorso() const { return m_percorso; }
    void chiudi() noexcept;

private:
    void apri(db::Attachment &connessione, std::unique_ptr<db::Transaction> &transazione, const QString &percorso,
              const QString &errore);
    void confrontaColonne();
    void confrontaChiavi();

    DatabaseOpener m_apertura;
    db::Attachment m_origine;
    db::Attachment m_destinazione;
    std::unique_ptr<db::Transaction> m_transazioneOrigine;
    std::unique_ptr<db::Transaction> m_transazioneDestinazione;
    // The destination's keys read in order during a copy through the
    // program, on a connection of their own.
    db::Attachment m_chiavi;
    std::unique_ptr<db::Transaction> m_transazioneChiavi;
    // Found by VerificaElaborazione.
    TabelleSincro m_tabelle;
    Metodo m_metodo = Metodo::NelMotore;
    platform::RunFeedback *m_avanzamento = nullptr;
    bool m_ultima = false;
    qint64 m_copiate = 0;
    Percorso m_percorso = Percorso::Programma;
};

// What the run shows besides its feedback: the checking message window, the
// "Comunicazione" window with its two bars (the feedback's progress is the
// bar of the current copy).
class FasiSincro
{
public:
    virtual ~FasiSincro() = default;
    virtual void analisiIniziata() { }
    virtual void analisiFinita() { }
    virtual void esecuzioneIniziata() { }
    virtual void elaborazione(int /*i*/, int /*n*/, int /*percentuale*/) { }
    // After a synchronisation was committed, with the rows it copied.
    virtual void elaborazioneCompletata(const SincroFDB & /*sincro*/, qint64 /*righeCopiate*/) { }
    virtual void esecuzioneFinita() { }
};

// Interrotta: the feedback asked to stop during a copy; that
// synchronisation was undone, the ones committed before it stay.
enum class EsitoSincro { Nessuna, NonEseguibile, Annullata, Fallita, Interrotta, Completata };

// The whole run of the enabled synchronisations stored in the work
// database: checking pass, confirmation, execution pass. Messages and the
// question go to `feedback`, the windows' steps to `fasi` when given.
EsitoSincro eseguiSincronizzazioni(db::Transaction &transazione, const DatabaseOpener &opener,
                                   platform::RunFeedback &feedback, FasiSincro *fasi = nullptr,
                                   TSincroDB::Metodo metodo = TSincroDB::Metodo::NelMotore);

} // namespace vardof::maintenance
