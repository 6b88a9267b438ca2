/*
 * Checks and runs the stored synchronisations that copy origin rows missing from a destination
 * table. A TSincroDB is loaded with carica; VerificaElaborazione then opens both databases,
 * resolves both table names through the catalogue and compares columns and primary keys, leaving
 * the result in m_tabelle for the copy. CopiaRecordMancanti hands the copy to CopiaNelMotore or
 * CopiaMancanti and commits the destination transaction once, after the last insert.
 * eseguiSincronizzazioni reads the enabled list, checks every entry, asks for confirmation, then
 * checks each entry again and copies it. Failures travel as ErroreSincro, stops as
 * SincroInterrotta, and chiudi drops transactions and connections between synchronisations.
 */
#include "maintenance/TSincroDB.h"

#include "core/CellFormat.h"
#include "db/Catalog.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "locks/Semafori.h"
#include "maintenance/CopiaMancanti.h"
#include "maintenance/CopiaNelMotore.h"

namespace vardof::maintenance {

namespace {

// Type classes as the client tells them apart: CHAR and VARCHAR are one,
// FLOAT and DOUBLE PRECISION are one, fixed-point numbers one whatever
// their storage.
enum class Classe { Testo, Virgola, Fissa, Smallint, Integer, Bigint, Data, Ora, DataOra, Memo, Blob, Booleano, Altro };

// Maps a catalogue column to the class used for compatibility. An integer-stored type with scale
// above zero is Fissa, so an INTEGER of scale 2 matches a BIGINT of scale 2 but not a plain
// INTEGER.
Classe classOf(const db::TableColumn &c)
{
    switch (c.typeCode) {
    case db::TypeChar:
    case db::TypeVarchar: return Classe::Testo;
    case db::TypeFloat:
    case db::TypeDouble: return Classe::Virgola;
    case db::TypeSmallint: return c.scale > 0 ? Classe::Fissa : Classe::Smallint;
    case db::TypeInteger: return c.scale > 0 ? Classe::Fissa : Classe::Integer;
    case db::TypeBigint: return c.scale > 0 ? Classe::Fissa : Classe::Bigint;
    case db::TypeDate: return Classe::Data;
    case db::TypeTime: return Classe::Ora;
    case db::TypeTimestamp: return Classe::DataOra;
    // Blob subtype 1 is Memo and every other subtype is Blob, so the two never match each other.
    case db::TypeBlob: return c.subType == 1 ? Classe::Memo : Classe::Blob;
    case db::TypeBoolean: return Classe::Booleano;
    default: return Classe::Altro;
    }
}

// The size compared for a class: the length for text and the scale for fixed-point. Every other
// class returns 0 and always passes. For example, a VARCHAR(10) destination fails against a
// VARCHAR(20) origin because 10 < 20.
int sizeOf(const db::TableColumn &c)
{
    switch (classOf(c)) {
    case Classe::Testo: return c.length;
    case Classe::Fissa: return c.scale;
    default: return 0;
    }
}

// Uses the catalogue precision when it is positive, else a default by storage type: 4, 9 or 18 for
// fixed-point, 7 for FLOAT and 15 for DOUBLE. A FLOAT destination is therefore rejected for a
// DOUBLE origin because 7 < 15, even though both are Virgola.
int precisionOf(const db::TableColumn &c)
{
    switch (classOf(c)) {
    case Classe::Fissa:
        if (c.precision > 0)
            return c.precision;
        return c.typeCode == db::TypeSmallint ? 4 : c.typeCode == db::TypeInteger ? 9 : 18;
    case Classe::Virgola: return c.typeCode == db::TypeFloat ? 7 : 15;
    default: return 0;
    }
}

} // namespace

// Only stores the opener; nothing is opened until VerificaElaborazione.
TSincroDB::TSincroDB(DatabaseOpener apertura) : m_apertura(std::move(apertura)) { }

TSincroDB::~TSincroDB()
{
    chiudi();
}

// Each transaction is dropped before its own connection is disconnected, so its rollback still has
// a connection to run on. The keys connection is included because a copy can leave it open.
void TSincroDB::chiudi() noexcept
{
    // A transaction rolls back what it holds when it goes, and never throws
    // doing so (the connection may already be gone).
    m_transazioneOrigine.reset();
    m_transazioneDestinazione.reset();
    m_transazioneChiavi.reset();
    m_origine.disconnect();
    m_destinazione.disconnect();
    m_chiavi.disconnect();
}

void TSincroDB::carica(const SincroFDB &sincro)
{
    // Tipo becomes 1 only when the trimmed kind equals kTipoRecordMancanti. Any other text gives
    // 0, which VerificaElaborazione rejects.
    Tipo = sincro.tipoElaborazione.trimmed() == kTipoRecordMancanti ? 1 : 0;
    DBOrigine = sincro.dbOrigine;
    TabellaOrigine = sincro.tabellaOrigine;
    DBDestinazione = sincro.dbDestinazione;
    TabellaDestinazione = sincro.tabellaDestinazione;
}

// Splits the path into folder and file for the opener. A missing opener, a false return, a
// connection that is not connected afterwards, or a db::Error all end in ErroreSincro carrying the
// given text. The connection is disconnected first, so no half-open connection stays.
void TSincroDB::apri(db::Attachment &connessione, std::unique_ptr<db::Transaction> &transazione,
                     const QString &percorso, const QString &errore)
{
    const auto [cartella, file] = splitDatabasePath(percorso);
    bool aperta = false;
    try {
        aperta = m_apertura && m_apertura(connessione, cartella, file) && connessione.isConnected();
    } catch (const db::Error &) {
        aperta = false;
    }
    if (!aperta) {
        connessione.disconnect();
        throw ErroreSincro(errore);
    }
    // The no-wait transaction is started only once the connection is known to be up.
    transazione = locks::TransazioneNoWait(connessione);
}

namespace {

// A stored name is looked up in the catalogue (the same characters, else as
// the server reads it unquoted) and then always written quoted: beside a
// table "zone" a stored ZONE names ZONE, and a name holding quotes,
// semicolons or "--" is one name that exists or does not.
QString tabellaTrovata(db::Transaction &tra, const QString &written, const QString &failure)
{
    // An empty name from relationName means the table was not found. The SELECT FIRST 1 is opened
    // only to prove the table can be read; its row is never used. Any db::Error becomes the same
    // failure text.
    try {
        const QString table = db::catalog::relationName(tra, written);
        if (table.isEmpty())
            throw ErroreSincro(failure);
        db::Statement s(tra, QStringLiteral("SELECT FIRST 1\n  *\nFROM\n  ") + db::quotedName(table),
                        db::ParamStyle::AsWritten);
        db::ResultSet rs = s.open();
        return table;
    } catch (const db::Error &) {
        throw ErroreSincro(failure);
    }
}

} // namespace

// Begins by closing the previous synchronisation's connections and clearing m_tabelle, so a check
// that fails partway keeps nothing of the one before. Every setting and file is checked before any
// connection is opened.
void TSincroDB::VerificaElaborazione()
{
    chiudi();
    m_tabelle = TabelleSincro();

    if (Tipo == 0)
        throw ErroreSincro(QStringLiteral("Tipo elaborazione non impostata"));
    if (TabellaOrigine.isEmpty())
        throw ErroreSincro(QStringLiteral("Tabella orgine non impostata"));
    if (DBOrigine.isEmpty())
        throw ErroreSincro(QStringLiteral("Database origine non impostato"));
    if (!databaseFileExists(DBOrigine))
        throw ErroreSincro(QStringLiteral("Database origine \"%1\" non trovato").arg(DBOrigine));
    if (TabellaDestinazione.isEmpty())
        throw ErroreSincro(QStringLiteral("Tabella destinazione non impostata"));
    if (DBDestinazione.isEmpty())
        throw ErroreSincro(QStringLiteral("Database destinazione non impostato"));
    if (!databaseFileExists(DBDestinazione))
        throw ErroreSincro(QStringLiteral("Database destinazione \"%1\" non trovato").arg(DBDestinazione));

    apri(m_origine, m_transazioneOrigine, DBOrigine,
         QStringLiteral("Connessione database origine \"%1\" fallita").arg(DBOrigine));
    apri(m_destinazione, m_transazioneDestinazione, DBDestinazione,
         QStringLiteral("Connessione database destinazione \"%1\" fallita").arg(DBDestinazione));

    m_tabelle.origine = tabellaTrovata(*m_transazioneOrigine, TabellaOrigine,
                                       QStringLiteral("Tabella origine \"%1\" non trovata").arg(TabellaOrigine));
    m_tabelle.destinazione =
        tabellaTrovata(*m_transazioneDestinazione, TabellaDestinazione,
                       QStringLiteral("Tabella destinazione \"%1\" non trovata").arg(TabellaDestinazione));
    // Catalogue errors in the comparisons are turned into ErroreSincro with the server's message,
    // because the run's passes catch ErroreSincro and not db::Error.
    try {
        confrontaColonne();
        confrontaChiavi();
    } catch (const db::Error &e) {
        throw ErroreSincro(e.message());
    }
}

// Every origin column has its destination column, of the same kind and no
// smaller.
void TSincroDB::confrontaColonne()
{
    const auto colonneOrigine = db::catalog::relationColumns(*m_transazioneOrigine, m_tabelle.origine);
    const auto colonneDestinazione = db::catalog::relationColumns(*m_transazioneDestinazione, m_tabelle.destinazione);
    // Both column lists are kept in m_tabelle for the statements of the copy.
    m_tabelle.colonneOrigine = colonneOrigine;
    m_tabelle.colonneDestinazione = colonneDestinazione;
    const auto nameOf = [](const db::TableColumn &c) { return c.name; };
    // Only origin columns are checked, so the destination may have extra columns; a missing one
    // stops at the first origin column lacking a match.
    for (const db::TableColumn &o : colonneOrigine) {
        // findColumn gives a negative index when no destination column matches the name.
        const int at = findColumn(colonneDestinazione, o.name, nameOf);
        const db::TableColumn *d = at < 0 ? nullptr : &colonneDestinazione[size_t(at)];
        if (!d)
            throw ErroreSincro(QStringLiteral("Campo \"%1\" origine non presente in destinazione").arg(o.name));
        if (classOf(*d) != classOf(o))
            throw ErroreSincro(QStringLiteral("Incompatibilità campo \"%1\" in destinazione (tipo dato)").arg(o.name));
        if (sizeOf(*d) < sizeOf(o))
            throw ErroreSincro(
                QStringLiteral("Incompatibilità tipo campo \"%1\" in destinazione (dimensione)").arg(o.name));
        if (precisionOf(*d) < precisionOf(o))
            throw ErroreSincro(
                QStringLiteral("Incompatibilità tipo campo \"%1\" in destinazione (precisione)").arg(o.name));
    }
}

void TSincroDB::confrontaChiavi()
{
    // The two keys are compared as lists, so the same names in a different order fail: (A,B)
    // against (B,A) is rejected.
    m_tabelle.chiavi = db::catalog::relationPrimaryKey(*m_transazioneOrigine, m_tabelle.origine);
    if (m_tabelle.chiavi.isEmpty())
        throw ErroreSincro(QStringLiteral("Tabella origine priva di chiave primaria"));
    const QStringList chiaviDestinazione =
        db::catalog::relationPrimaryKey(*m_transazioneDestinazione, m_tabelle.destinazione);
    if (chiaviDestinazione.isEmpty())
        throw ErroreSincro(QStringLiteral("Tabella destinazione priva di chiave primaria"));
    if (chiaviDestinazione != m_tabelle.chiavi)
        throw ErroreSincro(QStringLiteral("Incongruità chiave primaria tra origine e destinazione"));
}

void TSincroDB::EseguiElaborazione()
{
    // Only Tipo 1 has a copy; 0 is already rejected by the check.
    if (Tipo == 1)
        CopiaRecordMancanti();
    else
        throw ErroreSincro(QStringLiteral("Tipo elaborazione non riconosciuta"));
}

void TSincroDB::CopiaRecordMancanti()
{
    m_copiate = 0;
    // Both transactions exist only after a successful VerificaElaborazione. After a failed copy
    // the destination transaction is gone, so the next copy needs a new check.
    if (!m_transazioneDestinazione || !m_transazioneOrigine)
        throw ErroreSincro(QStringLiteral("Elaborazione non verificata"));
    // Commit point: the one commit of this synchronisation's inserts, after
    // the last of them. A failure anywhere before it undoes them all (the
    // transaction is dropped, which rolls it back); synchronisations already
    // committed stay. Nothing is pending after the commit, so the rollback
    // that follows it elsewhere has nothing to undo and is not sent.
    try {
        // Starts as Programma and becomes Motore only when the engine copy's esegui returns true.
        m_percorso = Percorso::Programma;
        // NelMotore first asks fonteEsterna for a source from both database names. With no source,
        // or when esegui returns false, the copy goes through the program instead.
        if (m_metodo == Metodo::NelMotore)
            if (const auto fonte =
                    CopiaNelMotore::fonteEsterna(m_origine.databaseName(), m_destinazione.databaseName())) {
                CopiaNelMotore motore(*m_transazioneOrigine, *m_transazioneDestinazione, m_tabelle, *fonte,
                                      m_avanzamento);
                if (motore.esegui()) {
                    m_copiate = motore.copiate();
                    m_percorso = Percorso::Motore;
                }
            }
        if (m_percorso == Percorso::Programma) {
            // A NelMotore copy that falls back to the program runs as Confronto.
            const Metodo metodo = m_metodo == Metodo::NelMotore ? Metodo::Confronto : m_metodo;
            // Only Confronto opens a third connection, to the destination, for its keys. For
            // ConteggioPerRiga the keys transaction stays empty and a null pointer is passed.
            if (metodo == Metodo::Confronto)
                apri(m_chiavi, m_transazioneChiavi, DBDestinazione,
                     QStringLiteral("Connessione database destinazione \"%1\" fallita").arg(DBDestinazione));
            CopiaMancanti copia(*m_transazioneOrigine, *m_transazioneDestinazione, m_tabelle, metodo, m_avanzamento,
                                m_transazioneChiavi.get());
            m_copiate = copia.esegui();
        }
        // The keys connection is closed before the commit, on either path.
        m_transazioneChiavi.reset();
        m_chiavi.disconnect();
        // From the last copy's commit on, a stop undoes nothing and the run
        // reports what it did; a stop that came first undoes this copy.
        if (m_avanzamento && !(m_ultima ? m_avanzamento->commitPoint() : !m_avanzamento->interruptRequested()))
            throw SincroInterrotta();
        // Reached only when the stop test passed: for the last copy when commitPoint() returned
        // true, for an earlier one when no interruption was requested.
        try {
            m_transazioneDestinazione->commitRetaining();
        } catch (const db::Error &e) {
            // Told like every other failure of the copy (the run catches
            // ErroreSincro only).
            throw ErroreSincro(e.message());
        }
    } catch (...) {
        // Handles any exception: it closes the keys connection and drops the destination
        // transaction, which undoes this copy's inserts. It then resets progress and the count to
        // zero and rethrows the same exception. The origin transaction is kept.
        m_transazioneChiavi.reset();
        m_chiavi.disconnect();
        m_transazioneDestinazione.reset();
        if (m_avanzamento)
            m_avanzamento->progress(0);
        m_copiate = 0;
        throw;
    }
    // Progress is also reset to zero after a committed copy.
    if (m_avanzamento)
        m_avanzamento->progress(0);
}

// ---- the run ------------------------------------------------------------------

namespace {

// Builds the message heading. With codice 5, no title and "fallita" it gives "Elaborazione cod. 5
// fallita:". With title "Prova" it gives "Elaborazione cod. 5 (Titolo "Prova") fallita:". The
// two-argument arg fills %2 and %3 in one pass, so a percent sign in the title is not read as a
// marker.
QString named(const SincroFDB &s, const QString &what)
{
    if (s.titolo.isEmpty())
        return QStringLiteral("Elaborazione cod. %1 %2:").arg(s.codice).arg(what);
    return QStringLiteral("Elaborazione cod. %1 (Titolo \"%2\") %3:").arg(s.codice).arg(s.titolo, what);
}

} // namespace

namespace {

// The checking pass: every synchronisation checked before any runs. False,
// told to the user, at the first that cannot run.
bool verificaTutte(TSincroDB &sincro, const std::vector<SincroFDB> &list, platform::RunFeedback &feedback,
                   FasiSincro &fase)
{
    // Entries are checked in list order. analisiFinita is called on both the failing and the
    // successful ending.
    fase.analisiIniziata();
    for (const SincroFDB &s : list) {
        sincro.carica(s);
        try {
            sincro.VerificaElaborazione();
        } catch (const ErroreSincro &e) {
            fase.analisiFinita();
            feedback.tell(platform::Warning,
                          named(s, QStringLiteral("non eseguibile")) + QLatin1Char('\n') + e.message());
            return false;
        }
        feedback.keepAlive();
    }
    // Closes after the last check; the execution pass reopens everything.
    sincro.chiudi();
    fase.analisiFinita();
    return true;
}

// The execution pass: each synchronisation checked again, copied and
// committed in turn; the first failure or interruption ends the run.
EsitoSincro eseguiTutte(TSincroDB &sincro, const std::vector<SincroFDB> &list, platform::RunFeedback &feedback,
                        FasiSincro &fase)
{
    const int n = int(list.size());
    fase.esecuzioneIniziata();
    // The feedback becomes the progress and stop source of every copy.
    sincro.setAvanzamento(&feedback);
    qint64 copiate = 0;
    const auto righe = [&copiate] {
        return QStringLiteral("Righe copiate: ") + core::groupedText(QString::number(copiate));
    };
    for (int i = 0; i < n; ++i) {
        const SincroFDB &s = list[size_t(i)];
        fase.elaborazione(i + 1, n, platform::percentOf(i + 1, n));
        feedback.keepAlive();
        sincro.carica(s);
        // Only the entry at n - 1 has its commit as the run's point of no return.
        sincro.setUltima(i == n - 1);
        try {
            // Checked again because the checking pass closed its connections and the data may have
            // changed since then.
            sincro.VerificaElaborazione();
            sincro.EseguiElaborazione();
            // The running total grows only after the entry's commit, so an undone copy never
            // counts.
            copiate += sincro.righeCopiate();
            feedback.line(named(s, QStringLiteral("completata")) + QLatin1Char(' ')
                          + (sincro.percorso() == TSincroDB::Percorso::Motore
                                 ? QStringLiteral("righe copiate dal database destinazione stesso: ")
                                 : QStringLiteral("righe copiate tramite il programma: "))
                          + core::groupedText(QString::number(sincro.righeCopiate())));
            fase.elaborazioneCompletata(s, sincro.righeCopiate());
        } catch (const ErroreSincro &e) {
            // The first failure ends the run; later entries are not run, and earlier ones stay
            // committed.
            sincro.chiudi();
            fase.esecuzioneFinita();
            feedback.tell(platform::Warning, named(s, QStringLiteral("fallita")) + QLatin1Char('\n') + e.message());
            return EsitoSincro::Fallita;
        } catch (const SincroInterrotta &) {
            sincro.chiudi();
            fase.esecuzioneFinita();
            feedback.line(named(s, QStringLiteral("interrotta"))
                          + QStringLiteral(" le righe copiate sono state annullate"));
            // The window tells it in a box, with what the run kept.
            feedback.tell(platform::Warning,
                          QStringLiteral("Elaborazione interrotta\nElaborazioni completate: %1 di %2\n").arg(i).arg(n)
                              + righe()
                              + QStringLiteral("\nL'elaborazione in corso è stata annullata: nessuna "
                                               "sua riga è copiata"));
            return EsitoSincro::Interrotta;
        }
    }
    // Reached only when every entry was committed.
    sincro.chiudi();
    fase.esecuzioneFinita();
    feedback.tell(platform::Information, QStringLiteral("Elaborazione completata\n") + righe());
    return EsitoSincro::Completata;
}

} // namespace

EsitoSincro eseguiSincronizzazioni(db::Transaction &transazione, const DatabaseOpener &opener,
                                   platform::RunFeedback &feedback, FasiSincro *fasi, TSincroDB::Metodo metodo)
{
    // Without fasi, a local FasiSincro is used whose steps all do nothing.
    FasiSincro nessuna;
    FasiSincro &fase = fasi ? *fasi : nessuna;
    std::vector<SincroFDB> list;
    try {
        // A read failure of the list is told as an Error and ends the run before anything is
        // opened.
        list = ArchivioLavori(transazione).leggiSincroAbilitate();
    } catch (const db::Error &e) {
        feedback.tell(platform::Error, e.message());
        return EsitoSincro::Fallita;
    }
    if (list.empty()) {
        feedback.tell(platform::Warning, QStringLiteral("Nessuna elaborazione da eseguire"));
        return EsitoSincro::Nessuna;
    }
    TSincroDB sincro(opener);
    sincro.setMetodo(metodo);
    // A single entry that cannot run stops the whole run before any copy.
    if (!verificaTutte(sincro, list, feedback, fase))
        return EsitoSincro::NonEseguibile;
    const int n = int(list.size());
    // Declining the question returns Annullata with nothing copied.
    if (!feedback.confirm(QStringLiteral("Trovate %1 elaborazioni da eseguire: avviare l'esecuzione?").arg(n)))
        return EsitoSincro::Annullata;
    return eseguiTutte(sincro, list, feedback, fase);
}

} // namespace vardof::maintenance
