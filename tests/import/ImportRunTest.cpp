// Runs on real tables: the rows that end up in the table and the lines the
// user reads in MemoRiepilogo.

#include "ImportTestSupport.h"

#include "db/Statement.h"

#include <gtest/gtest.h>

namespace vardof::importcsv {
namespace {

using test::senzaOra;

// Each test loads a script and data with carica, runs it with esegui, then checks the log lines,
// the boxes recorded by sink and the table rows read back with righe. The helpers here build the
// expected log blocks.
class ImportRunTest : public test::ImportFixture
{
protected:
    // Expected lines carry "{ora}" where a time would stand, so the recorded lines go through
    // senzaOra before any comparison.
    QStringList log() const { return senzaOra(sink.righe); }
    // Builds the closing block of a finished run in the order the log writes it. finale(0, 2, 0,
    // 2) gives five lines, and passing dup adds a sixth before the total.
    static QStringList finale(qint64 agg, qint64 add, qint64 ko, qint64 tot, std::optional<qint64> dup = std::nullopt)
    {
        QStringList r{"- {ora}: Terminata acquisizione file", QString("Record aggiornati: %1").arg(agg),
                      QString("Record aggiunti: %1").arg(add), QString("Record falliti: %1").arg(ko)};
        // Only runs with the duplicate check write this line, so tests without that check leave
        // dup empty.
        if (dup)
            r << QString("Record esclusi perchè duplicati: %1").arg(*dup);
        r << QString("Record totali: %1").arg(tot);
        return r;
    }
    // These are the two lines every run opens with. inizio(0) alone is the whole log of a file
    // with no records.
    static QStringList inizio(qint64 n)
    {
        return {"- {ora}: Scansione preliminare file", QString("Individuati %1 record nel file").arg(n)};
    }
    // A run that ends normally shows these two boxes and no others, in this order.
    const QStringList kBoxOk{"conferma: Avviare l'elaborazione?", "informazione: Elaborazione terminata"};
};

TEST_F(ImportRunTest, headerSkippedAndLineNumbersCountIt)
{
    // Fields go by position. In the A2 line the fifth, sixth and seventh fields land in
    // ALIQUOTAIVA, GIACENZA and DATAULTIMOCARICO, although the first line names only four.
    const auto c =
        carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"},
               {"CODICE;DESCRIZIONE;UM;PREZZO", "A1;Vite;PZ;1.234,50;22", "A2;Dado;PZ;1234,50;22;0,5;31/12/2023"});
    ASSERT_TRUE(c.valido);
    EXPECT_EQ(esegui(c, true), EsitoImport::Completato);
    EXPECT_EQ(log(), (inizio(2)
                      + QStringList{"- {ora}: Inizio acquisizione file",
                                    "Riga 2, campo \"PREZZO\": valore \"1.234,50\" non valido"}
                      + finale(0, 2, 0, 2)));
    EXPECT_EQ(sink.messaggi, kBoxOk);
    // A refused value does not fail the line: A1 is added with PREZZO null. Numbers come back at
    // the column's scale, 22 as 22,00 and 0,5 as 0,500.
    EXPECT_EQ(
        righe("SELECT CODICE, DESCRIZIONE, PREZZO, ALIQUOTAIVA, GIACENZA, DATAULTIMOCARICO FROM ARTICOLI ORDER BY 1"),
        (QStringList{"A1|Vite|<null>|22,00|<null>|<null>", "A2|Dado|1234,50|22,00|0,500|31/12/2023"}));
}

TEST_F(ImportRunTest, extraFieldsIgnoredMissingFieldsNullEmptyLineIsARecord)
{
    // Without true the first line is data, and the empty third line still counts as a record.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=MOVIMENTI", "AGGIORNA=NO"},
                          {"1;A;1,5;10:00;01/02/2020 10:30;5;extra;extra", "2", ""});
    ASSERT_TRUE(c.valido);
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // NULLS LAST puts the all-null row from the empty line at the end. 10:00 gains seconds and 1,5
    // becomes 1,50.
    EXPECT_EQ(righe("SELECT NUMERO, CAUSALE, IMPORTO, ORA, MOMENTO, GRANDE FROM MOVIMENTI ORDER BY NUMERO NULLS LAST"),
              (QStringList{"1|A|1,50|10:00:00|01/02/2020 10:30:00|5", "2|<null>|<null>|<null>|<null>|<null>",
                           "<null>|<null>|<null>|<null>|<null>|<null>"}));
    EXPECT_EQ(contatori.aggiunti, 3);
}

TEST_F(ImportRunTest, headerOnlyFileEndsQuietly)
{
    // With only the header there is nothing to import, so the configured deletion by reference is
    // not carried out either.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ELIMINARECORDCAMPORIFERIMENTO=SI",
                           "CAMPORIFERIMENTO=UNITAMISURA", "VALORECAMPORIFERIMENTO=PZ"},
                          {"CODICE;DESCRIZIONE"});
    // This row matches the deletion's reference value, so its survival shows the deletion never
    // ran.
    exec("INSERT INTO ARTICOLI (CODICE, UNITAMISURA) VALUES ('X', 'PZ')");
    EXPECT_EQ(esegui(c, true), EsitoImport::NessunDato);
    EXPECT_EQ(log(), inizio(0));
    // NessunDato shows the confirmation but no closing box, and the progress is still started and
    // ended once.
    EXPECT_EQ(sink.messaggi, (QStringList{"conferma: Avviare l'elaborazione?"}));
    EXPECT_EQ(righe("SELECT CODICE FROM ARTICOLI"), (QStringList{"X"}));
    EXPECT_EQ(sink.avvii, 1);
    EXPECT_EQ(sink.fini, 1);
}

TEST_F(ImportRunTest, missingFileAndNoConfirmationStartNothing)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"}, {"A;B"});
    // Built directly rather than through esegui, so the run can be pointed at a file that does not
    // exist.
    ImportRun run(tra(), c.parametri, c.colonne, c.chiavi);
    // A missing file stops the run before the confirmation is asked, so the warning is the only
    // box.
    EXPECT_EQ(run.esegui(file("manca.csv"), false, sink), EsitoImport::NonAvviato);
    EXPECT_EQ(sink.messaggi, (QStringList{"avviso: Attenzione: il file \"" + file("manca.csv") + "\" non esiste"}));
    // The confirmation is answered no.
    sink.risposte = {false};
    // The same run on the data file now stops at the refused confirmation. No progress is started
    // and no row is written.
    EXPECT_EQ(run.esegui(file("dati.csv"), false, sink), EsitoImport::NonAvviato);
    EXPECT_EQ(sink.avvii, 0);
    EXPECT_TRUE(righe("SELECT CODICE FROM ARTICOLI").isEmpty());
}

TEST_F(ImportRunTest, updatesByKeyAndAddsTheRest)
{
    exec("INSERT INTO ARTICOLI (CODICE, DESCRIZIONE, PREZZO, NOTE) VALUES ('A1', 'Vecchia', 1, 'nota')");
    // A1 exists and is updated, A2 is added. NOTE is kept out of updates, so A1 keeps nota while
    // A2 takes n2. Prices rise by 10 percent, 100 to 110,00 and 200,00 to 220,00. The constant
    // UNITAMISURA replaces the XX of both lines and is stored without its quotes.
    const auto c =
        carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ESCLUSIONIAGGIORNA=NOTE", "AUMENTOPERCENTUALE=PREZZO;10",
                "ASSEGNAVALORE=UNITAMISURA;'PZ'", "ASSEGNAVALORE=DATAULTIMOCARICO;12/01/2020"},
               {"A1;Nuova;XX;100;;;;altra", "A2;Seconda;XX;200,00;;;;n2"});
    // On a refused script the summary memo is printed to show why.
    ASSERT_TRUE(c.valido) << c.memoRiepilogo.join('\n').toStdString();
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // One updated plus one added make the total of 2, with no value errors logged.
    EXPECT_EQ(log(), (inizio(2) + QStringList{"- {ora}: Inizio acquisizione file"} + finale(1, 1, 0, 2)));
    // The constant date is day first, as the users type it.
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, UNITAMISURA, PREZZO, DATAULTIMOCARICO, NOTE FROM ARTICOLI ORDER BY 1"),
              (QStringList{"A1|Nuova|PZ|110,00|12/01/2020|nota", "A2|Seconda|PZ|220,00|12/01/2020|n2"}));
}

TEST_F(ImportRunTest, badValueIsReportedOnceWhetherTheLineUpdatesOrAdds)
{
    exec("INSERT INTO ARTICOLI (CODICE) VALUES ('A1')");
    // A1 already exists and goes through the update, A2 through the insert. A price with a dot is
    // refused on both paths.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"}, {"A1;x;;1.5", "A2;y;;2.5"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // mid(2) skips the two opening lines. Each bad value is logged exactly once, and the lines
    // still count as updated and added.
    EXPECT_EQ(log().mid(2),
              (QStringList{"- {ora}: Inizio acquisizione file", "Riga 1, campo \"PREZZO\": valore \"1.5\" non valido",
                           "Riga 2, campo \"PREZZO\": valore \"2.5\" non valido"}
               + finale(1, 1, 0, 2)));
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE, PREZZO FROM ARTICOLI ORDER BY 1"),
              (QStringList{"A1|x|<null>", "A2|y|<null>"}));
}

TEST_F(ImportRunTest, failingUpdateCountsAsFailedAndIsNotAdded)
{
    exec("INSERT INTO ARTICOLI (CODICE, UNITAMISURA) VALUES ('A1', 'PZ')");
    // The third field is refused by the UPDATE of the existing A1.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI"}, {"A1;Vite;TROPPOLUNGA"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    const QStringList l = log();
    // There are nine lines: two opening, the start of acquisition, the UPDATE error and the five
    // closing ones.
    ASSERT_EQ(l.size(), 9);
    EXPECT_TRUE(l[3].startsWith("Errore di UPDATE relativo alla riga 1: ")) << l[3].toStdString();
    // A failed update counts as failed, and the line is not then tried as an insert, so A1 keeps
    // PZ.
    EXPECT_EQ(l.mid(4), finale(0, 0, 1, 1));
    EXPECT_EQ(righe("SELECT CODICE, UNITAMISURA FROM ARTICOLI"), (QStringList{"A1|PZ"}));
}

TEST_F(ImportRunTest, updatingOffLeavesExistingRowsUncounted)
{
    exec("INSERT INTO ARTICOLI (CODICE, DESCRIZIONE) VALUES ('A1', 'Vecchia')");
    // With updating off, an existing key is neither updated nor failed. A1 keeps Vecchia and only
    // A2 counts as added, out of 2.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"}, {"A1;Nuova", "A2;Altra"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    EXPECT_EQ(log().mid(3), finale(0, 1, 0, 2));
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"), (QStringList{"A1|Vecchia", "A2|Altra"}));
}

TEST_F(ImportRunTest, badKeyValueSkipsTheLineWithoutCountingIt)
{
    // ID is the first field of LISTINO, and x1 is not a number.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=LISTINO"}, {"x1;C1;1", "2;C2;2"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // The bad key is logged with its field position. The line counts in the total of 2 but as
    // neither added nor failed.
    EXPECT_EQ(log().mid(2), (QStringList{"- {ora}: Inizio acquisizione file",
                                         "Riga 1: valore \"x1\" non valido per il campo n° 1 (ID)"}
                             + finale(0, 1, 0, 2)));
}

TEST_F(ImportRunTest, oneLineUpdatingSeveralRowsIsReported)
{
    exec("INSERT INTO MOVIMENTI (NUMERO, CAUSALE) VALUES (1, 'V')");
    exec("INSERT INTO MOVIMENTI (NUMERO, CAUSALE) VALUES (2, 'V')");
    // CAUSALE becomes the key, which both existing rows share. NUMERO is kept out of the update,
    // so the rows keep 1 and 2 rather than 9.
    const auto c =
        carica({"[SCRIPT]", "TABELLADESTINAZIONE=MOVIMENTI", "AGGIORNAPERS=CAUSALE", "ESCLUSIONIAGGIORNA=NUMERO"},
               {"", "9;V;5,5"});
    EXPECT_EQ(esegui(c, true), EsitoImport::Completato);
    // A line that updates more than one row is reported, and every row it touched counts as
    // updated: 2 updated from 1 line.
    EXPECT_EQ(log().mid(2),
              (QStringList{"- {ora}: Inizio acquisizione file", "La riga 2 ha causato l'aggiornamento di 2 record"}
               + finale(2, 0, 0, 1)));
    EXPECT_EQ(righe("SELECT NUMERO, IMPORTO FROM MOVIMENTI ORDER BY 1"), (QStringList{"1|5,50", "2|5,50"}));
}

TEST_F(ImportRunTest, generatedIdWithPresenceByCode)
{
    exec("INSERT INTO LISTINO (ID, CODICE, PREZZO) VALUES (100, 'C1', 1)");
    // The file's 999 is ignored for ID, which takes values from CONTATOREIDLISTINO. Presence is
    // judged by CODICE, and with updating off C1 is left as it was.
    const auto c =
        carica({"[SCRIPT]", "TABELLADESTINAZIONE=LISTINO", "ASSEGNAVALORE=INFO3;IMPORT30052020", "AGGIORNAPERS=CODICE",
                "AGGIUNGI=SI", "AGGIORNA=NO", "CAMPOAUTOINCREMENTATO=ID;CONTATOREIDLISTINO"},
               {"999;C1;5", "999;C2;6", "999;C3;7"});
    ASSERT_TRUE(c.valido) << c.memoRiepilogo.join('\n').toStdString();
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // C1 keeps ID 100, price 1 and a null INFO3. Only the added C2 and C3 receive the generated
    // IDs 1 and 2 and the constant INFO3.
    EXPECT_EQ(righe("SELECT ID, CODICE, PREZZO, INFO3 FROM LISTINO ORDER BY CODICE"),
              (QStringList{"100|C1|1,00|<null>", "1|C2|6,00|IMPORT30052020", "2|C3|7,00|IMPORT30052020"}));
}

TEST_F(ImportRunTest, threeLinesSharingAKeyWithDuplicateCheck)
{
    // A1 appears three times: the first stays and the other two are excluded, each reported with
    // its key pair. The fifth line has no code.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "CONTROLLODUPLICATI=SI"},
                          {"A1;Prima", "A2;Altro", "A1;Seconda", "A1;Terza", ";Senza codice"});
    ASSERT_TRUE(c.valido);
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    const QString coppia = "\"CODICE\" = \"A1\"";
    const QStringList l = log();
    // There are sixteen lines: two opening, seven for the duplicate pass and the start of
    // acquisition, one INSERT error and six closing.
    ASSERT_EQ(l.size(), 16) << testing::PrintToString(l);
    EXPECT_EQ(l.mid(0, 9),
              (inizio(5)
               + QStringList{"- {ora}: Inizio controllo duplicati (CODICE)",
                             "Trovata una combinazione di valori campi univoci presente più di una volta:", coppia,
                             "Trovata una combinazione di valori campi univoci presente più di una volta:", coppia,
                             "- {ora}: Controllo duplicati terminato", "- {ora}: Inizio acquisizione file"}));
    // An empty key is NULL: never a duplicate, and refused by the table.
    EXPECT_TRUE(l[9].startsWith("Errore di INSERT relativo alla riga 5: ")) << l[9].toStdString();
    // Two added, one failed, two excluded as duplicates, five in total.
    EXPECT_EQ(l.mid(10), finale(0, 2, 1, 5, 2));
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"), (QStringList{"A1|Prima", "A2|Altro"}));
    // The work table of the duplicate check is gone once the run ends.
    EXPECT_EQ(righe("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TMP_DUPLICATI'"),
              (QStringList{}));
}

// Other users make tables while the run goes, before the work table is made
// and before it is dropped: both go through. Done in the run's snapshot, they
// were refused as update conflicts.
TEST_F(ImportRunTest, theDuplicateCheckWorkTableIsMadeAndDroppedWhileOthersMakeTables)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "CONTROLLODUPLICATI=SI"},
                          {"A1;Prima", "A2;Altro", "A1;Seconda"});
    ASSERT_TRUE(c.valido);
    // Counts the tables made by the other attachment and numbers their names, so each CREATE is
    // distinct.
    int altre = 0;
    sink.suRiga = [&](const QString &riga) {
        // Acts only at the record count and at the start of acquisition, the two moments the
        // comment above names.
        if (!riga.startsWith(QLatin1String("Individuati")) && !riga.endsWith(QLatin1String("Inizio acquisizione file")))
            return;
        // A separate attachment with its own committed transaction, so the tables are made outside
        // the run.
        db::Attachment altra = db::Attachment::attach(dbPath(), vardof::test::adminParams());
        db::Transaction t(altra);
        db::executeSql(t, QStringLiteral("CREATE TABLE DEL_COLLEGA%1 (A INTEGER)").arg(++altre));
        t.commit();
    };
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // Both callbacks fired, and the run still ended with the normal boxes and rows.
    EXPECT_EQ(altre, 2);
    EXPECT_EQ(sink.messaggi, kBoxOk);
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"), (QStringList{"A1|Prima", "A2|Altro"}));
    EXPECT_EQ(righe("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TMP_DUPLICATI'"),
              (QStringList{}));
}

TEST_F(ImportRunTest, scaledIntegerKeysKeepTheirDecimalsInTheWorkTable)
{
    const auto c = carica(
        {"[SCRIPT]", "TABELLADESTINAZIONE=MOVIMENTI", "AGGIORNA=NO", "CONTROLLODUPLICATI=SI", "AGGIORNAPERS=IMPORTO"},
        {"1;A;12,50", "2;B;12,60", "3;C;12,50"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    EXPECT_EQ(righe("SELECT NUMERO FROM MOVIMENTI ORDER BY 1"), (QStringList{"1", "2"}));
    EXPECT_EQ(contatori.duplicati, 1);
}

TEST_F(ImportRunTest, charKeyBreaksTheWorkTable)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=CHIAVECHAR", "CONTROLLODUPLICATI=SI"}, {"AB;x"});
    ASSERT_TRUE(c.valido);
    // A failure of the work table stops the run with DuplicatiFalliti, an error box and no rows.
    EXPECT_EQ(esegui(c), EsitoImport::DuplicatiFalliti);
    const QStringList l = log();
    ASSERT_GE(l.size(), 4);
    EXPECT_EQ(l[2], ("- {ora}: Inizio controllo duplicati (CODICE)"));
    EXPECT_TRUE(l[3].startsWith("Errore interno durante il controllo duplicati: ")) << l[3].toStdString();
    EXPECT_EQ(sink.messaggi, (QStringList{"conferma: Avviare l'elaborazione?", "errore: Elaborazione interrotta"}));
    EXPECT_TRUE(righe("SELECT CODICE FROM CHIAVECHAR").isEmpty());
}

TEST_F(ImportRunTest, badKeyInTheDuplicatePassStopsTheRun)
{
    // ID is the key, and uno is not a number.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=LISTINO", "CONTROLLODUPLICATI=SI", "AGGIORNAPERS=ID"},
                          {"1;C1", "uno;C2"});
    // During the duplicate pass a bad key stops the whole run, unlike the import pass, which only
    // skips the line. Even the valid first line is not stored.
    EXPECT_EQ(esegui(c), EsitoImport::DuplicatiFalliti);
    EXPECT_EQ(
        log().mid(2, 2),
        (QStringList{
            "- {ora}: Inizio controllo duplicati (ID)",
            "Errore interno durante il controllo dei duplicati, riga 2, campo \"ID\": valore \"uno\" non valido"}));
    EXPECT_TRUE(righe("SELECT ID FROM LISTINO").isEmpty());
}

TEST_F(ImportRunTest, deletionByReferenceThenImport)
{
    exec("INSERT INTO ARTICOLI (CODICE, UNITAMISURA) VALUES ('OLD1', 'KG')");
    exec("INSERT INTO ARTICOLI (CODICE, UNITAMISURA) VALUES ('OLD2', 'KG')");
    exec("INSERT INTO ARTICOLI (CODICE, UNITAMISURA) VALUES ('KEEP', 'PZ')");
    // Rows whose UNITAMISURA is KG are removed before the file is read.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ELIMINARECORDCAMPORIFERIMENTO=SI",
                           "CAMPORIFERIMENTO=UNITAMISURA", "VALORECAMPORIFERIMENTO=KG"},
                          {"NEW;x;KG"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // The deletion reports its count, here OLD1 and OLD2.
    EXPECT_EQ(log(), (inizio(1)
                      + QStringList{"- {ora}: Inizio eliminazione dati campo di riferimento",
                                    "- {ora}: Eliminazione dati campo di riferimento terminata (2 record)",
                                    "- {ora}: Inizio acquisizione file"}
                      + finale(0, 1, 0, 1)));
    // NEW is kept although it has KG, since the deletion ran before the import.
    EXPECT_EQ(righe("SELECT CODICE FROM ARTICOLI ORDER BY 1"), (QStringList{"KEEP", "NEW"}));
}

TEST_F(ImportRunTest, referenceFieldMustBeAColumn)
{
    exec("INSERT INTO ARTICOLI (CODICE) VALUES ('KEEP')");
    // The reference field is not a column name.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ELIMINARECORDCAMPORIFERIMENTO=SI",
                           "CAMPORIFERIMENTO=1=1 OR CODICE", "VALORECAMPORIFERIMENTO=X"},
                          {"NEW"});
    // The script loads as valid; the reference field is refused only when the deletion is about to
    // run.
    ASSERT_TRUE(c.valido);
    // Nothing is deleted or imported, and the run ends with the error box.
    EXPECT_EQ(esegui(c), EsitoImport::EliminazioneFallita);
    EXPECT_EQ(log().mid(2),
              (QStringList{"- {ora}: Inizio eliminazione dati campo di riferimento",
                           "Errore interno di DELETE: impossibile eliminare i record con 1=1 OR CODICE pari a \"X\""}));
    EXPECT_EQ(sink.messaggi.last(), "errore: Elaborazione interrotta");
    EXPECT_EQ(righe("SELECT CODICE FROM ARTICOLI"), (QStringList{"KEEP"}));
}

TEST_F(ImportRunTest, interruptionDuringImportUndoesRowsAndDeletion)
{
    exec("INSERT INTO ARTICOLI (CODICE, UNITAMISURA) VALUES ('OLD', 'KG')");
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ELIMINARECORDCAMPORIFERIMENTO=SI",
                           "CAMPORIFERIMENTO=UNITAMISURA", "VALORECAMPORIFERIMENTO=KG"},
                          {"A1", "A2", "A3"});
    // The interruption comes once acquisition has started.
    sink.interrompiDopo("Inizio acquisizione file", 3);
    EXPECT_EQ(esegui(c), EsitoImport::Interrotto);
    // mid(4) skips the opening lines and the two deletion lines. No closing block follows.
    EXPECT_EQ(log().mid(4), (QStringList{"- {ora}: Inizio acquisizione file", "- {ora}: acquisizione interrotta"}));
    EXPECT_EQ(sink.messaggi, (QStringList{"conferma: Avviare l'elaborazione?"}));
    // Rows already imported are undone together with the deletion: OLD remains and no A row does.
    EXPECT_EQ(righe("SELECT CODICE FROM ARTICOLI"), (QStringList{"OLD"}));
}

TEST_F(ImportRunTest, interruptionDuringDuplicatePassImportsNothing)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "CONTROLLODUPLICATI=SI"}, {"A1", "A2", "A3"});
    // Interrupted in the middle of the duplicate pass.
    sink.interrompiDopo("Inizio controllo duplicati (CODICE)", 2);
    EXPECT_EQ(esegui(c), EsitoImport::Interrotto);
    EXPECT_EQ(log().mid(2),
              (QStringList{"- {ora}: Inizio controllo duplicati (CODICE)", "- {ora}: acquisizione interrotta"}));
    EXPECT_TRUE(righe("SELECT CODICE FROM ARTICOLI").isEmpty());
    // The work table is dropped on interruption too.
    EXPECT_EQ(righe("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TMP_DUPLICATI'"),
              (QStringList{}));
    // An interrupted run shows no closing box.
    EXPECT_EQ(sink.messaggi, (QStringList{"conferma: Avviare l'elaborazione?"}));
}

TEST_F(ImportRunTest, interruptionDuringImportAfterDuplicatePass)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "CONTROLLODUPLICATI=SI"}, {"A1", "A2", "A3"});
    sink.interrompiDopo("Inizio acquisizione file", 2);
    EXPECT_EQ(esegui(c), EsitoImport::Interrotto);
    // The interruption ends the log, with no closing block.
    EXPECT_EQ(log().last(), ("- {ora}: acquisizione interrotta"));
    // The duplicate pass had ended, yet nothing from the file is kept.
    EXPECT_TRUE(righe("SELECT CODICE FROM ARTICOLI").isEmpty());
}

TEST_F(ImportRunTest, lineBreakTagBecomesCrLfInTheImportOnly)
{
    // The tag || in a field stands for a line break.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "IMPORTMEMOESTESICONTAGCR=||"},
                          {"A1;Vite;;;;;;riga uno||riga due"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // NOTE is the eighth field, and the tag is stored there as CR LF.
    EXPECT_EQ(righe("SELECT NOTE FROM ARTICOLI"), (QStringList{"riga uno\r\nriga due"}));
}

TEST_F(ImportRunTest, foreignEncodingsAndBinaryBytesAreReportedByLine)
{
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"}, {});
    // With the UTF-8 mark only U1 is acceptable; the other lines fail in three different ways.
    QByteArray dati("\xEF\xBB\xBF"
                    "U1;Citt\xC3\xA0\r\n"); // UTF-8 with its mark
    dati += "W1;Citt\xE0\r\n";              // the code page
    dati += "B1;bin\x02\x01ario\r\n";       // binary
    dati += "Z1;\x81\x8D fine\r\n";         // bytes the code page leaves undefined
    test::scriviByte(file("dati.csv"), dati);
    // The mark makes the whole file UTF-8: the lines in the code page are
    // not UTF-8 and are refused, never stored as something else.
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    EXPECT_EQ(log().mid(2),
              (QStringList{"- {ora}: Inizio acquisizione file",
                           QString::fromUtf8("Riga 2, campo \"DESCRIZIONE\": il valore \"Citt\uFFFD\" contiene "
                                             "byte che non sono UTF-8, la codifica del file; la riga non è "
                                             "stata acquisita"),
                           "Riga 3: la riga contiene caratteri non validi e non è stata acquisita",
                           QString::fromUtf8("Riga 4, campo \"DESCRIZIONE\": il valore \"\uFFFD\uFFFD fine\" "
                                             "contiene byte che non sono UTF-8, la codifica del file; la riga "
                                             "non è stata acquisita")}
               + finale(0, 1, 3, 4)));
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"), QStringList{QString::fromUtf8("U1|Città")});

    // Without the mark the same lines are not all UTF-8: the file is read
    // in the code page, the first line too.
    dati.remove(0, 3);
    test::scriviByte(file("dati.csv"), dati);
    // Table and log are emptied so the second run's counts and lines stand alone.
    exec("DELETE FROM ARTICOLI");
    sink.righe.clear();
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // Read in the code page, only the binary line fails: three added, one failed.
    EXPECT_EQ(log().mid(2), (QStringList{"- {ora}: Inizio acquisizione file",
                                         "Riga 3: la riga contiene caratteri non validi e non è stata acquisita"}
                             + finale(0, 3, 1, 4)));
    const QStringList r = righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1");
    ASSERT_EQ(r.size(), 3);
    // U1's UTF-8 bytes, read in the code page, become two characters.
    EXPECT_EQ(r[0], QString::fromUtf8("U1|CittÃ\u00A0"));
    EXPECT_EQ(r[1], QString::fromUtf8("W1|Città"));
    // Only the code is checked, since the characters the undefined bytes become are not fixed
    // here.
    EXPECT_EQ(r[2].left(3), "Z1|");
}

TEST_F(ImportRunTest, bigintColumnsTakeSixtyFourBitValues)
{
    // 3000000000 is above 2147483647, the largest signed 32-bit value.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=MOVIMENTI", "AGGIORNA=NO"}, {"3000000000;A;;;;3000000000"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // Index 3 is the first line after the two opening lines and the start of acquisition. NUMERO
    // refuses the value and stays null, while GRANDE keeps it.
    EXPECT_EQ(log()[3], "Riga 1, campo \"NUMERO\": valore \"3000000000\" non valido");
    EXPECT_EQ(righe("SELECT NUMERO, GRANDE FROM MOVIMENTI"), (QStringList{"<null>|3000000000"}));
}

TEST_F(ImportRunTest, quotesInValuesAreData)
{
    exec("INSERT INTO ARTICOLI (CODICE, DESCRIZIONE) VALUES ('L''ORO', 'x')");
    // The reference value matches no description, so nothing is deleted.
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "ELIMINARECORDCAMPORIFERIMENTO=SI",
                           "CAMPORIFERIMENTO=DESCRIZIONE", "VALORECAMPORIFERIMENTO=l'a'"},
                          {"L'ORO;dell'oro", "X';') OR 1=1 --"});
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // Quotes, parentheses and SQL text are stored as written. L'ORO is updated by key, and the
    // second line is added with its text intact.
    EXPECT_EQ(righe("SELECT CODICE, DESCRIZIONE FROM ARTICOLI ORDER BY 1"),
              (QStringList{"L'ORO|dell'oro", "X'|') OR 1=1 --"}));
}

TEST_F(ImportRunTest, progressIsThrottledAndEndsAtTheTop)
{
    QStringList dati;
    // 3000 lines give the progress many steps to throttle.
    for (int i = 0; i < 3000; ++i)
        dati << QString("C%1;d").arg(i);
    const auto c = carica({"[SCRIPT]", "TABELLADESTINAZIONE=ARTICOLI", "AGGIORNA=NO"}, dati);
    EXPECT_EQ(esegui(c), EsitoImport::Completato);
    // Fewer than 300 progress events for 3000 lines means fewer than one per ten lines on average.
    EXPECT_LT(sink.eventi, 3000 / 10);
    ASSERT_FALSE(sink.percentuali.isEmpty());
    // The last percentage reported is 100.
    EXPECT_EQ(sink.percentuali.last(), 100);
    // The total is written with a dot as the thousands separator.
    EXPECT_EQ(log().last(), "Record totali: 3.000");
    // The progress is hidden again when the run ends.
    EXPECT_FALSE(sink.avanzamentoVisibile);
}

} // namespace
} // namespace vardof::importcsv
