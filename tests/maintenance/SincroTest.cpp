// Fast synchronisation between three embedded databases: the work database
// keeps the list, origin and destination are files of their own.

#include "Support.h"
#include "maintenance/ArchivioLavori.h"
#include "maintenance/TSincroDB.h"

#include <algorithm>
#include <functional>

using namespace vardof;
using namespace vardof::maintenance;
using namespace vardof::test;

namespace {

// Exercises fast synchronisation between an embedded work database holding the list
// STOAGGSINCRODBFAST and two embedded files, origin and destination, created fresh for each test.
// The fixture stores list rows, then either runs eseguiSincronizzazioni with a RecordingReporter
// and a chosen method, or calls TSincroDB::VerificaElaborazione directly to get just the check's
// message. The tests cover column compatibility, the order of the checks, disabled and cancelled
// runs, and rollback of the synchronisation in progress on interruption or failure. They also
// cover equal results from the three methods, rising progress, the engine's copy in parts over a
// two-field key, a failing commit, and when the engine can read the origin itself.
class SincroTest : public FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        ArchivioLavori(tra()).assicuraStoAggSincroDbFast();
        tra().commit();
        m_originPath = m_dir.file("origine.fdb");
        m_destPath = m_dir.file("destinazione.fdb");
        m_origin = createDatabase(m_originPath);
        m_dest = createDatabase(m_destPath);
    }
    void TearDown() override
    {
        m_origin.disconnect();
        m_dest.disconnect();
        FbFixture::TearDown();
    }
    // Values are placed into the SQL text. An empty titolo makes the messages omit the title part:
    // code 1 with titolo "t" logs "Elaborazione cod. 1 (Titolo "t") completata", while with "" it
    // logs "Elaborazione cod. 1 completata".
    void store(int codice, const QString &titolo, const QString &from, const QString &to, int abilitata = 1,
               const QString &tipo = kTipoRecordMancanti)
    {
        exec(
            QStringLiteral("INSERT INTO STOAGGSINCRODBFAST (CODICE, TITOLO, DBORIGINE, TABELLAORIGINE, DBDESTINAZIONE, "
                           "TABELLADESTINAZIONE, TIPOELABORAZIONE, ELABORAZIONEABILITATA) VALUES (%1, '%2', '%3', "
                           "'%4', '%5', '%6', '%7', %8)")
                .arg(codice)
                .arg(titolo, m_originPath, from, m_destPath, to, tipo)
                .arg(abilitata));
    }
    // NelMotore is the default way; tests on the program's ways pass Confronto or
    // ConteggioPerRiga.
    EsitoSincro run(RecordingReporter &r, TSincroDB::Metodo metodo = TSincroDB::Metodo::NelMotore)
    {
        return eseguiSincronizzazioni(tra(), testOpener(), r, &r, metodo);
    }
    // Loads a record with code 1 and title "t" straight into TSincroDB and returns the first
    // ErroreSincro message, or an empty string when every check passes.
    QString check(const QString &from, const QString &to, const QString &tipo = kTipoRecordMancanti)
    {
        TSincroDB s(testOpener());
        s.carica({1, "t", tipo, m_originPath, from, m_destPath, to});
        try {
            s.VerificaElaborazione();
        } catch (const ErroreSincro &e) {
            return e.message();
        }
        return QString();
    }

    QString m_originPath, m_destPath;
    db::Attachment m_origin, m_dest;
};

// The column definitions follow the key K on each side; an empty message means the check accepts
// the pair.
struct ColumnCase
{
    const char *origin;
    const char *destination;
    const char *message;
};

class VerificaColonne : public SincroTest, public ::testing::WithParamInterface<ColumnCase>
{ };

TEST_P(VerificaColonne, comparesEveryOriginColumn)
{
    // Both tables share the key K, so only the column C can make the check differ.
    execOn(m_origin, QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, %1)").arg(GetParam().origin));
    execOn(m_dest, QStringLiteral("CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, %1)").arg(GetParam().destination));
    EXPECT_EQ(check("T", "T"), QString::fromUtf8(GetParam().message));
}

// Worked pairs: VARCHAR(30) into VARCHAR(20) is too short, so the size is reported. SMALLINT into
// INTEGER is refused as another data type even though it widens. CHAR(10) into VARCHAR(10) and
// FLOAT into DOUBLE PRECISION pass, but DOUBLE into FLOAT is refused on precision. NUMERIC(15,2)
// into (15,1) is reported as size and into (9,2) as precision. A column only the destination has
// passes the check.
INSTANTIATE_TEST_SUITE_P(
    Types, VerificaColonne,
    ::testing::Values(
        ColumnCase{"C VARCHAR(30)", "C VARCHAR(20)", "Incompatibilità tipo campo \"C\" in destinazione (dimensione)"},
        ColumnCase{"C SMALLINT", "C INTEGER", "Incompatibilità campo \"C\" in destinazione (tipo dato)"},
        ColumnCase{"C CHAR(10)", "C VARCHAR(10)", ""}, ColumnCase{"C FLOAT", "C DOUBLE PRECISION", ""},
        ColumnCase{"C DOUBLE PRECISION", "C FLOAT", "Incompatibilità tipo campo \"C\" in destinazione (precisione)"},
        ColumnCase{"C NUMERIC(15,2)", "C NUMERIC(15,1)",
                   "Incompatibilità tipo campo \"C\" in destinazione (dimensione)"},
        ColumnCase{"C NUMERIC(15,2)", "C NUMERIC(9,2)",
                   "Incompatibilità tipo campo \"C\" in destinazione (precisione)"},
        ColumnCase{"C NUMERIC(9,2)", "C INTEGER", "Incompatibilità campo \"C\" in destinazione (tipo dato)"},
        ColumnCase{"C BLOB SUB_TYPE TEXT", "C BLOB SUB_TYPE 0",
                   "Incompatibilità campo \"C\" in destinazione (tipo dato)"},
        ColumnCase{"C DATE", "C TIMESTAMP", "Incompatibilità campo \"C\" in destinazione (tipo dato)"},
        ColumnCase{"C INTEGER", "D INTEGER", "Campo \"C\" origine non presente in destinazione"},
        ColumnCase{"C INTEGER", "C INTEGER, EXTRA VARCHAR(5)", ""}));

TEST_F(SincroTest, checksStopAtTheFirstMissingPiece)
{
    execOn(m_origin, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_dest, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_origin, "CREATE TABLE SENZA (K INTEGER)");
    execOn(m_dest, "CREATE TABLE SENZA (K INTEGER)");
    execOn(m_dest, "CREATE TABLE SOLOD (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_origin, "CREATE TABLE SOLOD (K INTEGER NOT NULL)");

    // The type is checked first: "ALTRO" is reported even though both tables are fine.
    EXPECT_EQ(check("T", "T", "ALTRO"), "Tipo elaborazione non impostata");
    // An empty origin name is reported before the destination is looked at.
    EXPECT_EQ(check("", "T"), "Tabella orgine non impostata");
    EXPECT_EQ(check("T", ""), "Tabella destinazione non impostata");
    EXPECT_EQ(check("NIENTE", "T"), "Tabella origine \"NIENTE\" non trovata");
    EXPECT_EQ(check("T", "NIENTE"), "Tabella destinazione \"NIENTE\" non trovata");
    // SENZA lacks a primary key on both sides, and the origin's lack is the one reported.
    EXPECT_EQ(check("SENZA", "SENZA"), "Tabella origine priva di chiave primaria");
    EXPECT_EQ(check("T", "SENZA"), "Tabella destinazione priva di chiave primaria");
    EXPECT_EQ(check("T", "T"), "");

    TSincroDB s(testOpener());
    // The origin file does not exist. The same loaded object is checked twice: once for the
    // exception type, once for its message.
    s.carica({1, "t", kTipoRecordMancanti, m_dir.file("manca.fdb"), "T", m_destPath, "T"});
    EXPECT_THROW(s.VerificaElaborazione(), ErroreSincro);
    try {
        s.VerificaElaborazione();
    } catch (const ErroreSincro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database origine \"%1\" non trovato").arg(m_dir.file("manca.fdb")));
    }
    // The destination path is the origin's with an x appended, so the origin opens and only the
    // destination is missing.
    s.carica({1, "t", kTipoRecordMancanti, m_originPath, "T", m_originPath + "x", "T"});
    try {
        s.VerificaElaborazione();
        FAIL();
    } catch (const ErroreSincro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Database destinazione \"%1x\" non trovato").arg(m_originPath));
    }
    // The constructor takes an opener callback; one that always returns false makes the first
    // connection, the origin's, fail.
    TSincroDB refused([](db::Attachment &, const QString &, const QString &) { return false; });
    refused.carica({1, "t", kTipoRecordMancanti, m_originPath, "T", m_destPath, "T"});
    try {
        refused.VerificaElaborazione();
        FAIL();
    } catch (const ErroreSincro &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connessione database origine \"%1\" fallita").arg(m_originPath));
    }
}

TEST_F(SincroTest, keyFieldsInAnotherOrderAreRefusedBeforeAnyCopy)
{
    // Same fields, same key columns, different key order: the run is refused during analysis,
    // execution never starts, and the destination stays empty.
    execOn(m_origin, "CREATE TABLE R (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT R_PK PRIMARY KEY (A, B))");
    execOn(m_dest, "CREATE TABLE R (A INTEGER NOT NULL, B INTEGER NOT NULL, CONSTRAINT R_PK PRIMARY KEY (B, A))");
    execOn(m_origin, "INSERT INTO R VALUES (1, 2)");
    store(1, "righe", "R", "R");
    RecordingReporter r;
    EXPECT_EQ(run(r), EsitoSincro::NonEseguibile);
    EXPECT_EQ(r.messages, QStringList{"W:Elaborazione cod. 1 (Titolo \"righe\") non eseguibile:\nIncongruità chiave "
                                      "primaria tra origine e destinazione"});
    EXPECT_EQ(r.events, (QStringList{"analisi", "fine analisi"}));
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM R"), 0);
}

TEST_F(SincroTest, aDisabledSynchronisationIsNeitherCheckedNorRun)
{
    execOn(m_origin, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))");
    execOn(m_dest, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))");
    execOn(m_origin, "INSERT INTO T VALUES (1, 'uno')");
    // The disabled entry names a missing table; it would fail the check if it were looked at, yet
    // the count found is 1 and the run completes.
    store(1, "", "NON_ESISTE", "T", 0);
    store(2, "", "T", "T", 1);
    RecordingReporter r;
    EXPECT_EQ(run(r), EsitoSincro::Completata);
    // The question counts the enabled entries; the closing message gives the rows copied.
    EXPECT_EQ(r.messages, (QStringList{"Q:Trovate 1 elaborazioni da eseguire: avviare l'esecuzione?",
                                       "I:Elaborazione completata\nRighe copiate: 1"}));
    EXPECT_EQ(r.events, (QStringList{"analisi", "fine analisi", "esecuzione", "1/1 100%", "fine esecuzione"}));
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM T"), 1);
}

// A stop asked for during a copy undoes that synchronisation only; the ones
// committed before it stay, each being whole. Both ways of finding the
// missing rows hear it.
TEST_F(SincroTest, anInterruptionUndoesTheCopyInProgress)
{
    for (const char *t : {"T1", "T2"}) {
        execOn(m_origin, QStringLiteral("CREATE TABLE %1 (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))").arg(t));
        execOn(m_dest, QStringLiteral("CREATE TABLE %1 (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(10))").arg(t));
    }
    // T1 gets three distinct keys from the first three catalogue relation ids.
    execOn(m_origin, "INSERT INTO T1 SELECT FIRST 3 RDB$RELATION_ID, 'uno' FROM RDB$RELATIONS");
    // T2 gets 2000 rows, keys 0 to 1999.
    execOn(m_origin, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 2000) DO BEGIN "
                     "INSERT INTO T2 VALUES (:I, 'due'); I = I + 1; END END");
    store(1, "", "T1", "T1");
    store(2, "", "T2", "T2");
    for (const TSincroDB::Metodo metodo :
         {TSincroDB::Metodo::ConteggioPerRiga, TSincroDB::Metodo::Confronto, TSincroDB::Metodo::NelMotore}) {
        // T1 is emptied each round because the previous round committed its three rows; T2 was
        // rolled back and needs no cleanup.
        execOn(m_dest, "DELETE FROM T1");
        RecordingReporter r;
        // Per row three checks for T1 and one before its commit, then two
        // rows of T2; by blocks, T1's one batch and the check before its
        // commit, then T2's first; in the engine, T1's one part and the
        // check before its commit, then T2's first.
        r.interruptAfter = metodo == TSincroDB::Metodo::ConteggioPerRiga ? 6 : 2;
        EXPECT_EQ(run(r, metodo), EsitoSincro::Interrotta);
        // Synchronisation 1 commits its three rows and is logged per way; synchronisation 2 is
        // logged as interrupted and undone.
        EXPECT_EQ(r.log,
                  (QStringList{metodo == TSincroDB::Metodo::NelMotore
                                   ? "Elaborazione cod. 1 completata: righe copiate dal database destinazione stesso: 3"
                                   : "Elaborazione cod. 1 completata: righe copiate tramite il programma: 3",
                               "Elaborazione cod. 2 interrotta: le righe copiate sono state annullate"}));
        // The 2/2 step is still reported although the second synchronisation ends interrupted.
        EXPECT_EQ(r.events,
                  (QStringList{"analisi", "fine analisi", "esecuzione", "1/2 50%", "2/2 100%", "fine esecuzione"}));
        EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM T1"), 3);
        EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM T2"), 0);
    }
}

// A stop asked for once a synchronisation's rows are all copied, before
// its commit, undoes it too: nothing of the run stays, the next
// synchronisation does not start.
TEST_F(SincroTest, anInterruptionBeforeTheCommitUndoesThatCopy)
{
    for (const char *t : {"T1", "T2"}) {
        execOn(m_origin, QStringLiteral("CREATE TABLE %1 (K INTEGER NOT NULL PRIMARY KEY)").arg(t));
        execOn(m_dest, QStringLiteral("CREATE TABLE %1 (K INTEGER NOT NULL PRIMARY KEY)").arg(t));
        execOn(m_origin, QStringLiteral("INSERT INTO %1 VALUES (1)").arg(t));
    }
    store(1, "", "T1", "T1");
    store(2, "", "T2", "T2");
    RecordingReporter r;
    r.interruptAfter = 1; // T1's one row read, then the check before its commit
    EXPECT_EQ(run(r, TSincroDB::Metodo::ConteggioPerRiga), EsitoSincro::Interrotta);
    // Only code 1 is logged: code 2 never starts, and T1's row is undone.
    EXPECT_EQ(r.log, QStringList{"Elaborazione cod. 1 interrotta: le righe copiate sono state annullate"});
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM T1"), 0);
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM T2"), 0);
}

TEST_F(SincroTest, nothingEnabledAndANoAnswerCopyNothing)
{
    RecordingReporter none;
    // With no list rows the run ends as Nessuna with a single warning.
    EXPECT_EQ(run(none), EsitoSincro::Nessuna);
    EXPECT_EQ(none.messages, QStringList{"W:Nessuna elaborazione da eseguire"});

    execOn(m_origin, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_dest, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_origin, "INSERT INTO T VALUES (1)");
    store(1, "", "T", "T");
    RecordingReporter no;
    // Answering no to the question cancels the run before anything is copied.
    no.answer = false;
    EXPECT_EQ(run(no), EsitoSincro::Annullata);
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM T"), 0);
}

class Metodi : public SincroTest, public ::testing::WithParamInterface<TSincroDB::Metodo>
{ };

// Each method in turn must copy the missing keys and leave present rows, and rows absent from the
// origin, untouched.
TEST_P(Metodi, copyOnlyMissingKeysAndLeaveExistingRowsAsTheyAre)
{
    // The primary key has two fields, and the columns cover text, small integer, decimal, date and
    // text blob.
    const char *table = "CREATE TABLE A (CODICE VARCHAR(15) NOT NULL, RIGA SMALLINT NOT NULL, PREZZO NUMERIC(15,2), "
                        "DATA DATE, NOTE BLOB SUB_TYPE TEXT, CONSTRAINT A_PK PRIMARY KEY (CODICE, RIGA))";
    execOn(m_origin, table);
    execOn(m_dest, table);
    // Row i has code ART plus i mod 7, line i, price i.25, day i mod 28 + 1 and note "nota" plus i
    // mod 7. For example, i = 9 gives ART2, 9, 9.25, 2024-03-10, "nota 2", checked below.
    for (int i = 1; i <= 30; ++i)
        execOn(m_origin, QStringLiteral("INSERT INTO A VALUES ('ART%1', %2, %3.25, '2024-03-%4', 'nota %1')")
                             .arg(i % 7)
                             .arg(i)
                             .arg(i)
                             .arg(i % 28 + 1));
    // A quote in the key and NULLs in every other column.
    execOn(m_origin, "INSERT INTO A VALUES ('L''ALTRO', 1, NULL, NULL, NULL)");
    // Present already, with other values: they must stay as they are.
    execOn(m_dest, "INSERT INTO A (CODICE, RIGA, PREZZO, NOTE) VALUES ('ART1', 1, 999, 'vecchia')");
    execOn(m_dest, "INSERT INTO A (CODICE, RIGA, PREZZO, NOTE) VALUES ('ART3', 10, 999, 'vecchia')");
    // A destination row with no origin counterpart, which must survive.
    execOn(m_dest, "INSERT INTO A (CODICE, RIGA, PREZZO) VALUES ('NONINORIGINE', 1, 1)");
    store(1, "articoli", "A", "A");

    RecordingReporter r;
    ASSERT_EQ(run(r, GetParam()), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    // 31 origin rows, minus the 2 already present, plus the 3 destination rows: 32.
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM A"), 31 - 2 + 3);
    EXPECT_EQ(column(m_dest, "SELECT PREZZO || '/' || NOTE FROM A WHERE PREZZO = 999 ORDER BY RIGA"),
              (QStringList{"999.00/vecchia", "999.00/vecchia"}));
    EXPECT_EQ(column(m_dest, "SELECT CODICE || RIGA || PREZZO || DATA || NOTE FROM A WHERE CODICE='ART2' AND RIGA=9"),
              QStringList{"ART299.252024-03-10nota 2"});
    EXPECT_EQ(column(m_dest, "SELECT CODICE FROM A WHERE RIGA=1 AND PREZZO IS NULL"), QStringList{"L'ALTRO"});
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Metodi,
                         ::testing::Values(TSincroDB::Metodo::NelMotore, TSincroDB::Metodo::Confronto,
                                           TSincroDB::Metodo::ConteggioPerRiga));

// A whole-number key: the destination's keys, read in order beside the
// origin's on the program's way, may lie before, between and after them.
TEST_P(Metodi, wholeNumberKeysBeforeBetweenAndAfterTheOrigins)
{
    // BIGINT keys beyond the 32-bit range test the comparison on large values.
    execOn(m_origin, "CREATE TABLE N (K BIGINT NOT NULL PRIMARY KEY, V VARCHAR(5))");
    execOn(m_dest, "CREATE TABLE N (K BIGINT NOT NULL PRIMARY KEY, V VARCHAR(5))");
    for (const char *k : {"-5", "0", "3", "4", "9", "10", "4000000000"})
        execOn(m_origin, QStringLiteral("INSERT INTO N VALUES (%1, 'o')").arg(k));
    // The destination keys lie before (-9), on (-5, 4, 10), between (2, 5) and after (11,
    // 5000000000) the origin's keys. Only 0, 3, 9 and 4000000000 are missing, so they arrive with
    // 'o'.
    for (const char *k : {"-9", "-5", "2", "4", "5", "10", "11", "5000000000"})
        execOn(m_dest, QStringLiteral("INSERT INTO N VALUES (%1, 'd')").arg(k));
    store(1, "", "N", "N");
    RecordingReporter r;
    ASSERT_EQ(run(r, GetParam()), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    EXPECT_EQ(
        column(m_dest, "SELECT K || V FROM N ORDER BY K"),
        (QStringList{"-9d", "-5d", "0o", "2d", "3o", "4d", "5d", "9o", "10d", "11d", "4000000000o", "5000000000d"}));
}

// The run says which way each synchronisation went: embedded, the
// destination's engine reaches the origin and copies the rows itself.
TEST_P(Metodi, theRunSaysWhichWayTheRowsWent)
{
    execOn(m_origin, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(5))");
    execOn(m_dest, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, V VARCHAR(5))");
    execOn(m_origin, "INSERT INTO T VALUES (1, 'a')");
    execOn(m_origin, "INSERT INTO T VALUES (2, 'b')");
    // Key 2 exists with 'x' and must keep it; only key 1 is copied, hence the count 1 in the log.
    execOn(m_dest, "INSERT INTO T VALUES (2, 'x')");
    store(1, "t", "T", "T");
    RecordingReporter r;
    ASSERT_EQ(run(r, GetParam()), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    EXPECT_EQ(r.log,
              QStringList{QStringLiteral("Elaborazione cod. 1 (Titolo \"t\") completata: righe copiate %1: 1")
                              .arg(GetParam() == TSincroDB::Metodo::NelMotore ? "dal database destinazione stesso"
                                                                              : "tramite il programma")});
    EXPECT_EQ(column(m_dest, "SELECT K || V FROM T ORDER BY K"), (QStringList{"1a", "2x"}));
}

TEST_P(Metodi, keysEqualForTheServerAreEqualForTheComparison)
{
    // A CHAR(8) key padded in the origin equals the VARCHAR(10) 'AB' in the destination, so AB
    // keeps 7 and only CD is copied. N widens from scale 2 to 3, giving 2.000.
    execOn(m_origin, "CREATE TABLE C (K CHAR(8) NOT NULL PRIMARY KEY, N NUMERIC(9,2))");
    execOn(m_dest, "CREATE TABLE C (K VARCHAR(10) NOT NULL PRIMARY KEY, N NUMERIC(9,3))");
    execOn(m_origin, "INSERT INTO C VALUES ('AB', 1.5)");
    execOn(m_origin, "INSERT INTO C VALUES ('CD', 2)");
    execOn(m_dest, "INSERT INTO C VALUES ('AB', 7)");
    store(1, "", "C", "C");
    RecordingReporter r;
    ASSERT_EQ(run(r, GetParam()), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    EXPECT_EQ(column(m_dest, "SELECT TRIM(K) || '=' || N FROM C ORDER BY K"), (QStringList{"AB=7.000", "CD=2.000"}));
}

// Keys the destination's collation takes for equal (here without case or
// accents: "caffè" is "CAFFE", "Ä" is "a"), one field or two: none of them is
// copied on any way, whatever order the two sides read their keys in.
TEST_P(Metodi, keysEqualByTheDestinationsCollation)
{
    execOn(m_origin, "CREATE TABLE U (K VARCHAR(8) CHARACTER SET UTF8 NOT NULL PRIMARY KEY, N INTEGER)");
    execOn(m_dest,
           "CREATE TABLE U (K VARCHAR(8) CHARACTER SET UTF8 NOT NULL PRIMARY KEY COLLATE UNICODE_CI_AI, N INTEGER)");
    execOn(
        m_origin,
        "CREATE TABLE D (A VARCHAR(4) CHARACTER SET UTF8 NOT NULL, B INTEGER NOT NULL, N INTEGER, PRIMARY KEY (A, B))");
    execOn(m_dest,
           "CREATE TABLE D (A VARCHAR(4) CHARACTER SET UTF8 NOT NULL COLLATE UNICODE_CI_AI, B INTEGER NOT NULL, "
           "N INTEGER, PRIMARY KEY (A, B))");
    // Both U and D get the full origin key; D uses its first four characters with B 1 and 2, so
    // "caffè" becomes "caff".
    for (const char *k : {"ab", "Zeta", "caffè", "b", "Ä"}) {
        execOn(m_origin, QStringLiteral("INSERT INTO U VALUES ('%1', 1)").arg(QString::fromUtf8(k)));
        execOn(m_origin, QStringLiteral("INSERT INTO D VALUES ('%1', 1, 1)").arg(QString::fromUtf8(k).left(4)));
        execOn(m_origin, QStringLiteral("INSERT INTO D VALUES ('%1', 2, 1)").arg(QString::fromUtf8(k).left(4)));
    }
    // The destination holds AB, zeta, CAFFE and a. In U only b is missing. In D every (key, 1) is
    // missing, plus (b, 2); the (key, 2) rows equal to AB, zeta, CAFF and a under the collation
    // are skipped.
    for (const char *k : {"AB", "zeta", "CAFFE", "a"}) {
        execOn(m_dest, QStringLiteral("INSERT INTO U VALUES ('%1', 0)").arg(QString::fromUtf8(k)));
        execOn(m_dest, QStringLiteral("INSERT INTO D VALUES ('%1', 2, 0)").arg(QString::fromUtf8(k).left(4)));
    }
    store(1, "", "U", "U");
    store(2, "", "D", "D");
    RecordingReporter r;
    ASSERT_EQ(run(r, GetParam()), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    EXPECT_EQ(column(m_dest, "SELECT K || N FROM U ORDER BY K"), (QStringList{"a0", "AB0", "b1", "CAFFE0", "zeta0"}));
    EXPECT_EQ(column(m_dest, "SELECT A || B || N FROM D ORDER BY A, B"),
              (QStringList{QString::fromUtf8("Ä11"), "a20", "ab11", "AB20", "b11", "b21", "caff11", "CAFF20", "Zeta11",
                           "zeta20"}));
}

TEST_F(SincroTest, aFailingInsertUndoesOnlyThatSynchronisation)
{
    execOn(m_origin, "CREATE TABLE OK1 (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_dest, "CREATE TABLE OK1 (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_origin, "CREATE TABLE KO (K INTEGER NOT NULL PRIMARY KEY, V INTEGER)");
    execOn(m_dest, "CREATE TABLE KO (K INTEGER NOT NULL PRIMARY KEY, V INTEGER CHECK (V < 100))");
    execOn(m_origin, "CREATE TABLE OK3 (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_dest, "CREATE TABLE OK3 (K INTEGER NOT NULL PRIMARY KEY)");
    // In KO the second row's V 500 breaks the destination's CHECK, so code 2 fails after code 1
    // has committed.
    for (const char *sql : {"INSERT INTO OK1 VALUES (1)", "INSERT INTO KO VALUES (1, 1)",
                            "INSERT INTO KO VALUES (2, 500)", "INSERT INTO OK3 VALUES (1)"})
        execOn(m_origin, sql);
    store(1, "primo", "OK1", "OK1");
    store(2, "", "KO", "KO");
    store(3, "terzo", "OK3", "OK3");

    RecordingReporter r;
    EXPECT_EQ(run(r), EsitoSincro::Fallita);
    // The two messages are the opening question and the failure warning. Code 3 never runs, and
    // progress ends back at 0.
    ASSERT_EQ(r.messages.size(), 2);
    EXPECT_TRUE(r.messages[1].startsWith("W:Elaborazione cod. 2 fallita:\nINSERT SQL non riuscito\n"))
        << r.messages[1].toStdString();
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM OK1"), 1);
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM KO"), 0);
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM OK3"), 0);
    EXPECT_EQ(r.lastProgress, 0);
}

TEST_F(SincroTest, aDestinationColumnTheOriginLacksFailsTheCopy)
{
    execOn(m_origin, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
    // The column check accepts a destination with an extra column, but the insert itself fails, so
    // the outcome is a failure rather than a refusal.
    execOn(m_dest, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY, NUOVA INTEGER)");
    execOn(m_origin, "INSERT INTO T VALUES (1)");
    store(1, "", "T", "T");
    RecordingReporter r;
    EXPECT_EQ(run(r), EsitoSincro::Fallita);
    EXPECT_TRUE(r.messages.last().startsWith("W:Elaborazione cod. 1 fallita:\nINSERT SQL non riuscito"));
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM T"), 0);
}

} // namespace

namespace {

// Enough missing rows to fill several blocks of inserts, with accents,
// quotes, NULLs and text blobs on the way.
class BlocchiTest : public SincroTest
{
protected:
    // Builds table B on both sides, fills the origin with rows 1 to rows, gives the destination
    // key 3 with only T set, and stores synchronisation 1.
    void prepare(int rows)
    {
        const char *table =
            "CREATE TABLE B (K INTEGER NOT NULL PRIMARY KEY, T VARCHAR(30), N NUMERIC(9,2) CHECK (N < 1000), "
            "D DATE, M BLOB SUB_TYPE TEXT)";
        // The origin is created without the CHECK so that it can hold values the destination
        // refuses.
        execOn(m_origin, QString::fromLatin1(table).remove(" CHECK (N < 1000)"));
        execOn(m_dest, table);
        // Row i has T "perché l'a " plus i, N i/4.0 or NULL when i is a multiple of 7, date
        // 2024-01-01 plus i days, and a text note. For example, row 10 gets 2.50 and 2024-01-11,
        // while row 7 gets NULL and 2024-01-08.
        execOn(m_origin,
               QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                              "INSERT INTO B VALUES (:I, 'perché l''a ' || :I, IIF(MOD(:I, 7) = 0, NULL, :I / 4.0), "
                              "DATE '2024-01-01' + :I, 'nota ' || :I); I = I + 1; END END")
                   .arg(rows));
        execOn(m_dest, "INSERT INTO B (K, T) VALUES (3, 'già qui')");
        store(1, "", "B", "B");
    }
};

TEST_F(BlocchiTest, bothWaysLeaveTheSameDestination)
{
    prepare(500);
    RecordingReporter r;
    ASSERT_EQ(run(r, TSincroDB::Metodo::Confronto), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    const QString dump =
        "SELECT K || '|' || COALESCE(T,'') || '|' || COALESCE(N,'-') || '|' || COALESCE(D,'') || '|' || "
        "COALESCE(M,'') FROM B ORDER BY K";
    const QStringList ours = column(m_dest, dump);

    // The destination is reset to its single original row, key 3, before the row-by-row run.
    execOn(m_dest, "DELETE FROM B WHERE K <> 3");
    RecordingReporter again;
    ASSERT_EQ(run(again, TSincroDB::Metodo::ConteggioPerRiga), EsitoSincro::Completata);
    EXPECT_EQ(column(m_dest, dump), ours);
    ASSERT_EQ(ours.size(), 500);
    // Key 3 was already present, so it keeps its T and shows '-' for its NULL N and empty date and
    // note.
    EXPECT_EQ(ours[2], "3|già qui|-||");
    EXPECT_EQ(ours[6], "7|perché l'a 7|-|2024-01-08|nota 7");
    EXPECT_EQ(ours[9], "10|perché l'a 10|2.50|2024-01-11|nota 10");
}

TEST_F(BlocchiTest, aRowFailingInsideABlockIsNamedByTheServerAndNothingStays)
{
    prepare(300);
    // N 5000 breaks the destination's CHECK N < 1000 at key 150, halfway through the copy.
    execOn(m_origin, "UPDATE B SET N = 5000 WHERE K = 150");
    RecordingReporter ours, perRow, engine;
    EXPECT_EQ(run(ours, TSincroDB::Metodo::Confronto), EsitoSincro::Fallita);
    // After each failed way only the pre-existing key 3 remains.
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM B"), 1);
    EXPECT_EQ(run(perRow, TSincroDB::Metodo::ConteggioPerRiga), EsitoSincro::Fallita);
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM B"), 1);
    EXPECT_EQ(run(engine, TSincroDB::Metodo::NelMotore), EsitoSincro::Fallita);
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM B"), 1);
    ASSERT_FALSE(engine.messages.isEmpty());
    // All three ways must report the same last message, carrying the server's reason for the same
    // row.
    EXPECT_EQ(engine.messages.last(), perRow.messages.last());
    ASSERT_FALSE(ours.messages.isEmpty());
    EXPECT_TRUE(ours.messages.last().startsWith("W:Elaborazione cod. 1 fallita:\nINSERT SQL non riuscito\n"));
    EXPECT_EQ(ours.messages.last(), perRow.messages.last());
}

} // namespace

namespace {

// Larger tables: the origin is read while the missing rows are written, so a
// failure can come while rows are still being read, and long stretches can
// have nothing missing at all.
struct LetturaCase
{
    const char *name;
    const char *keyType; // INTEGER, or text (keys compared as text)
    int rows;
    // Keys are zero-padded to six digits, so text keys sort as the numbers do.
    int presentUpTo; // the destination already has keys 1..presentUpTo
    // Zero never matches the IIF in the origin's fill, because the keys start at 1.
    int failingKey;  // its row breaks a check of the destination; 0: none
};

class Lettura : public SincroTest, public ::testing::WithParamInterface<LetturaCase>
{ };

TEST_P(Lettura, endsAsTheRowByRowMethodDoes)
{
    const LetturaCase &c = GetParam();
    const QString table =
        QStringLiteral("CREATE TABLE L (K %1 NOT NULL PRIMARY KEY, T VARCHAR(20), N INTEGER CHECK (N < 1000000))")
            .arg(QString::fromLatin1(c.keyType));
    execOn(m_origin, QString(table).remove(" CHECK (N < 1000000)"));
    execOn(m_dest, table);
    // The origin row with key failingKey gets N 2000000, which breaks the destination's CHECK;
    // every other row gets N equal to its key.
    execOn(m_origin,
           QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                          "INSERT INTO L VALUES (LPAD(:I, 6, '0'), 'riga ' || :I, IIF(:I = %2, 2000000, :I)); "
                          "I = I + 1; END END")
               .arg(c.rows)
               .arg(c.failingKey));
    // The rows already present are marked 'già qui' with N 0, so deleting every other row restores
    // the starting destination.
    execOn(m_dest, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                  "INSERT INTO L VALUES (LPAD(:I, 6, '0'), 'già qui', 0); I = I + 1; END END")
                       .arg(c.presentUpTo));
    store(1, "", "L", "L");
    // Gives "count|sum of N|greatest T", comparable across the three ways.
    const QString dump =
        QStringLiteral("SELECT COUNT(*) || '|' || COALESCE(SUM(N), 0) || '|' || COALESCE(MAX(T), '') FROM L");

    RecordingReporter ours;
    const EsitoSincro esito = run(ours, TSincroDB::Metodo::Confronto);
    const QStringList afterOurs = column(m_dest, dump);
    execOn(m_dest, QStringLiteral("DELETE FROM L WHERE T <> 'già qui'"));
    RecordingReporter perRow;
    EXPECT_EQ(run(perRow, TSincroDB::Metodo::ConteggioPerRiga), esito);
    EXPECT_EQ(column(m_dest, dump), afterOurs);
    EXPECT_EQ(ours.messages.last(), perRow.messages.last());
    execOn(m_dest, QStringLiteral("DELETE FROM L WHERE T <> 'già qui'"));
    RecordingReporter engine;
    EXPECT_EQ(run(engine, TSincroDB::Metodo::NelMotore), esito);
    EXPECT_EQ(column(m_dest, dump), afterOurs);
    EXPECT_EQ(engine.messages.last(), perRow.messages.last());
    if (c.failingKey) {
        EXPECT_EQ(esito, EsitoSincro::Fallita);
        // A failure must leave only the starting rows; for example, presentUpTo 12000 gives
        // "12000|0|già qui", and 0 gives "0|0|".
        EXPECT_EQ(afterOurs, QStringList{c.presentUpTo ? QStringLiteral("%1|0|già qui").arg(c.presentUpTo)
                                                       : QStringLiteral("0|0|")});
        EXPECT_TRUE(ours.messages.last().startsWith("W:Elaborazione cod. 1 fallita:\nINSERT SQL non riuscito\n"));
    } else {
        EXPECT_EQ(esito, EsitoSincro::Completata) << ours.messages.join('|').toStdString();
        EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM L"), c.rows);
        // Copied rows carry "riga " plus their key, and the cast strips the zero padding of text
        // keys.
        EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM L WHERE T = 'riga ' || CAST(K AS INTEGER)"),
                  c.rows - c.presentUpTo);
    }
}

// The cases vary the key type, how many rows are already present and where the failing row lies:
// early while reading goes on, in the last rows, after a present stretch, or in a later part of
// the engine's copy.
const LetturaCase kLettura[] = {
    {"numbers", "INTEGER", 20000, 0, 0},
    {"textKeys", "VARCHAR(6)", 20000, 0, 0},
    {"nothingMissingForLong", "INTEGER", 20000, 15000, 0},
    {"nothingMissingAtAll", "INTEGER", 9000, 9000, 0},
    {"failsWhileReadingGoesOn", "INTEGER", 30000, 0, 10},
    {"failsWhileReadingGoesOnTextKeys", "VARCHAR(6)", 30000, 0, 10},
    {"failsInTheLastRows", "INTEGER", 12000, 0, 11999},
    {"failsAfterALongStretchPresent", "INTEGER", 20000, 12000, 12001},
    // Past the engine's first part of the origin: that part stays copied
    // until the failure undoes the whole synchronisation.
    {"failsInALaterPart", "INTEGER", 40000, 0, 30000},
    {"failsInALaterPartTextKeys", "VARCHAR(6)", 40000, 0, 30000},
    {"failsInALaterPartAfterAStretchPresent", "VARCHAR(6)", 40000, 20000, 36000},
};

INSTANTIATE_TEST_SUITE_P(Cases, Lettura, ::testing::ValuesIn(kLettura),
                         [](const auto &info) { return std::string(info.param.name); });

// The progress of a copy longer than one part of the engine's and one batch
// of the program's: it starts at 0, rises through the copy without going
// back, reaches 100 before the commit and is set back to 0 after it, on
// every way and for a key of a whole number as for one of text (asked in
// blocks on the program's way). The throttle's clock moves on at every
// reading, so that every report is due.
struct AvanzamentoCase
{
    TSincroDB::Metodo metodo;
    const char *keyType;
};

// Records every progress value on top of the usual recording.
class RegistraAvanzamento : public RecordingReporter
{
public:
    RegistraAvanzamento()
    {
        // The throttle's clock advances by 1000 at every reading, returning 1000, 2000 and so on,
        // so no report is held back.
        setThrottleClock([this] { return m_ora += 1000; });
    }
    void progress(int p) override
    {
        RecordingReporter::progress(p);
        valori.push_back(p);
    }
    std::vector<int> valori;

private:
    qint64 m_ora = 0;
};

class Avanzamento : public SincroTest, public ::testing::WithParamInterface<AvanzamentoCase>
{ };

TEST_P(Avanzamento, risesToTheEndThroughTheCopy)
{
    const QString table =
        QStringLiteral("CREATE TABLE V (K %1 NOT NULL PRIMARY KEY, T VARCHAR(20))").arg(GetParam().keyType);
    execOn(m_origin, table);
    execOn(m_dest, table);
    // LPAD feeds both key types: an INTEGER column takes the padded text as a number.
    execOn(m_origin, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20000) DO BEGIN "
                     "INSERT INTO V VALUES (LPAD(:I, 6, '0'), 'riga'); I = I + 1; END END");
    // The destination has every third key, 1, 4, ..., 19999, which is 6667 rows, so 13333 rows are
    // copied.
    execOn(m_dest, "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20000) DO BEGIN "
                   "INSERT INTO V VALUES (LPAD(:I, 6, '0'), 'qui'); I = I + 3; END END");
    store(1, "", "V", "V");
    RegistraAvanzamento r;
    ASSERT_EQ(run(r, GetParam().metodo), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    EXPECT_EQ(count(m_dest, "SELECT COUNT(*) FROM V WHERE T = 'riga'"), 20000 - 6667);
    const std::vector<int> &v = r.valori;
    ASSERT_GE(v.size(), 3u);
    EXPECT_EQ(v.front(), 0);
    EXPECT_EQ(v.back(), 0);
    // Up to the first 100 the values must not fall and must include one strictly between 0 and
    // 100. After it only 100 or 0 may follow, and the last must be 0.
    const auto fine = std::find(v.begin(), v.end(), 100);
    ASSERT_NE(fine, v.end());
    EXPECT_TRUE(std::is_sorted(v.begin(), fine + 1));
    EXPECT_TRUE(std::any_of(v.begin(), fine, [](int p) { return p > 0 && p < 100; }));
    EXPECT_TRUE(std::all_of(fine + 1, v.end(), [](int p) { return p == 100 || p == 0; }));
}

const AvanzamentoCase kAvanzamento[] = {
    {TSincroDB::Metodo::NelMotore, "INTEGER"},        {TSincroDB::Metodo::Confronto, "INTEGER"},
    {TSincroDB::Metodo::ConteggioPerRiga, "INTEGER"}, {TSincroDB::Metodo::NelMotore, "VARCHAR(6)"},
    {TSincroDB::Metodo::Confronto, "VARCHAR(6)"},     {TSincroDB::Metodo::ConteggioPerRiga, "VARCHAR(6)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Avanzamento, ::testing::ValuesIn(kAvanzamento));

// A key of two fields, the origin longer than one part of the engine's copy:
// each part starts right after the last key of the one before, so every
// missing row is copied once, whatever the first field's value.
TEST_F(SincroTest, theEnginesPartsFollowAKeyOfTwoFields)
{
    const char *table = "CREATE TABLE P (A VARCHAR(4) NOT NULL, B INTEGER NOT NULL, V INTEGER, PRIMARY KEY (A, B))";
    execOn(m_origin, table);
    execOn(m_dest, table);
    execOn(m_origin, "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 40000) DO BEGIN "
                     "INSERT INTO P VALUES (LPAD(MOD(:I, 7), 2, '0'), :I / 7, :I); I = I + 1; END END");
    // ('03', 2000) matches origin row 14003 and ('06', 5713) matches row 39997. Both are present
    // already, so 39998 rows are copied.
    execOn(m_dest, "INSERT INTO P (A, B, V) VALUES ('03', 2000, -1)");
    execOn(m_dest, "INSERT INTO P (A, B, V) VALUES ('06', 5713, -1)");
    store(1, "", "P", "P");
    RecordingReporter r;
    ASSERT_EQ(run(r, TSincroDB::Metodo::NelMotore), EsitoSincro::Completata) << r.messages.join('|').toStdString();
    EXPECT_EQ(r.log,
              QStringList{"Elaborazione cod. 1 completata: righe copiate dal database destinazione stesso: 39.998"});
    // The sum is 0 + ... + 39999, less rows 14003 and 39997, plus the two present rows' V of -1.
    // The two -1 values count once among the distinct V, giving 39999.
    EXPECT_EQ(
        column(m_dest, "SELECT COUNT(*) || '|' || COUNT(DISTINCT V) || '|' || SUM(V) FROM P"),
        QStringList{QStringLiteral("40000|39999|%1").arg(qint64(39999) * 40000 / 2 - 2000 * 7 - 3 - 5713 * 7 - 6 - 2)});
}

} // namespace

namespace {

// Cuts the destination's connections when the copy reports its end, just
// before its commit.
class TaglioPrimaDelCommit : public RecordingReporter
{
public:
    void progress(int p) override
    {
        RecordingReporter::progress(p);
        // The cut runs at most once, at the first report of 100.
        if (p == 100 && taglia && !tagliato) {
            tagliato = true;
            taglia();
        }
    }
    std::function<void()> taglia;
    bool tagliato = false;
};

TEST_F(SincroTest, aCommitThatFailsIsAFailedSynchronisationWithTheServersReason)
{
    execOn(m_origin, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_dest, "CREATE TABLE T (K INTEGER NOT NULL PRIMARY KEY)");
    execOn(m_origin, "INSERT INTO T VALUES (1)");
    // The only row is present already, so nothing is missing, yet the run still reports 100 and
    // commits.
    execOn(m_dest, "INSERT INTO T VALUES (1)");
    store(1, "t", "T", "T");
    // The fixture's own connection to the destination is closed first; otherwise it would be among
    // those the cut removes.
    m_dest.disconnect();

    TaglioPrimaDelCommit r;
    r.taglia = [this] {
        db::Attachment admin;
        admin.connect(m_destPath, adminParams());
        db::Transaction t(admin);
        // Removes every destination attachment except the admin's own, including the
        // synchronisation's, just before its commit.
        db::executeSql(t, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
        t.commit();
    };
    EsitoSincro esito = EsitoSincro::Completata;
    // A commit that fails must come back as an outcome, not as an exception.
    EXPECT_NO_THROW(esito = run(r));
    EXPECT_TRUE(r.tagliato);
    EXPECT_EQ(esito, EsitoSincro::Fallita);
    ASSERT_EQ(r.messages.size(), 2) << r.messages.join('\n').toStdString();
    EXPECT_TRUE(r.messages[1].startsWith("W:Elaborazione cod. 1 (Titolo \"t\") fallita:\n"))
        << r.messages[1].toStdString();
    // The warning must carry the server's reason after its header.
    EXPECT_GT(r.messages[1].size(), QString("W:Elaborazione cod. 1 (Titolo \"t\") fallita:\n").size());
}

} // namespace

#include "maintenance/CopiaNelMotore.h"

namespace {

// Where the destination's engine can open the origin itself, and under
// which name; elsewhere the rows go through the program.
struct FonteCase
{
    const char *origine;
    const char *destinazione;
    // The text is the name the destination's engine is expected to use for the origin.
    const char *fonte; // nullptr: the engine cannot reach the origin
};

// Worked rows: two local paths give the origin's path, with a Windows path returned in forward
// slashes. Two paths on the same server, with the host compared regardless of case and the same
// port, give the origin's path without the host. Different hosts, different ports, one local and
// one remote path, or UNC shares give nothing.
const FonteCase kFonti[] = {
    {"/dati/origine.fdb", "/dati/destinazione.fdb", "/dati/origine.fdb"},
    {"C:\\Dati\\ORIGINE.FDB", "D:\\altro\\DEST.FDB", "C:/Dati/ORIGINE.FDB"},
    {"server:/dati/origine.fdb", "server:/dati/destinazione.fdb", "/dati/origine.fdb"},
    {"Server/3051:C:\\dati\\o.fdb", "server/3051:D:\\d.fdb", "C:\\dati\\o.fdb"},
    {"server:/dati/origine.fdb", "altro:/dati/destinazione.fdb", nullptr},
    {"server/3051:/o.fdb", "server/3050:/d.fdb", nullptr},
    {"server:/dati/origine.fdb", "/dati/destinazione.fdb", nullptr},
    {"/dati/origine.fdb", "server:/dati/destinazione.fdb", nullptr},
    {"\\\\server\\dati\\origine.fdb", "\\\\server\\dati\\dest.fdb", nullptr},
};

TEST(FonteEsterna, theEngineReachesTheOriginOnlyOnItsOwnFilesOrServer)
{
    for (const FonteCase &c : kFonti) {
        const std::optional<QString> fonte = CopiaNelMotore::fonteEsterna(c.origine, c.destinazione);
        if (c.fonte) {
            // The origin path is streamed into the failure output to identify the row.
            ASSERT_TRUE(fonte.has_value()) << c.origine;
            EXPECT_EQ(*fonte, QString::fromLatin1(c.fonte)) << c.origine;
        } else {
            EXPECT_FALSE(fonte.has_value()) << c.origine << " -> " << c.destinazione;
        }
    }
}

} // namespace
