/*
 * Fills a demo archive with three stored queries and writes one query definition file to a folder.
 * storeDemoQueries attaches with the admin login and does all its work in a single transaction. It
 * prepares the registry tables, inserts the classification descriptions, then for each entry of
 * queries() adds a STOQUER row, its interrogation rows and its aspect rows, and commits once at
 * the end. testo turns the table's C strings into field values. writeDemoQueryDefinition writes a
 * fixed text whose sections open with TESTA… tags and close with FINE… tags.
 */
#include "demo/DemoQuery.h"

#include "context/TTabForm.h"
#include "db/Attachment.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "platform/RunFeedback.h"
#include "platform/TextFile.h"
#include "querystore/StoredQueryTables.h"
#include "storedqueries/Classificazioni.h"

#include <stdexcept>
#include <vector>

namespace vardof::app {

namespace {

// One column of a stored query; larghezza and raggruppa are read only when mostra is 1, because
// only shown columns get an aspect row.
struct Colonna
{
    const char *nome;
    int mostra;             // 1 shown, 0 not
    const char *condizione; // as a user types it
    int larghezza;          // of the answer column, when shown
    int raggruppa;          // ordering and grouping code of the answer column
};

// classe1 and classe2 repeat descriptions that storeDemoQueries inserts under lists 1 and 2 of
// `classi`, and codice is also the key of the query's interrogation and aspect rows.
struct DemoQuery
{
    int codice;
    const char *titolo;
    const char *tabella;
    const char *classe1;
    const char *classe2;
    const char *nomeExport;
    const char *note;
    std::vector<Colonna> colonne; // every column of the table, in catalogue order
};

// Codes of the answer columns: 00100 first in the order, 00200 second;
// 10 adds the total, 1 groups the digits with two decimals.
const std::vector<DemoQuery> &queries()
{
    // Built once on first call and handed out by const reference. By the codes above, FIDO's 11 is
    // 10 + 1 (totalled, digits grouped), and in query 1 CITTA's 100 and RAGIONESOCIALE's 200 order
    // by city, then name.
    static const std::vector<DemoQuery> q{
        {1,
         "Clienti per città",
         "CLIENTI",
         "Anagrafiche",
         "",
         "clienti_citta.csv",
         "Tutti i clienti, ordinati per città e ragione sociale.",
         {{"CODICE", 1, "", 8, 0},
          {"RAGIONESOCIALE", 1, "", 40, 200},
          {"INDIRIZZO", 0, "", 0, 0},
          {"CAP", 0, "", 0, 0},
          {"CITTA", 1, "", 24, 100},
          {"PROVINCIA", 1, "", 4, 0},
          {"ZONA", 0, "", 0, 0},
          {"PARTITAIVA", 0, "", 0, 0},
          {"FIDO", 1, "", 14, 11},
          {"DATAINSERIMENTO", 0, "", 0, 0},
          {"NOTE", 0, "", 0, 0}}},
        {2,
         "Ordini del primo semestre 2024",
         "ORDINI",
         "Vendite",
         "Semestrali",
         "ordini_semestre.csv",
         "Le date si scrivono gg/mm/aaaa: cambiarle per un altro periodo.",
         {{"NUMERO", 1, "", 8, 0},
          {"DATAORDINE", 1, "(DATAORDINE BETWEEN '01/01/2024' AND '30/06/2024')", 12, 100},
          {"CLIENTE", 1, "", 8, 0},
          {"TOTALE", 1, "", 14, 11},
          {"STATO", 1, "", 4, 0},
          {"NOTE", 0, "", 0, 0}}},
        {3,
         "Articoli con i prezzi",
         "ARTICOLI",
         "Magazzino",
         "Mensili",
         "articoli_prezzi.csv",
         "",
         {{"CODICE", 1, "", 15, 100},
          {"DESCRIZIONE", 1, "", 40, 0},
          {"UNITAMISURA", 1, "", 4, 0},
          {"PREZZO", 1, "", 12, 1},
          {"ALIQUOTAIVA", 1, "", 6, 0},
          {"GIACENZA", 0, "", 0, 0},
          {"DATAULTIMOCARICO", 0, "", 0, 0},
          {"NOTE", 0, "", 0, 0}}},
    };
    return q;
}

// An empty text becomes a default FieldValue instead of an empty string value, e.g. query 1's
// classe2 and query 3's note.
db::FieldValue testo(const char *t)
{
    const QString s = QString::fromUtf8(t);
    return s.isEmpty() ? db::FieldValue() : db::FieldValue(db::Value(s));
}

} // namespace

void storeDemoQueries(const QString &archivePath)
{
    db::Attachment a = db::Attachment::attach(archivePath, context::adminLoginParams());
    db::Transaction t(a);
    // Feedback handed to PreparaTabelleRegistro; nothing here reads what it collects.
    platform::RecordingFeedback silenzio;
    storedqueries::PreparaTabelleRegistro(t, silenzio);

    const std::pair<int, QStringList> classi[] = {
        {1, {QStringLiteral("Anagrafiche"), QStringLiteral("Magazzino"), QStringLiteral("Vendite")}},
        {2, {QStringLiteral("Mensili"), QStringLiteral("Semestrali")}},
    };
    // Codes restart at 1 for each list and follow its order: Anagrafiche 1, Magazzino 2, Vendite
    // 3; Mensili 1, Semestrali 2.
    for (const auto &[n, descrizioni] : classi) {
        int codice = 0;
        for (const QString &d : descrizioni)
            storedqueries::inserisciClassificazione(t, n, ++codice, d);
    }

    // One statement reused for every query, with all seven parameters set again on each pass.
    db::Statement quer(t,
                       QStringLiteral("INSERT INTO STOQUER (CODICE, TITOLO, TABELLA, CLASSIFICAZIONE1, "
                                      "CLASSIFICAZIONE2, NOMEEXPORT, NOTE) VALUES (:C, :T, :TAB, :C1, :C2, :E, :N)"));
    for (const DemoQuery &q : queries()) {
        quer.setParam(QStringLiteral("C"), db::Value(qint64(q.codice)));
        quer.setParam(QStringLiteral("T"), testo(q.titolo));
        quer.setParam(QStringLiteral("TAB"), testo(q.tabella));
        quer.setParam(QStringLiteral("C1"), testo(q.classe1));
        quer.setParam(QStringLiteral("C2"), testo(q.classe2));
        quer.setParam(QStringLiteral("E"), testo(q.nomeExport));
        quer.setParam(QStringLiteral("N"), testo(q.note));
        quer.execute();

        std::vector<querystore::RigaStoInt> righe;
        std::vector<querystore::RigaStoAsp> aspetto;
        // Interrogation rows are numbered from 1 over every column, while aspect rows count from 0
        // over shown columns only. In query 1: CODICE 1/0, RAGIONESOCIALE 2/1, CITTA 5/2,
        // PROVINCIA 6/3, FIDO 9/4.
        int numero = 0;
        for (const Colonna &c : q.colonne) {
            righe.push_back({++numero, QString::fromLatin1(c.nome), c.mostra, QString::fromUtf8(c.condizione)});
            if (c.mostra) {
                const int n = int(aspetto.size());
                // The aspect index n goes in both the first and the fifth field.
                aspetto.push_back({n, QString::fromLatin1(c.nome), c.larghezza, 1, n, c.raggruppa});
            }
        }
        // Both writes go through t and are committed together with the STOQUER rows and
        // classifications at the single commit below.
        querystore::scriviStoIntSenzaCommit(t, querystore::kCodice1Storico, q.codice, righe);
        querystore::scriviStoAspSenzaCommit(t, querystore::kCodice1Storico, q.codice, aspetto);
    }
    t.commit();
    // Disconnects only after the commit, so the attachment outlives every statement made on it.
    a.disconnect();
}

void writeDemoQueryDefinition(const QString &work)
{
    // A plain search on the city and a raw condition on the province.
    const QStringList lines{QStringLiteral("Definizione query."),
                            QStringLiteral("File generato il 01/02/2026 alle 10:00:00"),
                            QString(),
                            QStringLiteral("<TESTAFILE>"),
                            QString(),
                            QStringLiteral("<TESTAQUERY>"),
                            QStringLiteral("<query=9;Clienti di Roma;CLIENTI;;Anagrafiche;;roma.csv;>"),
                            QString(),
                            QStringLiteral("<TESTAPASSO>"),
                            QString(),
                            QStringLiteral("<TESTATABELLA>"),
                            QStringLiteral("<tabdb=CLIENTI;;11;0;0;0;0;0;>"),
                            QStringLiteral("<FINETABELLA>"),
                            QString(),
                            QStringLiteral("<TESTAINTERROGAZIONE>"),
                            QStringLiteral("<campo=0;9;1;CODICE;1;>"),
                            QString(),
                            QStringLiteral("<campo=0;9;2;CITTA;1;>"),
                            QStringLiteral("ROMA"),
                            QStringLiteral("<campo=0;9;3;PROVINCIA;0;>"),
                            QStringLiteral("(PROVINCIA = 'RM')"),
                            QStringLiteral("<FINEINTERROGAZIONE>"),
                            QString(),
                            QStringLiteral("<TESTAASPETTO>"),
                            QStringLiteral("<campo=0;9;0;CODICE;8;1;0;0;>"),
                            QStringLiteral("<campo=0;9;1;CITTA;20;1;1;100;>"),
                            QStringLiteral("<FINEASPETTO>"),
                            QString(),
                            QStringLiteral("<FINEPASSO>"),
                            QString(),
                            QStringLiteral("<FINEQUERY>"),
                            QString(),
                            QStringLiteral("<FINEFILE>")};
    // `work` is joined without a separator, so it must already end with one.
    const QString path = work + QStringLiteral("clienti_roma.txt");
    QString why;
    // On failure writeTextLines fills `why`, which goes into the Italian message with the path.
    if (!platform::writeTextLines(path, lines, nullptr, &why))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, why).toStdString());
}

} // namespace vardof::app
