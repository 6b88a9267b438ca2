// Stored SQL texts: the table, numbering, what a text is taken for, running
// commands and blocks (committed, or nothing on failure), the wizard's
// templates and the copy of a result into TMP222.
#include "tabletools/StoSql.h"

#include "db/Catalog.h"
#include "db/Error.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::tabletools;

namespace {

// Fixture for the stored-text tests: each test starts with the STOSQL table opened or created, and
// a CLIENTI table holding two rows, code 1 ROSSI and code 2 BIANCHI, all written through the
// fixture's transaction tra().
class StoSqlDb : public test::FbFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, before anything here uses tra() or exec().
        FbFixture::SetUp();
        // The table is opened before CLIENTI exists, so a test that calls apriOCreaStoSql again is
        // exercising a second opening on a database that already has STOSQL.
        apriOCreaStoSql(tra());
        exec(QStringLiteral("CREATE TABLE CLIENTI (CODICE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(30))"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (1, 'ROSSI')"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (2, 'BIANCHI')"));
    }
    // What another connection sees: only what was committed.
    qint64 contaDaFuori(const QString &sql)
    {
        // A second attachment with a transaction of its own sees only what tra() has committed, so
        // these counts tell committed work from work that was rolled back or is still pending.
        db::Attachment altra = db::Attachment::attach(dbPath(), test::adminParams());
        db::Transaction t(altra);
        const db::FieldValue v = db::queryValue(t, sql);
        // Gives -1 when the query yields no value or one that does not read as a 64-bit integer;
        // the tests compare against counts of zero or more, so -1 never passes by accident.
        return v ? db::toInt64(*v).value_or(-1) : -1;
    }
};

TEST_F(StoSqlDb, createsTheTableOnceAndNumbersFromOne)
{
    // Opening again must neither fail nor add anything: the table is still there, still empty, and
    // numbering still begins at 1.
    apriOCreaStoSql(tra()); // a second opening finds it
    EXPECT_TRUE(db::catalog::relationExists(tra(), QStringLiteral("STOSQL")));
    EXPECT_TRUE(leggiStoSql(tra()).empty());
    EXPECT_EQ(prossimoCodice(tra()), 1);
}

TEST_F(StoSqlDb, nextNumberIsMaxPlusOneAndStartsAgainWhenEmpty)
{
    // The last argument true writes a new row: reusing a taken code with true throws a duplicate
    // key error, while false rewrites the row with that code.
    scriviRiga(tra(), {3, QStringLiteral("tre"), QStringLiteral("SELECT 1 FROM RDB$DATABASE")}, true);
    scriviRiga(tra(), {7, QStringLiteral("sette"), QString()}, true);
    tra().commit();
    // The next code is the highest stored code plus one, so with codes 3 and 7 it is 8, and the
    // gap at 4 is not filled.
    EXPECT_EQ(prossimoCodice(tra()), 8);
    cancellaRiga(tra(), 3);
    cancellaRiga(tra(), 7);
    tra().commit();
    // Once both rows are gone the table is empty, and numbering starts again at 1 rather than
    // continuing from 8.
    EXPECT_EQ(prossimoCodice(tra()), 1);
}

TEST_F(StoSqlDb, textsReadBackAsStoredInCodeOrder)
{
    // 70000 'x' characters followed by accented letters and a euro sign: longer than 64K and not
    // plain ASCII, so it checks that a large non-ASCII text comes back unchanged.
    const QString lungo = QString(70000, QLatin1Char('x')) + QStringLiteral(" àè€");
    scriviRiga(tra(), {5, QStringLiteral("cinque"), lungo}, true);
    scriviRiga(tra(), {2, QStringLiteral("due"), QStringLiteral("select * from CLIENTI")}, true);
    // Passing false rewrites the existing row 2, so its title and text change but the table still
    // holds two rows.
    scriviRiga(tra(), {2, QStringLiteral("due bis"), QStringLiteral("select 2 from CLIENTI")}, false);
    tra().commit();
    const auto righe = leggiStoSql(tra());
    ASSERT_EQ(righe.size(), 2u);
    // Rows come back ordered by code, so code 2 precedes code 5 even though 5 was written first.
    EXPECT_EQ(righe[0].codice, 2);
    EXPECT_EQ(righe[0].titolo, QStringLiteral("due bis"));
    EXPECT_EQ(righe[1].sql, lungo);
}

TEST_F(StoSqlDb, takingANumberAnotherUserSavedIsRefusedByTheKey)
{
    scriviRiga(tra(), {1, QStringLiteral("a"), QString()}, true);
    // The commit makes code 1 a saved row, so the next write meets the primary key rather than a
    // row pending in the same work.
    tra().commit();
    try {
        scriviRiga(tra(), {1, QStringLiteral("b"), QString()}, true);
        FAIL() << "duplicate accepted";
    } catch (const db::Error &e) {
        // The server's message is streamed so that a different failure shows what actually went
        // wrong.
        EXPECT_TRUE(e.isDuplicateKey()) << e.message().toStdString();
    }
}

// One classification case: a text and whether eInterrogazione must call it a query (true) or a
// command (false).
struct Classificazione
{
    const char *testo;
    bool interrogazione;
};

class ClassificaTesto : public StoSqlDb, public ::testing::WithParamInterface<Classificazione>
{ };

// What the server says at prepare, whatever the words and their capitals.
TEST_P(ClassificaTesto, queryOrCommandAsTheServerSays)
{
    // The cases include keywords inside an alias, a string literal and a comparison value, which
    // must not change the answer, and two EXECUTE BLOCKs: only the one that returns values with
    // SUSPEND counts as a query.
    EXPECT_EQ(eInterrogazione(tra(), QString::fromUtf8(GetParam().testo)), GetParam().interrogazione)
        << GetParam().testo;
}

INSTANTIATE_TEST_SUITE_P(
    Testi, ClassificaTesto,
    ::testing::Values(Classificazione{"select * from CLIENTI", true}, Classificazione{"SELECT * FROM CLIENTI", true},
                      Classificazione{"delete from clienti", false}, Classificazione{"DELETE FROM CLIENTI", false},
                      Classificazione{"update clienti set nome = 'x'", false},
                      Classificazione{"SELECT CODICE AS CODICE_UPDATED FROM CLIENTI", true},
                      Classificazione{"SELECT 'INSERT' FROM CLIENTI", true},
                      Classificazione{"SELECT NOME FROM CLIENTI WHERE NOME <> 'UPDATE'", true},
                      Classificazione{"DROP TABLE X", false}, Classificazione{"CREATE TABLE X (A INTEGER)", false},
                      Classificazione{"ALTER TABLE CLIENTI ADD B INTEGER", false},
                      Classificazione{"EXECUTE BLOCK AS BEGIN END", false},
                      Classificazione{"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 1; "
                                      "SUSPEND; END",
                                      true}));

// One row per kind of stored text run by "Esegui": the committed effect as
// another connection sees it.
struct CasoEsecuzione
{
    // Used as the name of each instantiated case.
    const char *nome;
    const char *testo;
    // True when eseguiComando must throw db::Error; the check count must then show the table
    // unchanged.
    bool fallisce;
    const char *verifica; // counted from another connection after the run
    // The count that query must return: for ParametersAreNull, :NUOVO gets no value and is bound
    // as null, so BIANCHI's name becomes NULL and the count is 1.
    qint64 atteso;
};

class EseguiTesto : public StoSqlDb, public ::testing::WithParamInterface<CasoEsecuzione>
{ };

TEST_P(EseguiTesto, committedOrNothing)
{
    const CasoEsecuzione &c = GetParam();
    const QString testo = QString::fromUtf8(c.testo);
    if (!c.fallisce) { // a text the server refuses fails at prepare, below
        // Only texts that must succeed are first checked to be commands, since asking about a text
        // the server refuses would throw before eseguiComando is reached.
        ASSERT_FALSE(eInterrogazione(tra(), testo));
    }
    if (c.fallisce) {
        EXPECT_THROW(eseguiComando(tra(), testo), db::Error);
    } else {
        EXPECT_NO_THROW(eseguiComando(tra(), testo));
    }
    // The count comes from another connection, so a success must have been committed and a failure
    // must have left no trace: in HalfwayFailure code 1 is still there because the update of both
    // rows to code 2 was rolled back as a whole.
    EXPECT_EQ(contaDaFuori(QString::fromUtf8(c.verifica)), c.atteso);
}

INSTANTIATE_TEST_SUITE_P(
    Tipi, EseguiTesto,
    ::testing::Values(CasoEsecuzione{"Dml", "UPDATE CLIENTI SET NOME = 'VERDI' WHERE CODICE = 1", false,
                                     "SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'VERDI'", 1},
                      CasoEsecuzione{"Insert", "INSERT INTO CLIENTI VALUES (3, 'NERI')", false,
                                     "SELECT COUNT(*) FROM CLIENTI", 3},
                      CasoEsecuzione{"Ddl", "CREATE TABLE NUOVA (A INTEGER)", false,
                                     "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'NUOVA'", 1},
                      CasoEsecuzione{"ParametersAreNull", "UPDATE CLIENTI SET NOME = :NUOVO WHERE CODICE = 2", false,
                                     "SELECT COUNT(*) FROM CLIENTI WHERE NOME IS NULL", 1},
                      // The second row breaks the key: the first one must not stay.
                      CasoEsecuzione{"HalfwayFailure", "UPDATE CLIENTI SET CODICE = 2 WHERE CODICE IN (1, 2)", true,
                                     "SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 1", 1},
                      CasoEsecuzione{"BadStatement", "UPDATE CLIENTI SET NOMEX = 1", true,
                                     "SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'ROSSI'", 1}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(StoSqlDb, aFailedCommandKeepsNothingOfItsOwnAndLaterWorkCommitsClean)
{
    // Code 1 is already taken, so this insert fails at the key.
    EXPECT_THROW(eseguiComando(tra(), QStringLiteral("INSERT INTO CLIENTI VALUES (1, 'DOPPIO')")), db::Error);
    // Work after the failure on the same transaction must still run and be committed.
    eseguiComando(tra(), QStringLiteral("DELETE FROM CLIENTI WHERE CODICE = 2"));
    // From outside: two rows minus the deleted one gives 1, and none named DOPPIO, so the failed
    // insert left nothing behind.
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), 1);
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'DOPPIO'")), 0);
}

// The database layer leaves the variables of a block alone, so both runs
// reach the server with the colons in place.
TEST_F(StoSqlDb, aBlockKeepsItsColonsUnderBothRuns)
{
    // The block counts the clients into N and inserts a row with code N + 10; the colons mark
    // block variables, not parameters to bind.
    const QString blocco = QStringLiteral("EXECUTE BLOCK AS\nDECLARE N INTEGER;\nBEGIN\n"
                                          "  SELECT COUNT(*) FROM CLIENTI INTO :N;\n"
                                          "  INSERT INTO CLIENTI VALUES (:N + 10, 'BLOCCO');\nEND");
    // With two clients the first run inserts code 12.
    eseguiBlocco(tra(), blocco);
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 12")), 1);
    // Now there are three clients, so running the same text through eseguiComando inserts code 13.
    eseguiComando(tra(), blocco);
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE CODICE = 13")), 1);
    // A block whose body the server cannot compile throws db::Error.
    EXPECT_THROW(eseguiBlocco(tra(), QStringLiteral("EXECUTE BLOCK AS BEGIN NONSENSE; END")), db::Error);
}

// "Esegui block" tells the rows a plain command changed, as "Esegui" does.
TEST_F(StoSqlDb, aBlockRunAsStoredCountsTheRowsOfACommand)
{
    // A plain UPDATE run through eseguiBlocco returns the number of rows it changed: both clients,
    // so 2.
    EXPECT_EQ(eseguiBlocco(tra(), QStringLiteral("update clienti set nome = 'X'")), 2);
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'X'")), 2);
    // righeTabella gives the current row count of the named table.
    EXPECT_EQ(righeTabella(tra(), QStringLiteral("CLIENTI")), 2);
    // The question names the table and writes the count with a point as thousands separator: 50000
    // becomes 50.000.
    EXPECT_EQ(domandaTutteLeRighe(QStringLiteral("CLIENTI"), 50000),
              QStringLiteral("Il comando modifica tutte le righe della tabella CLIENTI (50.000). Continuare?"));
}

// A run that failed, told without a window: the lead-in, a row another user
// holds said in words, the server's text.
TEST(EsecuzioneFallita, saysARowHeldByAnotherUserBeforeTheServersText)
{
    // A two-line server message; both lines must appear unchanged at the end of the text.
    const QString server = QStringLiteral("lock conflict on no wait transaction\ndeadlock");
    // The error carries SQL code -901 and this status code; with it, esecuzioneFallita puts the
    // record-in-use sentence between the lead-in and the server's text.
    const QString inUso = esecuzioneFallita(db::Error(server, -901, {335544345L}));
    EXPECT_TRUE(inUso.startsWith(QStringLiteral("Esecuzione fallita:\nrecord in uso da un altro utente (")))
        << inUso.toStdString();
    // Only the start and the end are checked, so the words inside the parentheses are free to
    // vary.
    EXPECT_TRUE(inUso.endsWith(QStringLiteral(")\n") + server)) << inUso.toStdString();
    // Without that status code the lead-in is followed directly by the server's text.
    EXPECT_EQ(esecuzioneFallita(db::Error(QStringLiteral("Column unknown\nNESSUNO"), -206)),
              QStringLiteral("Esecuzione fallita:\nColumn unknown\nNESSUNO"));
}

// ---- ":NAME" parameters ----------------------------------------------------

struct CasoNomi
{
    const char *testo;
    // The expected names in upper case, once each, in the order they first appear.
    QStringList nomi;
};

class NomiParametri : public ::testing::TestWithParam<CasoNomi>
{ };

TEST_P(NomiParametri, oncePerNameOutsideLiteralsAndComments)
{
    EXPECT_EQ(nomiParametri(QString::fromUtf8(GetParam().testo)), GetParam().nomi);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, NomiParametri,
    ::testing::Values(
        CasoNomi{"SELECT * FROM CLIENTI", {}},
        CasoNomi{"SELECT * FROM CLIENTI WHERE CITTA = :citta OR ZONA = :Zona OR :CITTA IS NULL", {"CITTA", "ZONA"}},
        CasoNomi{"SELECT ':NO' FROM CLIENTI -- :NEMMENO\nWHERE A = :SI /* :NO */", {"SI"}},
        CasoNomi{"SELECT \"A:B\" FROM T WHERE D = '12:30'", {}},
        CasoNomi{"EXECUTE BLOCK AS DECLARE N INTEGER; BEGIN SELECT 1 FROM RDB$DATABASE INTO :N; END", {}}));

struct CasoValoreParametro
{
    const char *nome;
    // The column type code the value must be read as.
    int tipo;
    // The column scale; a nonzero scale on BIGINT makes it an amount with that many decimals.
    int scala;
    // The text as the user types it on screen.
    const char *scritto;
    std::optional<const char *> atteso; // the value as text, "<null>" for null; nullopt: refused
    // Left empty for accepted cases, where it is never compared.
    const char *motivo = "";            // the reason of a refusal
};

class ValoreParametro : public ::testing::TestWithParam<CasoValoreParametro>
{ };

TEST_P(ValoreParametro, typedAsTheScreenShowsValues)
{
    const CasoValoreParametro &c = GetParam();
    // Only the type code and scale are set; every other field of the column keeps its default.
    db::Column tipo;
    tipo.typeCode = c.tipo;
    tipo.scale = c.scala;
    const core::TypedReading v = valoreParametro(tipo, QString::fromUtf8(c.scritto));
    // A refused value must carry exactly the reason shown to the user.
    if (!c.atteso) {
        EXPECT_FALSE(v.ok);
        EXPECT_EQ(v.reason, QString::fromUtf8(c.motivo));
        return;
    }
    ASSERT_TRUE(v.ok) << v.reason.toStdString();
    // An accepted null is compared as "<null>", anything else through db::toText, which writes a
    // comma for decimals and dates as day/month/year.
    EXPECT_EQ(v.value ? db::toText(*v.value) : QStringLiteral("<null>"), QString::fromUtf8(*c.atteso));
}

// The cases show empty text read as null, a point taken as thousands separator (1.500 is 1500,
// 1.234,50 is 1234,50), day first in dates (01/02 stays 01/02), a date alone in a timestamp gets
// midnight, and 31/02 and 1,2,3 are refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, ValoreParametro,
    ::testing::Values(
        CasoValoreParametro{"Text", db::TypeVarchar, 0, "O'BRIEN", "O'BRIEN"},
        CasoValoreParametro{"EmptyIsNull", db::TypeInteger, 0, "", "<null>"},
        CasoValoreParametro{"Integer", db::TypeInteger, 0, "12", "12"},
        CasoValoreParametro{"IntegerThousandsPoint", db::TypeInteger, 0, "1.500", "1500"},
        CasoValoreParametro{"IntegerRefused", db::TypeInteger, 0, "dodici", std::nullopt, "non è un numero intero"},
        CasoValoreParametro{"DecimalComma", db::TypeDouble, 0, "3,5", "3,5"},
        CasoValoreParametro{"AmountThousandsPoint", db::TypeBigint, 2, "1.234,50", "1234,50"},
        CasoValoreParametro{"AmountRefused", db::TypeBigint, 2, "1,2,3", std::nullopt,
                            "non è un numero (la virgola separa i decimali)"},
        CasoValoreParametro{"Date", db::TypeDate, 0, "25/03/2024", "25/03/2024"},
        CasoValoreParametro{"DateDayUpTo12", db::TypeDate, 0, "01/02/2024", "01/02/2024"},
        CasoValoreParametro{"DateAloneInTimestamp", db::TypeTimestamp, 0, "15/03/2024", "15/03/2024 00:00:00"},
        CasoValoreParametro{"Timestamp", db::TypeTimestamp, 0, "15/03/2024 10:30", "15/03/2024 10:30:00"},
        CasoValoreParametro{"DateRefused", db::TypeDate, 0, "31/02/2024", std::nullopt,
                            "non è una data valida (gg/mm/aaaa)"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(StoSqlDb, parametersAreBoundNotWrittenIntoTheText)
{
    const QString testo = QStringLiteral("UPDATE CLIENTI SET NOME = :NOME WHERE CODICE = :CODICE OR NOME = :NOME");
    const QStringList nomi = nomiParametri(testo);
    // NOME appears twice but is listed once, ahead of CODICE, in order of first appearance.
    ASSERT_EQ(nomi, (QStringList{QStringLiteral("NOME"), QStringLiteral("CODICE")}));
    // The types are asked of the server from the prepared text; index 1 is CODICE, an INTEGER
    // column.
    const std::vector<db::Column> tipi = tipiParametri(tra(), testo, nomi);
    ASSERT_EQ(tipi.size(), 2u);
    EXPECT_EQ(tipi[1].typeCode, db::TypeInteger);
    // A quote in the value stays a quote: it never reaches the text.
    eseguiComando(tra(), testo,
                  {{QStringLiteral("NOME"), db::FieldValue(QStringLiteral("O'BRIEN' OR 1=1 --"))},
                   {QStringLiteral("CODICE"), valoreParametro(tipi[1], QStringLiteral("2")).value}});
    // The check query doubles the quotes to match the stored value literally, proving BIANCHI's
    // name became exactly the bound string.
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'O''BRIEN'' OR 1=1 --'")), 1);
    // ROSSI, code 1, is untouched: only the row with code 2 matched the WHERE.
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOME = 'ROSSI'")), 1);
    // Asking parameter types for a text about a table that does not exist throws.
    EXPECT_THROW(tipiParametri(tra(), QStringLiteral("SELECT * FROM NESSUNA WHERE A = :A"), {QStringLiteral("A")}),
                 db::Error);
}

// An UPDATE or DELETE with no WHERE of its own changes the whole table; a
// WHERE in a sub-query, a string, a quoted name or a comment does not count.
struct CasoTutteLeRighe
{
    const char *nome;
    const char *testo;
    // The name as stored in the catalogue: unquoted clienti becomes CLIENTI, while quoted "where"
    // stays lowercase.
    const char *tabella; // "" when the statement does not change every row
    // For "DeleteWithWhere" 0, since no client has a code above 5.
    qint64 righe;        // rows it changes when run; -1: not run
};

class TutteLeRighe : public StoSqlDb, public ::testing::WithParamInterface<CasoTutteLeRighe>
{ };

TEST_P(TutteLeRighe, tableNamedAndRowsCounted)
{
    const CasoTutteLeRighe &c = GetParam();
    // A table whose quoted name is the keyword where, in lowercase, tests a quoted table name;
    // each case runs in a fresh fixture, so creating it every time does not clash.
    exec(QStringLiteral("CREATE TABLE \"where\" (A INTEGER)"));
    exec(QStringLiteral("INSERT INTO \"where\" VALUES (1)"));
    // Only an UPDATE or DELETE with a WHERE of its own avoids naming a table; INSERT and SELECT
    // never name one.
    EXPECT_EQ(tabellaTutteLeRighe(tra(), QString::fromUtf8(c.testo)), QString::fromUtf8(c.tabella));
    if (c.righe >= 0) {
        // eseguiIstruzione returns the rows changed; the SELECT case is skipped by its -1.
        EXPECT_EQ(eseguiIstruzione(tra(), QString::fromUtf8(c.testo)), c.righe);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Istruzioni, TutteLeRighe,
    ::testing::Values(CasoTutteLeRighe{"UpdateWithoutWhere", "UPDATE clienti SET NOME = 'X'", "CLIENTI", 2},
                      CasoTutteLeRighe{"DeleteWithoutWhere", "DELETE FROM CLIENTI", "CLIENTI", 2},
                      CasoTutteLeRighe{"UpdateWithWhere", "UPDATE CLIENTI SET NOME = 'X'\nwhere CODICE = 1", "", 1},
                      CasoTutteLeRighe{"DeleteWithWhere", "DELETE FROM CLIENTI WHERE CODICE > 5", "", 0},
                      CasoTutteLeRighe{"WhereOnlyInASubquery",
                                       "UPDATE CLIENTI SET NOME = (SELECT MAX(NOME) FROM CLIENTI C WHERE C.CODICE = 1)",
                                       "CLIENTI", 2},
                      CasoTutteLeRighe{"WhereOnlyInAString", "UPDATE CLIENTI SET NOME = 'WHERE'", "CLIENTI", 2},
                      CasoTutteLeRighe{"WhereOnlyInAComment", "DELETE FROM CLIENTI -- WHERE CODICE = 1\n", "CLIENTI",
                                       2},
                      CasoTutteLeRighe{"QuotedTable", "UPDATE \"where\" SET A = 2", "where", 1},
                      CasoTutteLeRighe{"Insert", "INSERT INTO CLIENTI VALUES (3, 'NERI')", "", 1},
                      CasoTutteLeRighe{"Select", "SELECT * FROM CLIENTI", "", -1}),
    [](const auto &info) { return std::string(info.param.nome); });

struct CasoWizard
{
    GruppoWizard gruppo;
    // Index into the choices that sceltePerGruppo lists for the group.
    int scelta;
    // The template with the table name filled in; lines are separated by a carriage return alone
    // and the parts to edit are in angle brackets.
    const char *atteso;
};

class Wizard : public ::testing::TestWithParam<CasoWizard>
{ };

TEST_P(Wizard, templateForTheTable)
{
    EXPECT_EQ(testoWizard(GetParam().gruppo, GetParam().scelta, QStringLiteral("CLIENTI")),
              QString::fromUtf8(GetParam().atteso));
}

INSTANTIATE_TEST_SUITE_P(
    Modelli, Wizard,
    ::testing::Values(CasoWizard{GruppoWizard::Delete, 0, "DELETE FROM CLIENTI"},
                      CasoWizard{GruppoWizard::Delete, 1, "DELETE FROM CLIENTI\rWHERE <Condizione>"},
                      CasoWizard{GruppoWizard::Delete, 2, "DROP TABLE CLIENTI"},
                      CasoWizard{GruppoWizard::Update, 0, "UPDATE CLIENTI\rSET <Campo1, ..., CampoN='Valore'>"},
                      CasoWizard{GruppoWizard::Update, 1,
                                 "UPDATE CLIENTI\rSET <Campo1, ..., CampoN='Valore'>\rWHERE <Condizione>"},
                      CasoWizard{GruppoWizard::Alter, 0, "ALTER TABLE CLIENTI\rDROP <NomeCampo>"},
                      CasoWizard{GruppoWizard::Select, 0, "SELECT * FROM CLIENTI"},
                      CasoWizard{GruppoWizard::Select, 1, "SELECT * FROM CLIENTI\rWHERE <Condizione>"}));

TEST(WizardScelte, groupsAndChoicesInOrder)
{
    // Three Delete choices, matching the templates at indexes 0 to 2.
    EXPECT_EQ(sceltePerGruppo(GruppoWizard::Delete).size(), 3);
    EXPECT_EQ(sceltePerGruppo(GruppoWizard::Update).front(), QStringLiteral("Aggiorna Tutte Le Righe"));
    // Alter offers a single choice.
    EXPECT_EQ(sceltePerGruppo(GruppoWizard::Alter), QStringList{QStringLiteral("Elimina Campo")});
    EXPECT_EQ(titoloGruppo(GruppoWizard::Select), QStringLiteral("Select"));
}

// Builds a column named "C" with the given type, length, scale and subtype; every other field
// keeps its default.
db::Column colonna(int tipo, int lunghezza = 0, int scala = 0, int sub = 0)
{
    db::Column c;
    c.name = QStringLiteral("C");
    c.typeCode = tipo;
    c.length = lunghezza;
    c.scale = scala;
    c.subType = sub;
    return c;
}

struct CasoValore
{
    // Used as the name of each instantiated case.
    const char *nome;
    db::Column colonna;
    // std::nullopt is a null value; db::Value wraps a present one.
    db::FieldValue valore;
    const char *atteso;
};

class ValoreCopia : public ::testing::TestWithParam<CasoValore>
{ };

TEST_P(ValoreCopia, literal)
{
    // valoreCopia writes the SQL literal used to insert the value into TMP222.
    EXPECT_EQ(valoreCopia(GetParam().colonna, GetParam().valore), QString::fromUtf8(GetParam().atteso));
}

// Null and empty text both become unquoted NULL; text doubles its quotes; numbers are quoted with
// a decimal point, and Decimal{-1250, 2} is -1250 with two decimals, so '-12.50'; dates are
// month/day/year; a timestamp shows no fraction at 0 ms and .250 at 250 ms.
INSTANTIATE_TEST_SUITE_P(
    Valori, ValoreCopia,
    ::testing::Values(
        CasoValore{"Null", colonna(db::TypeVarchar, 10), std::nullopt, "NULL"},
        CasoValore{"EmptyText", colonna(db::TypeVarchar, 10), db::Value(QString()), "NULL"},
        CasoValore{"QuoteKept", colonna(db::TypeVarchar, 10), db::Value(QStringLiteral("O'BRIEN")), "'O''BRIEN'"},
        CasoValore{"Double", colonna(db::TypeDouble), db::Value(3.5), "'3.5'"},
        CasoValore{"Decimal", colonna(db::TypeBigint, 0, 2), db::Value(db::Decimal{-1250, 2}), "'-12.50'"},
        CasoValore{"Integer", colonna(db::TypeInteger), db::Value(qint64(42)), "'42'"},
        CasoValore{"Date", colonna(db::TypeDate), db::Value(QDate(2024, 3, 25)), "'03/25/2024'"},
        CasoValore{"Time", colonna(db::TypeTime), db::Value(QTime(7, 5, 9)), "'07:05:09'"},
        CasoValore{"Timestamp", colonna(db::TypeTimestamp), db::Value(QDateTime(QDate(2024, 3, 25), QTime(13, 1, 2))),
                   "'03/25/2024 13:01:02'"},
        CasoValore{"TimestampMillis", colonna(db::TypeTimestamp),
                   db::Value(QDateTime(QDate(2024, 3, 25), QTime(13, 1, 2, 250))), "'03/25/2024 13:01:02.250'"}),
    [](const auto &info) { return std::string(info.param.nome); });

struct CasoTipo
{
    const char *nome;
    db::Column colonna;
    const char *atteso;
};

class TipoCopia : public ::testing::TestWithParam<CasoTipo>
{ };

TEST_P(TipoCopia, columnType)
{
    // tipoColonnaCopia gives the column type of the TMP222 definition, with a leading space.
    EXPECT_EQ(tipoColonnaCopia(GetParam().colonna), QString::fromUtf8(GetParam().atteso));
}

// CHAR is copied as VARCHAR of the same length; BIGINT without scale becomes Numeric(18, 0); any
// scale on INTEGER or BIGINT becomes Numeric(18, 4), so scales 2 and 3 both give 4; FLOAT and
// DOUBLE become DOUBLE PRECISION; blobs of subtype 0 and 1 both become SUB_TYPE 1.
INSTANTIATE_TEST_SUITE_P(
    Tipi, TipoCopia,
    ::testing::Values(CasoTipo{"Varchar", colonna(db::TypeVarchar, 25), " VARCHAR(25)"},
                      CasoTipo{"Char", colonna(db::TypeChar, 3), " VARCHAR(3)"},
                      CasoTipo{"Smallint", colonna(db::TypeSmallint), " SMALLINT"},
                      CasoTipo{"Integer", colonna(db::TypeInteger), " INTEGER"},
                      CasoTipo{"Bigint", colonna(db::TypeBigint), " Numeric(18, 0)"},
                      CasoTipo{"NumericOnInteger", colonna(db::TypeInteger, 0, 2), " Numeric(18, 4)"},
                      CasoTipo{"NumericOnBigint", colonna(db::TypeBigint, 0, 3), " Numeric(18, 4)"},
                      CasoTipo{"Float", colonna(db::TypeFloat), " DOUBLE PRECISION"},
                      CasoTipo{"Double", colonna(db::TypeDouble), " DOUBLE PRECISION"},
                      CasoTipo{"Date", colonna(db::TypeDate), " DATE"},
                      CasoTipo{"Time", colonna(db::TypeTime), " TIME"},
                      CasoTipo{"Timestamp", colonna(db::TypeTimestamp), " TIMESTAMP"},
                      CasoTipo{"BinaryBlob", colonna(db::TypeBlob, 0, 0, 0), " BLOB SUB_TYPE 1"},
                      CasoTipo{"TextBlob", colonna(db::TypeBlob, 0, 0, 1), " BLOB SUB_TYPE 1"}),
    [](const auto &info) { return std::string(info.param.nome); });

// Copies the rows of `sql` as the result window does.
EsitoCopia copia(db::Transaction &tra, const QString &sql)
{
    db::Statement st(tra, sql, db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    // The result's columns, names and aliases included, define the TMP222 columns.
    const std::vector<db::Column> colonne = rs.columns();
    // copiaInTmp222 calls the lambda for each row; the lambda fills riga and returns false once
    // the result set has no more rows.
    return copiaInTmp222(tra, colonne, [&](std::vector<db::FieldValue> &riga) {
        if (!rs.next())
            return false;
        // Cleared first so a vector handed in again does not keep the previous row's values.
        riga.clear();
        for (int i = 0; i < rs.columnCount(); ++i)
            riga.push_back(rs.value(i));
        return true;
    });
}

TEST_F(StoSqlDb, copyOfAResultKeepsValuesAndReplacesAnEarlierCopy)
{
    exec(QStringLiteral("CREATE TABLE MISTO (T VARCHAR(20), F DOUBLE PRECISION, N NUMERIC(12,2), D DATE, "
                        "TS TIMESTAMP, B BLOB SUB_TYPE 1)"));
    exec(QStringLiteral(
        "INSERT INTO MISTO VALUES ('O''BRIEN', 3.5, 12.25, '2024-03-25', '2024-03-25 10:11:12', 'memo')"));
    exec(QStringLiteral("INSERT INTO MISTO VALUES ('', NULL, -0.5, NULL, NULL, NULL)"));
    // A first, differently shaped copy of CLIENTI leaves a TMP222 behind, so the next copy must
    // replace it.
    ASSERT_TRUE(copia(tra(), QStringLiteral("SELECT CODICE, NOME FROM CLIENTI")).ok());
    const EsitoCopia esito = copia(tra(), QStringLiteral("SELECT t, f, n AS importo, d, ts, b FROM MISTO"));
    ASSERT_TRUE(esito.ok()) << esito.messaggio.toStdString();
    // Both MISTO rows were copied.
    EXPECT_EQ(esito.righe, 2);
    // Read as the query window reads it, from a work context of its own.
    db::Attachment altra = db::Attachment::attach(dbPath(), test::adminParams());
    db::Transaction fuori(altra);
    // Six columns, not CLIENTI's two, show the earlier table was replaced; the alias importo
    // becomes the column IMPORTO.
    const auto colonne = db::catalog::columns(fuori, QStringLiteral("TMP222"));
    ASSERT_EQ(colonne.size(), 6u);
    EXPECT_EQ(colonne[2].name, QStringLiteral("IMPORTO"));
    // Ordering by IMPORTO puts 12.25 first and -0.5 second.
    db::Statement st(fuori, QStringLiteral("SELECT T, F, IMPORTO, D, TS, B FROM TMP222 ORDER BY IMPORTO DESC"),
                     db::ParamStyle::AsWritten);
    const auto righe = st.open().fetchAll();
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(db::toText(righe[0][0]), QStringLiteral("O'BRIEN"));
    // 3.5 read back and shown with a decimal comma.
    EXPECT_EQ(db::toText(righe[0][1]), QStringLiteral("3,5"));
    // NUMERIC(12,2) was copied as Numeric(18, 4), so 12.25 comes back with four decimals.
    EXPECT_EQ(db::toText(righe[0][2]), QStringLiteral("12,2500"));
    EXPECT_EQ(db::toText(righe[0][3]), QStringLiteral("25/03/2024"));
    EXPECT_EQ(db::toText(righe[0][5]), QStringLiteral("memo"));
    EXPECT_FALSE(righe[1][0].has_value()); // an empty text is stored as NULL
    // -0.5 likewise with four decimals.
    EXPECT_EQ(db::toText(righe[1][2]), QStringLiteral("-0,5000"));
}

TEST_F(StoSqlDb, aCopyThatCannotBeCreatedSaysWhichStep)
{
    // Two result columns with one name: the table cannot be created.
    const EsitoCopia esito = copia(tra(), QStringLiteral("SELECT NOME, NOME FROM CLIENTI"));
    // The failing step is reported, with the server's message kept.
    EXPECT_EQ(esito.fallito, PassoCopia::Create);
    EXPECT_FALSE(esito.messaggio.isEmpty());
}

TEST_F(StoSqlDb, aRowThatDoesNotFitStopsTheCopyAtInsert)
{
    // A two-character column: "ok" fits, "troppo lungo" does not.
    db::Column c = colonna(db::TypeVarchar, 2);
    c.name = QStringLiteral("X");
    int n = 0;
    // The first call gives "ok" and returns true; the second gives the long text and also returns
    // true, so the insert of the second row fails.
    const EsitoCopia esito = copiaInTmp222(tra(), {c}, [&](std::vector<db::FieldValue> &riga) {
        riga = {db::FieldValue(n == 0 ? QStringLiteral("ok") : QStringLiteral("troppo lungo"))};
        return n++ < 3;
    });
    EXPECT_EQ(esito.fallito, PassoCopia::Insert);
    // One row had gone in before the failure.
    EXPECT_EQ(esito.righe, 1);
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM TMP222")), 0) << "half a copy is not kept";
}

// Another user made a table after the window's transaction began: the
// catalogue changes of the copy and of a stored command go through all the
// same. Made in that older snapshot they were refused as update conflicts.
TEST_F(StoSqlDb, catalogueChangesGoThroughAfterAnotherUserMadeATable)
{
    // A committed copy leaves an earlier TMP222 that this test's copy must replace.
    ASSERT_TRUE(copia(tra(), QStringLiteral("SELECT CODICE FROM CLIENTI")).ok());
    tra().commit();
    // Creates and commits a table from a separate attachment, as another user would.
    const auto altroUtente = [this](const char *tabella) {
        db::Attachment altra = db::Attachment::attach(dbPath(), test::adminParams());
        db::Transaction t(altra);
        db::executeSql(t, QStringLiteral("CREATE TABLE %1 (A INTEGER)").arg(QLatin1String(tabella)));
        t.commit();
    };
    (void)db::queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM CLIENTI")); // the window's snapshot begins
    altroUtente("DEL_COLLEGA1");
    // The copy made after the other user's table must succeed and be committed: two CLIENTI rows
    // are seen from outside.
    const EsitoCopia esito = copia(tra(), QStringLiteral("SELECT CODICE, NOME FROM CLIENTI"));
    EXPECT_TRUE(esito.ok()) << esito.messaggio.toStdString();
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM TMP222")), 2);

    (void)db::queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM CLIENTI"));
    // The statement is built before the other user's table and run after it.
    IstruzioneSql istruzione(tra(), QStringLiteral("CREATE TABLE MIA (A INTEGER)"));
    altroUtente("DEL_COLLEGA2");
    EXPECT_NO_THROW(eseguiComando(tra(), istruzione));
    // MIA is visible from outside, so the command was committed.
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'MIA'")), 1);
}

// The stored text prepared once answers every question asked before the run
// (what it is, whether it changes a whole table, what its parameters are)
// and then runs with the values given.
struct CasoIstruzione
{
    const char *nome;
    const char *testo;
    // Whether the statement changes rows: true for the DML cases, false for the CREATE TABLE.
    bool cambiaRighe;
    const char *tabella;              // changed whole; "" for none
    // Type codes the server reports for the parameters, in the order nomiParametri lists them.
    std::vector<int> tipi;            // of its parameters, in name order
    std::vector<const char *> valori; // typed for them, read by their types
    qint64 righe;                     // as counted by the run
    qint64 clienti;                   // rows of CLIENTI seen from outside afterwards
};

class Istruzione : public StoSqlDb, public ::testing::WithParamInterface<CasoIstruzione>
{ };

TEST_P(Istruzione, answersAndRunsFromOnePreparation)
{
    const CasoIstruzione &c = GetParam();
    // One IstruzioneSql answers every question below and is then run.
    IstruzioneSql istruzione(tra(), QString::fromUtf8(c.testo));
    EXPECT_EQ(istruzione.cambiaRighe(), c.cambiaRighe);
    EXPECT_EQ(istruzione.tabellaTutteLeRighe(), QString::fromUtf8(c.tabella));
    // The parameter names come from the statement's own text.
    const QStringList nomi = nomiParametri(istruzione.testo());
    const std::vector<db::Column> tipi = istruzione.tipiParametri(nomi);
    ASSERT_EQ(tipi.size(), c.tipi.size());
    ValoriParametri valori;
    for (size_t i = 0; i < tipi.size(); ++i) {
        EXPECT_EQ(tipi[i].typeCode, c.tipi[i]) << nomi[qsizetype(i)].toStdString();
        // Each typed value is read by the type the server reported, so "1.500" for INTEGER :C
        // becomes 1500.
        const core::TypedReading v = valoreParametro(tipi[i], QString::fromUtf8(c.valori[i]));
        ASSERT_TRUE(v.ok) << c.valori[i];
        // Pairs of parameter name and value, in name order.
        valori.emplace_back(nomi[qsizetype(i)], v.value);
    }
    // eseguiComando on the prepared statement returns the rows changed: 1 for the update and
    // insert, 2 for DeleteAll, 0 for the CREATE TABLE.
    EXPECT_EQ(eseguiComando(tra(), istruzione, valori), c.righe);
    // After the run the transaction is no longer active.
    EXPECT_FALSE(tra().isActive()) << "committed";
    // From outside: the update keeps 2 rows, the insert makes 3, DeleteAll leaves 0 and the CREATE
    // TABLE leaves 2.
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM CLIENTI")), c.clienti);
}

INSTANTIATE_TEST_SUITE_P(
    Testi, Istruzione,
    ::testing::Values(CasoIstruzione{"UpdateWithParameters",
                                     "UPDATE CLIENTI SET NOME = :NOME WHERE CODICE = :CODICE",
                                     true,
                                     "",
                                     {db::TypeVarchar, db::TypeInteger},
                                     {"VERDI", "2"},
                                     1,
                                     2},
                      CasoIstruzione{"InsertWithParameters",
                                     "INSERT INTO CLIENTI VALUES (:C, :N)",
                                     true,
                                     "",
                                     {db::TypeInteger, db::TypeVarchar},
                                     {"1.500", "NERI"},
                                     1,
                                     3},
                      CasoIstruzione{"DeleteAll", "DELETE FROM CLIENTI", true, "CLIENTI", {}, {}, 2, 0},
                      CasoIstruzione{"Ddl", "CREATE TABLE NUOVA (A INTEGER)", false, "", {}, {}, 0, 2}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(StoSqlDb, aTextTheServerRefusesFailsAtTheFirstQuestion)
{
    // Building the statement on a table that does not exist does not throw; the server's refusal
    // comes with the first question asked.
    IstruzioneSql istruzione(tra(), QStringLiteral("UPDATE NESSUNA SET A = 1"));
    EXPECT_THROW(istruzione.cambiaRighe(), db::Error);
}

// The result of a stored query copied into TMP222 on a cursor of its own,
// its parameters bound; a query the server refuses stops at the Insert step.
struct CasoCopiaRisultato
{
    const char *nome;
    const char *sql;
    // Name and value pairs bound to the query's parameters; empty when it has none.
    ValoriParametri parametri;
    // PassoCopia::Nessuno for a copy that succeeds.
    PassoCopia fallito;
    qint64 righe;
};

class CopiaRisultato : public StoSqlDb, public ::testing::WithParamInterface<CasoCopiaRisultato>
{ };

TEST_P(CopiaRisultato, copiesTheRowsOfTheQuery)
{
    const CasoCopiaRisultato &c = GetParam();
    // copiaRisultatoInTmp222 runs the query itself with the parameters bound and copies its rows.
    const EsitoCopia esito = copiaRisultatoInTmp222(tra(), QString::fromUtf8(c.sql), c.parametri);
    EXPECT_EQ(esito.fallito, c.fallito) << esito.messaggio.toStdString();
    EXPECT_EQ(esito.righe, c.righe);
    if (!esito.ok()) {
        // A failed copy still carries the server's message, and the test stops before committing.
        EXPECT_FALSE(esito.messaggio.isEmpty());
        return;
    }
    // The copy is committed here, so the rows must be visible from outside.
    tra().commit();
    EXPECT_EQ(contaDaFuori(QStringLiteral("SELECT COUNT(*) FROM TMP222")), c.righe);
}

// With parameter C set to 2 only BIANCHI is copied; a query on a table that does not exist copies
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Query, CopiaRisultato,
    ::testing::Values(CasoCopiaRisultato{"Whole", "SELECT CODICE, NOME FROM CLIENTI", {}, PassoCopia::Nessuno, 2},
                      CasoCopiaRisultato{"WithParameter",
                                         "SELECT NOME FROM CLIENTI WHERE CODICE = :C",
                                         {{QStringLiteral("C"), db::Value(qint64(2))}},
                                         PassoCopia::Nessuno,
                                         1},
                      CasoCopiaRisultato{"Refused", "SELECT NOME FROM NESSUNA", {}, PassoCopia::Insert, 0}),
    [](const auto &info) { return std::string(info.param.nome); });

} // namespace
