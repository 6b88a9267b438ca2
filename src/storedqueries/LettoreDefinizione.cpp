// The reader of the definition files: one line at a time through the
// states of the format, the rows stored as they come in the registry's
// transaction (and the archive's), all of a file or nothing.

#include "storedqueries/DefinizioneQuery.h"

#include "core/CellFormat.h"
#include "core/TypedInput.h"
#include "db/Error.h"
#include "db/Statement.h"
#include "platform/TextFile.h"
#include "querystore/StoredQueryTables.h"
#include "storedqueries/FormatoDefinizione.h"

#include <algorithm>
#include <memory>

namespace vardof::storedqueries {

namespace {

using namespace formato;

// Thrown for a value taken from the line before the current one. leggiTutto catches it before
// ErroreDefinizione, from which it derives, and reports that earlier line's number.
class ErroreRigaPrecedente : public ErroreDefinizione
{
public:
    using ErroreDefinizione::ErroreDefinizione;
};

// "70.000 caratteri"
QString caratteri(qsizetype n)
{
    // The count is grouped by core::groupedText, and exactly 1 takes the singular "1 carattere".
    return core::groupedText(core::integerText(n))
           + (n == 1 ? QStringLiteral(" carattere") : QStringLiteral(" caratteri"));
}

// Blanks around the number are dropped, so " 12 " gives 12, while "", "1,5" and "abc" give no
// value.
std::optional<int> intero(const QString &testo)
{
    bool ok = false;
    const int v = testo.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// A nullable integer field: empty is NULL, anything else must be a number.
bool interoONullo(const QString &testo, db::FieldValue &valore)
{
    // Only a truly empty field is NULL. " " is not empty: it trims to nothing in intero, fails to
    // convert and so refuses the line.
    if (testo.isEmpty()) {
        valore.reset();
        return true;
    }
    const std::optional<int> v = intero(testo);
    if (!v)
        return false;
    valore = db::Value(qint64(*v));
    return true;
}

} // namespace

// Only references are kept, so the attachments, transactions and feedback must outlive the reader.
LettoreDefinizione::LettoreDefinizione(db::Attachment &lavoro, db::Transaction &traLavoro, db::Attachment &righe,
                                       db::Transaction &traRighe, const QString &archivioRighe,
                                       platform::RunFeedback &avvisi)
    : m_lavoro(lavoro)
    , m_traLavoro(traLavoro)
    , m_righe(righe)
    , m_traRighe(traRighe)
    , m_archivioRighe(archivioRighe)
    , m_avvisi(avvisi)
{
}

// m_blocchi is 0 before the first block and 1 inside it, which gives kCodice1Storico. The second
// and later blocks of a chain give kCodice1Catena, matching the keys the writer uses.
int LettoreDefinizione::codice1Atteso() const
{
    return m_blocchi <= 1 ? querystore::kCodice1Storico : querystore::kCodice1Catena;
}

void LettoreDefinizione::verificaTesto(db::Transaction &tra, const QString &tabella, const QString &colonna,
                                       const QString &campo, const QString &valore, bool rigaPrecedente)
{
    // The exception type decides which line number leggiTutto reports: the current one, or the one
    // before.
    const auto rifiuta = [rigaPrecedente](const QString &motivo) {
        if (rigaPrecedente)
            throw ErroreRigaPrecedente(motivo);
        throw ErroreDefinizione(motivo);
    };
    // Each column's length is read from the catalog once per reader and kept under "TABLE.COLUMN".
    // The name is compared ignoring case, and a column that is not found keeps 0, which turns the
    // length test off.
    const QString chiave = tabella + QLatin1Char('.') + colonna;
    auto it = m_lunghezze.find(chiave);
    if (it == m_lunghezze.end()) {
        int lunghezza = 0;
        for (const db::TableColumn &c : db::catalog::columns(tra, tabella))
            if (c.name.compare(colonna, Qt::CaseInsensitive) == 0)
                lunghezza = c.length;
        it = m_lunghezze.emplace(chiave, lunghezza).first;
    }
    // The length is compared in QString characters. A 45-character title against a length of 40 is
    // refused as "titolo troppo lungo (45 caratteri, al massimo 40)".
    if (it->second > 0 && valore.size() > it->second) {
        // The field names that are feminine in Italian: "condizione", "tabella", "classificazione".
        const bool femminile = campo.startsWith(QLatin1String("condizione")) || campo == QLatin1String("tabella")
                               || campo.startsWith(QLatin1String("classificazione"));
        rifiuta(QStringLiteral("%1 %2 (%3, al massimo %4)")
                    .arg(campo, femminile ? QStringLiteral("troppo lunga") : QStringLiteral("troppo lungo"),
                         caratteri(valore.size()), core::groupedText(core::integerText(it->second))));
    }
    // The length test runs first, so a text that is both too long and holds a character outside
    // CP1252 is told as too long.
    const QString carattere = core::firstNonCp1252(valore);
    if (!carattere.isEmpty())
        rifiuta(campo + QStringLiteral(": ") + core::nonCp1252Reason(carattere));
}

void LettoreDefinizione::AcquisisciRiga(const QString &riga, const QString &precedente)
{
    // Once the save check has been answered No, every further line is ignored.
    if (m_annullata)
        return;
    // The unknown-section test runs only between <TESTAFILE> and <FINEFILE>, so the header lines
    // and anything after the end are free. Inside that range, "<TESTAALTRO>" is refused as
    // "sezione sconosciuta <TESTAALTRO>".
    if (m_stato != Stato::Commenti && m_stato != Stato::FineFile && sembraEtichetta(riga)
        && !etichettaNota(riga.trimmed()))
        throw ErroreDefinizione(QStringLiteral("sezione sconosciuta %1").arg(riga.trimmed()));

    // The section the line opens or closes, when it holds that tag.
    auto passa = [&](const char *etichetta, Stato nuovo) {
        if (!contiene(riga, etichetta))
            return false;
        m_stato = nuovo;
        return true;
    };
    switch (m_stato) {
    case Stato::Commenti: passa("<TESTAFILE>", Stato::TestaFile); break;
    case Stato::TestaFile: passa("<TESTAQUERY>", Stato::TestaQuery); break;
    // The query line is stored first, and the same line is then still looked at for <TESTAPASSO>.
    // After a No at the save check, nothing more is done.
    case Stato::TestaQuery:
        if (riga.contains(QLatin1String("<query=")))
            rigaQuery(riga);
        if (m_annullata)
            return;
        passa("<TESTAPASSO>", Stato::TestaPasso);
        break;
    case Stato::TestaPasso: passa("<TESTATABELLA>", Stato::TestaTabella); break;
    case Stato::TestaTabella: passa("<FINETABELLA>", Stato::FineTabella); break;
    // m_T is 0 until a query line has been stored, so a block before any query line is refused.
    // Each block raises m_blocchi, which codice1Atteso reads.
    case Stato::FineTabella:
        if (contiene(riga, "<TESTAINTERROGAZIONE>")) {
            if (m_T == 0)
                throw ErroreDefinizione(QStringLiteral("interrogazione senza la riga <query=...>"));
            ++m_blocchi;
            m_stato = Stato::TestaInterrogazione;
        } else {
            // A stored query whose interrogation was never saved is written
            // with its table and no block: the step ends right after it.
            passa("<TESTATABELLA>", Stato::TestaTabella) || passa("<FINEPASSO>", Stato::FinePasso);
        }
        break;
    // A field line is stored one line later, when its condition is known. The line after
    // "<campo=...>" is its condition, or else the next field line or <FINEINTERROGAZIONE> when it
    // has none. <FINEINTERROGAZIONE> does not change the state; <TESTAASPETTO> does.
    case Stato::TestaInterrogazione:
        if (precedente.contains(QLatin1String("<campo=")))
            rigaInterrogazione(riga, precedente);
        passa("<TESTAASPETTO>", Stato::TestaAspetto);
        break;
    // An appearance row is a single line, stored as soon as it is read.
    case Stato::TestaAspetto:
        if (riga.contains(QLatin1String("<campo=")))
            rigaAspetto(riga);
        passa("<FINEASPETTO>", Stato::FineAspetto);
        break;
    case Stato::FineAspetto: dopoAspetto(riga); break;
    // Another step may follow a step, and another query may follow a query. Lines after <FINEFILE>
    // change nothing.
    case Stato::FinePasso: passa("<FINEQUERY>", Stato::FineQuery) || passa("<TESTAPASSO>", Stato::TestaPasso); break;
    case Stato::FineQuery: passa("<FINEFILE>", Stato::FineFile) || passa("<TESTAQUERY>", Stato::TestaQuery); break;
    case Stato::FineFile: break;
    }
}

// The chain moves on at the first line after <FINEASPETTO>. With query 12 announcing chained query
// 30, P becomes 12, T becomes 30 and N goes back to 0, so the shift happens only once. The next
// <TESTAINTERROGAZIONE> is then taken as the block of 30, read with kCodice1Catena. A block that
// announced nothing leaves m_catenaAttesa false, so a further block is refused.
void LettoreDefinizione::dopoAspetto(const QString &riga)
{
    if (m_N != 0) {
        m_P = m_T;
        m_T = m_N;
        m_N = 0;
        m_catenaAttesa = true;
    }
    if (contiene(riga, "<FINEPASSO>")) {
        m_stato = Stato::FinePasso;
    } else if (contiene(riga, "<TESTAINTERROGAZIONE>")) {
        // A further block is the chained query the previous one announced.
        if (!m_catenaAttesa)
            throw ErroreDefinizione(
                QStringLiteral("un'interrogazione segue un'altra che non annuncia una QUERY SUCCESSIVA"));
        m_catenaAttesa = false;
        ++m_blocchi;
        m_stato = Stato::TestaInterrogazione;
    }
}

void LettoreDefinizione::rigaQuery(const QString &riga)
{
    // Field 1, the code the query had where it was written, is not read, because the query is
    // numbered afresh below. A ";" in the title gives 8 fields, the case the message guesses at.
    if (NumeroCampi(riga) != 7)
        throw ErroreDefinizione(
            QStringLiteral("la riga della query ha %1 campi invece di 7 (un ; nel titolo?)").arg(NumeroCampi(riga)));
    RigaStoQuer r;
    r.Titolo = testoCampo(LeggiCampo(riga, 2));
    r.Tabella = testoCampo(LeggiCampo(riga, 3));
    r.Percorso = testoCampo(LeggiCampo(riga, 4));
    r.Classificazione1 = testoCampo(LeggiCampo(riga, 5));
    r.Classificazione2 = testoCampo(LeggiCampo(riga, 6));
    r.NomeExport = testoCampo(LeggiCampo(riga, 7));
    // What the columns cannot hold is said here, by field, rather than as
    // the server's truncation error.
    const std::pair<const char *, const std::optional<QString> *> campi[] = {{"TITOLO", &r.Titolo},
                                                                             {"TABELLA", &r.Tabella},
                                                                             {"PERCORSO", &r.Percorso},
                                                                             {"CLASSIFICAZIONE1", &r.Classificazione1},
                                                                             {"CLASSIFICAZIONE2", &r.Classificazione2},
                                                                             {"NOMEEXPORT", &r.NomeExport}};
    const char *const nomi[] = {
        "titolo", "tabella", "percorso", "classificazione 1", "classificazione 2", "nome di esportazione"};
    // Every text is checked against STOQUER of the work archive before a number is taken or
    // anything is stored.
    for (size_t i = 0; i < std::size(campi); ++i)
        verificaTesto(m_traLavoro, QStringLiteral("STOQUER"), QLatin1String(campi[i].first), QLatin1String(nomi[i]),
                      campi[i].second->value_or(QString()), false);
    // A definition that names its own archive is numbered across both
    // databases at once, so the copy kept there carries the final number.
    const QString percorso = r.percorso();
    // Only a query whose Percorso names an existing file other than the rows' archive is probed
    // here; m_archivioRighe is empty when no archive was opened. If that file is no archive or
    // does not open, the whole file is refused.
    if (!percorso.isEmpty() && percorso != m_archivioRighe && archivioEsiste(percorso)) {
        // Another query of the file naming an archive of its own: it must
        // open, or its copy and its number would be made without it.
        AltroArchivio prova;
        if (!sembraArchivio(percorso) || !prova.apri(percorso, m_avvisi))
            throw ErroreDefinizione(messaggioArchivioNonDatabase(percorso));
    }
    // With an existing archive, the number comes from NuovoCodiceTraDatabase over both databases;
    // otherwise it comes from the work database alone.
    r.Codice = archivioEsiste(percorso) ? querystore::NuovoCodiceTraDatabase(m_traLavoro, percorso, m_avvisi)
                                        : querystore::NuovoCodicePosizione(m_traLavoro);
    // A No marks the reader cancelled: this query is not stored, AcquisisciRiga returns at once,
    // and leggiTutto stops and reports it.
    if (!ControlloSalvataggio(r, m_avvisi)) {
        m_annullata = true;
        return;
    }
    try {
        // When the Percorso is the archive the rows go to, the copy is written in that archive's
        // transaction and is committed or rolled back with the rows. Otherwise
        // copiaSuArchivioDellaRiga takes it. The work database's STOQUER row comes last, and a
        // server refusal of either becomes a refusal naming the title.
        if (!percorso.isEmpty() && percorso == m_archivioRighe)
            copiaStoQuer(m_traRighe, r);
        else
            copiaSuArchivioDellaRiga(r, m_avvisi);
        scriviStoQuer(m_traLavoro, r);
    } catch (const db::Error &e) {
        throw ErroreDefinizione(QStringLiteral("la query \"%1\" non è stata memorizzata: %2")
                                    .arg(r.Titolo.value_or(QString()), e.message()));
    }
    // A new query starts a fresh chain: its blocks go under its own number, with no chained or
    // preceding query and no block read yet. m_ultimaCatena is kept, so chain numbers keep rising
    // across the file.
    m_T = r.Codice;
    m_N = 0;
    m_P = 0;
    m_blocchi = 0;
    m_catenaAttesa = false;
    m_codici.push_back(r.Codice);
}

void LettoreDefinizione::rigaInterrogazione(const QString &riga, const QString &precedente)
{
    // `precedente` is the field line and `riga` is what follows it. Field 2, the Codice2 in the
    // file, is not read, because the row goes under m_T.
    if (NumeroCampi(precedente) != 5)
        throw ErroreDefinizione(
            QStringLiteral("una riga dell'interrogazione ha %1 campi invece di 5").arg(NumeroCampi(precedente)));
    const std::optional<int> c1 = intero(LeggiCampo(precedente, 1));
    const std::optional<int> numero = intero(LeggiCampo(precedente, 3));
    db::FieldValue mostra;
    // Codice1 and NUMERO must be numbers, while MOSTRA may be empty and then becomes NULL.
    if (!c1 || !numero || !interoONullo(LeggiCampo(precedente, 5), mostra))
        throw ErroreDefinizione(
            QStringLiteral("riga dell'interrogazione con un numero non valido: %1").arg(precedente));
    if (*c1 != codice1Atteso())
        throw ErroreDefinizione(
            QStringLiteral("riga dell'interrogazione con Codice1 %1 invece di %2").arg(*c1).arg(codice1Atteso()));
    const QString nome = LeggiCampo(precedente, 4);
    // The name came from the previous line, so its refusal is reported with that line's number.
    verificaTesto(m_traRighe, QStringLiteral("STOINT"), QStringLiteral("NOME"), QStringLiteral("nome del campo"), nome,
                  true);
    db::FieldValue condizione;
    // The current line is a condition unless it is the next field line or the end of the
    // interrogation; those leave the condition NULL. A known tag such as <TESTAASPETTO> right
    // after a field line means the block lost its <FINEINTERROGAZIONE>.
    if (!riga.contains(QLatin1String("<campo=")) && !contiene(riga, "<FINEINTERROGAZIONE>")) {
        // Another tag here is a block that lost its end, not a condition.
        if (etichettaNota(riga.trimmed()))
            throw ErroreDefinizione(QStringLiteral("manca <FINEINTERROGAZIONE> prima di %1").arg(riga.trimmed()));
        verificaTesto(m_traRighe, QStringLiteral("STOINT"), QStringLiteral("CONDIZIONE"),
                      QStringLiteral("condizione del campo ") + nome, riga, false);
        condizione = db::Value(riga);
    }
    // Chain markers are renumbered, not copied. QUERY SUCCESSIVA gets a fresh number, which
    // dopoAspetto makes the next T, and QUERY PRECEDENTE gets m_P, which is 0 in the first block.
    if (nome == kSuccessiva) {
        // A fresh number, above those this file already gave.
        m_N = std::max(querystore::NuovoCodiceCatena(m_traRighe), m_ultimaCatena + 1);
        m_ultimaCatena = m_N;
        condizione = db::Value(querystore::testoCodice2(m_N));
    } else if (nome == kPrecedente) {
        condizione = db::Value(querystore::testoCodice2(m_P));
    }
    // The values are bound as parameters. CODICE2 is the number this import gave, not the one in
    // the file.
    db::Statement ins(m_traRighe,
                      QStringLiteral("INSERT INTO STOINT (CODICE1, CODICE2, NUMERO, NOME, MOSTRA, CONDIZIONE) "
                                     "VALUES (:C1, :C2, :NUMERO, :NOME, :MOSTRA, :CONDIZIONE)"));
    ins.setParam(QStringLiteral("C1"), db::Value(qint64(*c1)));
    ins.setParam(QStringLiteral("C2"), db::Value(m_T));
    ins.setParam(QStringLiteral("NUMERO"), db::Value(qint64(*numero)));
    // An empty name is stored as NULL, the inverse of testoTesto writing NULL as empty.
    ins.setParam(QStringLiteral("NOME"), nome.isEmpty() ? db::FieldValue() : db::FieldValue(db::Value(nome)));
    ins.setParam(QStringLiteral("MOSTRA"), mostra);
    ins.setParam(QStringLiteral("CONDIZIONE"), condizione);
    try {
        ins.execute();
    } catch (const db::Error &e) {
        throw ErroreDefinizione(
            QStringLiteral("la riga del campo %1 non è stata memorizzata: %2").arg(nome, e.message()));
    }
}

void LettoreDefinizione::rigaAspetto(const QString &riga)
{
    // Fields 5 to 8 (DIM, VIS, POS, RAGGRUPPA) are nullable integers. Field 2, the Codice2 in the
    // file, is not read, and the row goes under m_T.
    if (NumeroCampi(riga) != 8)
        throw ErroreDefinizione(QStringLiteral("una riga dell'aspetto ha %1 campi invece di 8").arg(NumeroCampi(riga)));
    const std::optional<int> c1 = intero(LeggiCampo(riga, 1));
    const std::optional<int> nCampo = intero(LeggiCampo(riga, 3));
    db::FieldValue dim, vis, pos, raggruppa;
    if (!c1 || !nCampo || !interoONullo(LeggiCampo(riga, 5), dim) || !interoONullo(LeggiCampo(riga, 6), vis)
        || !interoONullo(LeggiCampo(riga, 7), pos) || !interoONullo(LeggiCampo(riga, 8), raggruppa))
        throw ErroreDefinizione(QStringLiteral("riga dell'aspetto con un numero non valido: %1").arg(riga));
    if (*c1 != codice1Atteso())
        throw ErroreDefinizione(
            QStringLiteral("riga dell'aspetto con Codice1 %1 invece di %2").arg(*c1).arg(codice1Atteso()));
    const QString nome = LeggiCampo(riga, 4);
    // The name is checked against STOASP in the archive the rows go to, which can differ from the
    // work archive.
    verificaTesto(m_traRighe, QStringLiteral("STOASP"), QStringLiteral("NOMECAMPO"),
                  QStringLiteral("nome della colonna"), nome, false);
    db::Statement ins(m_traRighe,
                      QStringLiteral("INSERT INTO STOASP (CODICE1, CODICE2, NCAMPO, NOMECAMPO, DIM, VIS, POS, "
                                     "RAGGRUPPA) VALUES (:C1, :C2, :NCAMPO, :NOMECAMPO, :DIM, :VIS, :POS, "
                                     ":RAGGRUPPA)"));
    ins.setParam(QStringLiteral("C1"), db::Value(qint64(*c1)));
    ins.setParam(QStringLiteral("C2"), db::Value(m_T));
    ins.setParam(QStringLiteral("NCAMPO"), db::Value(qint64(*nCampo)));
    ins.setParam(QStringLiteral("NOMECAMPO"), nome.isEmpty() ? db::FieldValue() : db::FieldValue(db::Value(nome)));
    ins.setParam(QStringLiteral("DIM"), dim);
    ins.setParam(QStringLiteral("VIS"), vis);
    ins.setParam(QStringLiteral("POS"), pos);
    ins.setParam(QStringLiteral("RAGGRUPPA"), raggruppa);
    try {
        ins.execute();
    } catch (const db::Error &e) {
        throw ErroreDefinizione(
            QStringLiteral("la colonna %1 dell'aspetto non è stata memorizzata: %2").arg(nome, e.message()));
    }
}

namespace {

// The next line with its leading blanks and tabs dropped, empty lines
// skipped; false at the end of the file.
bool prossimaRiga(platform::TextLineReader &lettore, QString &riga)
{
    // Spaces, tabs and CR at the start are dropped, and lines made only of them are skipped. So
    // the reader never sees an empty line, and `precedente` is always a line with content.
    while (lettore.readLine(riga)) {
        qsizetype i = 0;
        while (
            i < riga.size()
            && (riga.at(i) == QLatin1Char(' ') || riga.at(i) == QLatin1Char('\t') || riga.at(i) == QLatin1Char('\r')))
            ++i;
        if (i < riga.size()) {
            riga = riga.mid(i);
            return true;
        }
    }
    return false;
}

// The file's code page, decided once for the whole file as for the data
// files: UTF-8 when it has the mark or is all valid UTF-8 with some
// multi-byte sequence, else CP1252. None, with the reason in `esito`, when
// the file cannot be read or has NUL bytes (a picture, an archive, a UTF-16
// text is no definition).
std::optional<platform::TextFileScan> esameFile(const QString &file, EsitoImportazione &esito)
{
    const platform::TextFileScan esame = platform::scanTextFile(file);
    if (!esame.ok) {
        esito.aperto = false;
        esito.dettaglio = esame.error;
        return std::nullopt;
    }
    // A file with NUL bytes stays marked as opened but not as text, so messaggioImportazione tells
    // it apart from a file that could not be read.
    if (esame.nulBytes) {
        esito.testo = false;
        esito.dettaglio =
            QStringLiteral("il file non è un file di testo (contiene byte nulli): nessuna query importata");
        return std::nullopt;
    }
    return esame;
}

bool apriLettore(platform::TextLineReader &lettore, const QString &file, const platform::TextFileScan &esame,
                 EsitoImportazione &esito)
{
    if (!lettore.open(file)) {
        esito.aperto = false;
        esito.dettaglio = lettore.errorString();
        return false;
    }
    // The code page found by the scan applies to this reader; each pass opens a reader of its own.
    lettore.setEncoding(esame.encoding);
    return true;
}

// First pass: the Percorso of the file's first query, which decides where
// the rows go, and its line.
bool percorsoPrimaQuery(const QString &file, const platform::TextFileScan &esame, EsitoImportazione &esito,
                        QString &percorso, qint64 &rigaPercorso)
{
    // Only the first non-empty line after the first exact <TESTAQUERY> is looked at. When it is a
    // query line, its field 4 (trimmed) and its line number are taken. Otherwise, or with no
    // <TESTAQUERY> at all, the Percorso stays empty and the rows go to the work archive.
    platform::TextLineReader lettore;
    if (!apriLettore(lettore, file, esame, esito))
        return false;
    QString riga;
    bool testa = false;
    while (prossimaRiga(lettore, riga)) {
        if (testa) {
            if (riga.contains(QLatin1String("<query="))) {
                percorso = LeggiCampo(riga, 4).trimmed();
                rigaPercorso = lettore.lineNumber();
            }
            break;
        }
        testa = riga == QLatin1String("<TESTAQUERY>");
    }
    return true;
}

// Second pass: every line through the reader. False, with the reason in
// `esito` (the line it was found on first), when the file is refused or
// the run is interrupted; the caller takes back what was stored.
bool leggiTutto(platform::TextLineReader &lettore, LettoreDefinizione &lettura, platform::RunFeedback &avvisi,
                EsitoImportazione &esito)
{
    // precedente and its number move on only after a line was taken without error, so an
    // ErroreRigaPrecedente points at the line before the failing one.
    QString riga;
    QString precedente;
    qint64 numeroPrecedente = 0;
    try {
        while (prossimaRiga(lettore, riga)) {
            // Ctrl+C or SIGTERM on the command line: the file is left
            // whole, as for any other stop.
            if (avvisi.interruptRequested()) {
                esito.interrotta = true;
                return false;
            }
            lettura.AcquisisciRiga(riga, precedente);
            // A No at the save check stops the reading. It is reported after the loop, before the
            // end check, so a cancelled import is not told as truncated.
            if (lettura.annullata())
                break;
            precedente = riga;
            numeroPrecedente = lettore.lineNumber();
        }
        // A read error is raised inside the try, so it is reported with its line like any other
        // refusal.
        if (lettore.failed())
            throw ErroreDefinizione(QStringLiteral("lettura interrotta: %1").arg(lettore.errorString()));
    } catch (const ErroreRigaPrecedente &e) {
        esito.dettaglio = QStringLiteral("Riga %1: %2").arg(numeroPrecedente).arg(e.messaggio());
        return false;
    } catch (const ErroreDefinizione &e) {
        esito.dettaglio = QStringLiteral("Riga %1: %2").arg(lettore.lineNumber()).arg(e.messaggio());
        return false;
    } catch (const db::Error &e) {
        esito.dettaglio =
            QStringLiteral("Riga %1: errore dell'archivio: %2").arg(lettore.lineNumber()).arg(e.message());
        return false;
    }
    if (lettura.annullata()) {
        esito.annullata = true;
        return false;
    }
    // A file that runs out before <FINEFILE> is told as truncated, and the caller takes back its
    // rows.
    if (lettura.stato() != LettoreDefinizione::Stato::FineFile) {
        esito.troncato = true;
        esito.dettaglio = QStringLiteral("il file termina prima di <FINEFILE>");
        return false;
    }
    return true;
}

} // namespace

EsitoImportazione ImportaDefinizioneQuery(db::Attachment &att, db::Transaction &tra, const QString &file,
                                          platform::RunFeedback &avvisi)
{
    EsitoImportazione esito;
    const std::optional<platform::TextFileScan> esame = esameFile(file, esito);
    QString percorso;
    qint64 rigaPercorso = 0;
    if (!esame || !percorsoPrimaQuery(file, *esame, esito, percorso, rigaPercorso))
        return esito;
    // A file that exists but does not look like an archive is refused before any connection is
    // opened, with the line number of its Percorso.
    if (archivioEsiste(percorso) && !sembraArchivio(percorso)) {
        esito.dettaglio = QStringLiteral("Riga %1: %2").arg(rigaPercorso).arg(messaggioArchivioNonDatabase(percorso));
        return esito;
    }
    const std::unique_ptr<AltroArchivio> altro = archivioDelPercorso(percorso, avvisi);
    if (!altro && archivioEsiste(percorso)) {
        // A file that is there but is no archive: the rows would go into
        // the work archive and the copy nowhere. Nothing is stored.
        esito.dettaglio = QStringLiteral("Riga %1: %2").arg(rigaPercorso).arg(messaggioArchivioNonDatabase(percorso));
        return esito;
    }
    // The rows go to the other archive when it opened, otherwise to the work database. For a
    // missing archive file, archivioDelPercorso has already warned.
    db::Attachment &attRighe = altro ? altro->connessione : att;
    db::Transaction &traRighe = altro ? *altro->transazione : tra;

    // The second pass reads the file from the start with a reader of its own.
    platform::TextLineReader lettore;
    if (!apriLettore(lettore, file, *esame, esito))
        return esito;
    tra.ensureStarted();
    traRighe.ensureStarted();
    // The savepoint lets the import be undone inside the registry's transaction without losing
    // what that transaction held before; the other archive's transaction is rolled back whole.
    db::executeSql(tra, QStringLiteral("SAVEPOINT VARDOF_DEFINIZIONE"));
    // Each rollback swallows its own error, so a failure in the first still lets the second run,
    // and annulla never throws.
    const auto annulla = [&] {
        try {
            db::executeSql(tra, QStringLiteral("ROLLBACK TO SAVEPOINT VARDOF_DEFINIZIONE"));
        } catch (const db::Error &) {
        }
        if (altro) {
            try {
                altro->transazione->rollback();
            } catch (const db::Error &) {
            }
        }
    };

    // The rows' archive path is passed only when that archive opened. With an empty path,
    // rigaQuery writes every STOQUER copy through copiaSuArchivioDellaRiga.
    LettoreDefinizione lettura(att, tra, attRighe, traRighe, altro ? percorso : QString(), avvisi);
    if (!leggiTutto(lettore, lettura, avvisi, esito)) {
        annulla();
        return esito;
    }
    // The other archive is committed first, then the savepoint is released and the work
    // transaction is committed keeping its context. A failure in any of these runs annulla and
    // reports the server's text.
    try {
        if (altro)
            altro->transazione->commit();
        db::executeSql(tra, QStringLiteral("RELEASE SAVEPOINT VARDOF_DEFINIZIONE"));
        tra.commitRetaining();
    } catch (const db::Error &e) {
        annulla();
        esito.dettaglio = e.message();
        return esito;
    }
    esito.completa = true;
    // The new numbers of the stored queries, in file order.
    esito.codici = lettura.codici();
    return esito;
}

QString messaggioArchivioNonDatabase(const QString &percorso)
{
    return QStringLiteral("l'archivio \"%1\" indicato nel percorso della query non si apre come database: nessuna "
                          "query importata")
        .arg(percorso);
}

QString messaggioImportazione(const EsitoImportazione &esito)
{
    // The outcomes are tested in this order, so a completed import is never told as cancelled. A
    // file that could not be opened falls through to the "non importato" text, followed by the
    // system's reason.
    if (esito.completa)
        return QStringLiteral("Importazione completa.");
    if (esito.annullata)
        return QStringLiteral("Importazione annullata: nessuna query è stata memorizzata.");
    if (esito.interrotta)
        return QStringLiteral("Importazione interrotta: nessuna query è stata memorizzata.");
    if (!esito.testo)
        return QStringLiteral("Il file non è un file di testo (contiene byte nulli): nessuna query importata.");
    // "Not complete" only for a file that really stops short: a complete
    // file refused for one of its values is told as refused, by its reason.
    QString testo =
        esito.troncato ? QStringLiteral("File di importazione query non completo.")
                       : QStringLiteral("File di importazione query non importato: nessuna query è stata memorizzata.");
    // The reason follows on a new line, after a CR.
    if (!esito.dettaglio.isEmpty())
        testo += QLatin1Char('\r') + esito.dettaglio;
    return testo;
}

} // namespace vardof::storedqueries
