// The clean-up actions: each kind on a real table, the sequence file, the
// checks, what a cancelled run keeps, and the quote replacement.
#include "tabletools/Azioni.h"

#include "db/ResultSet.h"
#include "db/Statement.h"
#include "support/FbFixture.h"
#include "tabletools/TabellaEditor.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::tabletools;

namespace {

// Gives each test an ART table whose five rows are built to meet every action: A1 has padded
// spaces and a CR LF note, A2 and A3 differ only by case, A4 holds X twice, and A5 is null
// throughout.
class AzioniDb : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE ART (CODICE VARCHAR(10) NOT NULL PRIMARY KEY, DESCRIZIONE VARCHAR(30), "
                            "NOTE BLOB SUB_TYPE 1)"));
        exec(QStringLiteral(
            "INSERT INTO ART VALUES ('A1', ' a b ', 'riga1' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'riga2')"));
        exec(QStringLiteral("INSERT INTO ART VALUES ('A2', 'abc', NULL)"));
        exec(QStringLiteral("INSERT INTO ART VALUES ('A3', 'ABC', 'l''apice')"));
        exec(QStringLiteral("INSERT INTO ART VALUES ('A4', 'aXbXc', NULL)"));
        exec(QStringLiteral("INSERT INTO ART VALUES ('A5', NULL, NULL)"));
    }
    // Reads one column of every ART row in CODICE order, writing <null> for a null. A deleted row
    // shortens the list and a nulled value shows as <null>. The column name is pasted into the SQL
    // as given.
    QStringList valori(const QString &campo)
    {
        db::Statement st(tra(), QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ART ORDER BY CODICE"),
                         db::ParamStyle::AsWritten);
        db::ResultSet rs = st.open();
        QStringList v;
        while (rs.next())
            v << (rs.isNull(0) ? QStringLiteral("<null>") : rs.text(0));
        return v;
    }
    // Builds one sequence row. nriga counts up from 1 within each fixture, so a lone action's log
    // line begins Riga 1. cs is stored as the text 1 or 0.
    Azione azione(int codice, const char *campo, const char *v1 = "", const char *v2 = "", bool cs = false)
    {
        Azione a;
        a.nriga = ++m_n;
        a.azione = codice;
        a.descrizione = didascalieAzioni().at(codice);
        a.campo1 = QString::fromUtf8(campo);
        a.valore1 = QString::fromUtf8(v1);
        a.valore2 = QString::fromUtf8(v2);
        a.cs = cs ? QStringLiteral("1") : QStringLiteral("0");
        return a;
    }
    // The last row number handed out; the next azione call takes one more.
    int m_n = 0;
};

// One action run on the whole grid: the column it acts on, its two values and case flag, then the
// column read back and every value it must then hold.
struct CasoAzione
{
    const char *nome;
    int codice;
    const char *campo;
    const char *v1;
    const char *v2;
    bool cs;
    const char *verifica;
    QStringList attesi;
    const char *quante; // the end of the action's log line
};

class OgniAzione : public AzioniDb, public ::testing::WithParamInterface<CasoAzione>
{ };

TEST_P(OgniAzione, changesTheTable)
{
    const CasoAzione &c = GetParam();
    // The editor works on the fixture's open transaction, so valori below sees its changes without
    // a commit.
    TabellaEditor t(tra(), QStringLiteral("ART"));
    platform::RecordingFeedback fb;
    // A single-action sequence on the grid's own statement must complete, and the log then holds
    // exactly one line with the action's caption, the column as typed and the row count.
    ASSERT_EQ(eseguiSequenza(t, t.statementGriglia(), {azione(c.codice, c.campo, c.v1, c.v2, c.cs)}, fb),
              EsitoSequenza::Completata);
    EXPECT_EQ(valori(QString::fromUtf8(c.verifica)), c.attesi);
    EXPECT_EQ(fb.lines, QStringList{QStringLiteral("Riga 1 - %1 (%2): %3")
                                        .arg(didascalieAzioni().at(c.codice), QString::fromUtf8(c.campo),
                                             QString::fromUtf8(c.quante))});
}

// Under a filter a statement action reaches only the rows the grid shows
// (the filter's condition is added to its own), as row actions do.
struct CasoFiltrato
{
    const char *nome;
    int codice;
    const char *v1;
    const char *v2;
    bool cs;
    const char *verifica;
    QStringList attesi;
};

class AzioneFiltrata : public AzioniDb, public ::testing::WithParamInterface<CasoFiltrato>
{ };

TEST_P(AzioneFiltrata, changesOnlyTheFilteredRows)
{
    const CasoFiltrato &c = GetParam();
    TabellaEditor t(tra(), QStringLiteral("ART"));
    // As the query window writes a filter: the table aliased XX.
    const QStringList statement =
        t.statementFiltrato(QStringLiteral("SELECT * FROM \"ART\" XX \nWHERE (XX.CODICE IN ('A2', 'A4', 'A5'))"));
    platform::RecordingFeedback fb;
    // Every filtered case acts on DESCRIZIONE, so only A2, A4 and A5 may change. DeleteEqual
    // removes A2 and DeleteNull removes A5, while A1 and A3 always survive.
    ASSERT_EQ(eseguiSequenza(t, statement, {azione(c.codice, "DESCRIZIONE", c.v1, c.v2, c.cs)}, fb),
              EsitoSequenza::Completata);
    EXPECT_EQ(valori(QString::fromUtf8(c.verifica)), c.attesi);
}

// RowByRowToo uses code 0, which on the whole grid turns ' a b ' into 'ab'. Here A1 lies outside
// the filter, so every value stays as it was.
INSTANTIATE_TEST_SUITE_P(
    Azioni, AzioneFiltrata,
    ::testing::Values(
        // A3 holds ABC too, outside the filter: left alone.
        CasoFiltrato{
            "ReplaceAnyCase", 3, "abc", "Xyz", false, "DESCRIZIONE", {" a b ", "XYZ", "ABC", "aXbXc", "<null>"}},
        CasoFiltrato{"DeleteEqual", 2, "abc", "", false, "CODICE", {"A1", "A3", "A4", "A5"}},
        CasoFiltrato{"DeleteNull", 1, "", "", false, "CODICE", {"A1", "A2", "A3", "A4"}},
        CasoFiltrato{"RowByRowToo", 0, "", "", false, "DESCRIZIONE", {" a b ", "abc", "ABC", "aXbXc", "<null>"}}),
    [](const auto &info) { return std::string(info.param.nome); });

const QString kCrLf = QStringLiteral("\r\n");

// DeleteEqualAnyCase removes A2 and A3 (abc and ABC), while the case-sensitive run removes only
// A2. An any-case replace writes the new value upper-cased (XYZ in both rows).
// ReplaceFirstSubstringAnyCase changes only the first b of each row, so aXbXc becomes aX-Xc, in
// four rows. ReplaceLineBreaks turns CR and LF each into the separator: riga1 /  / riga2.
// DeleteNull names its column in lower case, and the log repeats it as typed. The log ends in
// singular or plural, as in 1 riga modificata and 2 righe eliminate.
INSTANTIATE_TEST_SUITE_P(
    Azioni, OgniAzione,
    ::testing::Values(
        CasoAzione{"RemoveBlanks",
                   0,
                   "DESCRIZIONE",
                   "",
                   "",
                   false,
                   "DESCRIZIONE",
                   {"ab", "abc", "ABC", "aXbXc", "<null>"},
                   "1 riga modificata"},
        CasoAzione{
            "DeleteNull", 1, "descrizione", "", "", false, "CODICE", {"A1", "A2", "A3", "A4"}, "1 riga eliminata"},
        CasoAzione{"DeleteEqualCaseSensitive",
                   2,
                   "DESCRIZIONE",
                   "abc",
                   "",
                   true,
                   "CODICE",
                   {"A1", "A3", "A4", "A5"},
                   "1 riga eliminata"},
        CasoAzione{"DeleteEqualAnyCase",
                   2,
                   "DESCRIZIONE",
                   "abc",
                   "",
                   false,
                   "CODICE",
                   {"A1", "A4", "A5"},
                   "2 righe eliminate"},
        CasoAzione{"ReplaceAnyCaseWritesUpper",
                   3,
                   "DESCRIZIONE",
                   "abc",
                   "Xyz",
                   false,
                   "DESCRIZIONE",
                   {" a b ", "XYZ", "XYZ", "aXbXc", "<null>"},
                   "2 righe modificate"},
        CasoAzione{"ReplaceCaseSensitive",
                   3,
                   "DESCRIZIONE",
                   "abc",
                   "Xyz",
                   true,
                   "DESCRIZIONE",
                   {" a b ", "Xyz", "ABC", "aXbXc", "<null>"},
                   "1 riga modificata"},
        CasoAzione{"ReplaceWithQuote",
                   3,
                   "DESCRIZIONE",
                   "abc",
                   "l'a",
                   true,
                   "DESCRIZIONE",
                   {" a b ", "l'a", "ABC", "aXbXc", "<null>"},
                   "1 riga modificata"},
        CasoAzione{"RemoveText",
                   4,
                   "DESCRIZIONE",
                   "X",
                   "",
                   false,
                   "DESCRIZIONE",
                   {" a b ", "abc", "ABC", "abc", "<null>"},
                   "1 riga modificata"},
        CasoAzione{"ReplaceFirstSubstring",
                   5,
                   "DESCRIZIONE",
                   "X",
                   "-",
                   true,
                   "DESCRIZIONE",
                   {" a b ", "abc", "ABC", "a-bXc", "<null>"},
                   "1 riga modificata"},
        CasoAzione{"ReplaceFirstSubstringAnyCase",
                   5,
                   "DESCRIZIONE",
                   "b",
                   "-",
                   false,
                   "DESCRIZIONE",
                   {" a - ", "a-c", "A-C", "aX-Xc", "<null>"},
                   "4 righe modificate"},
        CasoAzione{"ReplaceLineBreaks",
                   6,
                   "NOTE",
                   " / ",
                   "",
                   false,
                   "NOTE",
                   {"riga1 /  / riga2", "<null>", "l'apice", "<null>", "<null>"},
                   "1 riga modificata"}),
    [](const auto &info) { return std::string(info.param.nome); });

// Actions on columns that are not text: what the user typed is read as the
// screen shows values and compared or written as a value of the column's
// type; what the column's own text becomes after a row-by-row change is
// read the same way. A text that does not read stops the run before the
// action changes anything.
struct CasoAzioneTipata
{
    const char *nome;
    int codice;
    const char *campo;
    const char *v1;
    const char *v2;
    QStringList attesi;  // ID:value as the server writes it, by ID
    const char *rifiuto; // the message after "Elaborazione fallita\r"; empty: completed
};

// Adds a MOV table to the ART fixture, with a DATE and a NUMERIC(15,2) column. Its three rows hold
// the dates and amounts that the typed cases search for and change.
class AzioneTipata : public AzioniDb, public ::testing::WithParamInterface<CasoAzioneTipata>
{
protected:
    void SetUp() override
    {
        AzioniDb::SetUp();
        exec(QStringLiteral("CREATE TABLE MOV (ID INTEGER NOT NULL PRIMARY KEY, DATA DATE, FIDO NUMERIC(15,2))"));
        exec(QStringLiteral("INSERT INTO MOV VALUES (1, '2024-02-01', 1234.50)"));
        exec(QStringLiteral("INSERT INTO MOV VALUES (2, '2024-01-02', 1500.50)"));
        exec(QStringLiteral("INSERT INTO MOV VALUES (3, '2024-03-15', 20)"));
    }
    // Returns ID:value for every MOV row, with the value cast to text by the server. Dates come
    // back as 2024-03-15 and amounts as 20.00, whatever format the user typed.
    QStringList righe(const QString &campo)
    {
        db::Statement st(
            tra(),
            QStringLiteral("SELECT ID || ':' || COALESCE(CAST(%1 AS VARCHAR(20)), '<null>') FROM MOV ORDER BY ID")
                .arg(campo),
            db::ParamStyle::AsWritten);
        QStringList v;
        for (const auto &r : st.open().fetchAll())
            v << db::toText(r[0]);
        return v;
    }
};

TEST_P(AzioneTipata, readsValuesByTheColumnType)
{
    const CasoAzioneTipata &c = GetParam();
    const QString campo = QString::fromUtf8(c.campo);
    // The column is read before the run so that a refused run can be shown to leave it untouched.
    const QStringList prima = righe(campo);
    TabellaEditor t(tra(), QStringLiteral("MOV"));
    platform::RecordingFeedback fb;
    const EsitoSequenza esito =
        eseguiSequenza(t, t.statementGriglia(), {azione(c.codice, c.campo, c.v1, c.v2, true)}, fb);
    // A non-empty rifiuto means the run must fail, its last question must carry that message, and
    // the column must be unchanged.
    if (*c.rifiuto) {
        EXPECT_EQ(esito, EsitoSequenza::Fallita);
        ASSERT_FALSE(fb.asked.isEmpty());
        EXPECT_EQ(fb.asked.last().text, QStringLiteral("Elaborazione fallita\r") + QString::fromUtf8(c.rifiuto));
        EXPECT_EQ(righe(campo), prima);
        return;
    }
    EXPECT_EQ(esito, EsitoSequenza::Completata);
    EXPECT_EQ(righe(campo), c.attesi);
}

// Dates are typed day first, so 01/02/2024 matches row 1's 2024-02-01. Amounts take a point for
// thousands and a comma for decimals, so 1.234,50 matches 1234.50 and 1.600 writes 1600.00.
// SubstringOfADate edits the screen text 01/02/2024 into 01/02/2025, stored as 2025-02-01.
// ChangedTextRefused replaces only the first slash, giving 01-02/2024, which no longer reads as a
// date.
INSTANTIATE_TEST_SUITE_P(
    Azioni, AzioneTipata,
    ::testing::Values(
        CasoAzioneTipata{"ReplaceDateDayFirst",
                         3,
                         "DATA",
                         "01/02/2024",
                         "15/03/2024",
                         {"1:2024-03-15", "2:2024-01-02", "3:2024-03-15"},
                         ""},
        CasoAzioneTipata{"DeleteDateDayAbove12", 2, "DATA", "15/03/2024", "", {"1:2024-02-01", "2:2024-01-02"}, ""},
        CasoAzioneTipata{"DeleteAmountThousandsPoint", 2, "FIDO", "1.234,50", "", {"2:1500.50", "3:20.00"}, ""},
        CasoAzioneTipata{
            "ReplaceAmountDecimalComma", 3, "FIDO", "1500,50", "1.600", {"1:1234.50", "2:1600.00", "3:20.00"}, ""},
        // The column's own text is the screen's (01/02/2024): the changed
        // text is read day first again.
        CasoAzioneTipata{
            "SubstringOfADate", 5, "DATA", "2024", "2025", {"1:2025-02-01", "2:2025-01-02", "3:2025-03-15"}, ""},
        CasoAzioneTipata{"SubstringOfAnAmount", 5, "FIDO", ",50", ",75", {"1:1234.75", "2:1500.75", "3:20.00"}, ""},
        CasoAzioneTipata{"DateRefused",
                         3,
                         "DATA",
                         "01/02/2024",
                         "31/02/2024",
                         {},
                         "Valore non valido per il campo DATA: \"31/02/2024\" non è una data valida (gg/mm/aaaa)"},
        CasoAzioneTipata{
            "AmountRefused",
            2,
            "FIDO",
            "1500,5,0",
            "",
            {},
            "Valore non valido per il campo FIDO: \"1500,5,0\" non è un numero (la virgola separa i decimali)"},
        CasoAzioneTipata{"ChangedTextRefused",
                         5,
                         "DATA",
                         "/",
                         "-",
                         {},
                         "Valore non valido per il campo DATA: \"01-02/2024\" non è una data valida (gg/mm/aaaa)"}),
    [](const auto &info) { return std::string(info.param.nome); });

// COD is unique, so taking the trailing dash off AB- would collide with AB. The run deletes that
// row instead, logs a warning line before the action's own line, and still completes.
TEST_F(AzioniDb, removingThatMakesADuplicateDeletesTheRowAndSaysSo)
{
    exec(QStringLiteral(
        "CREATE TABLE K (ID INTEGER NOT NULL PRIMARY KEY, COD VARCHAR(10), CONSTRAINT UQ_K UNIQUE (COD))"));
    exec(QStringLiteral("INSERT INTO K VALUES (1, 'AB')"));
    exec(QStringLiteral("INSERT INTO K VALUES (2, 'AB-')"));
    exec(QStringLiteral("INSERT INTO K VALUES (3, 'CD-')"));
    TabellaEditor t(tra(), QStringLiteral("K"));
    platform::RecordingFeedback fb;
    // Code 7 is given - as Valore 1, the text to take off each COD.
    ASSERT_EQ(eseguiSequenza(t, t.statementGriglia(), {azione(7, "COD", "-")}, fb), EsitoSequenza::Completata);
    db::Statement st(tra(), QStringLiteral("SELECT ID || ':' || COD FROM K ORDER BY ID"), db::ParamStyle::AsWritten);
    QStringList righe;
    for (const auto &r : st.open().fetchAll())
        righe << db::toText(r[0]);
    // Row 2 is gone, and row 3 keeps CD without its dash.
    EXPECT_EQ(righe, (QStringList{QStringLiteral("1:AB"), QStringLiteral("3:CD")}));
    ASSERT_EQ(fb.lines.size(), 2);
    EXPECT_EQ(fb.lines[0], QStringLiteral("La sostituzione del valore \"AB-\" con \"AB\" per il campo COD genera un "
                                          "potenziale duplicato: il record verrà eliminato"));
    // The action's own line counts both: CD- changed, AB- deleted.
    EXPECT_EQ(fb.lines[1], QStringLiteral("Riga 1 - Togli Valore 1 da Campo 1 con eliminazione del record se crea "
                                          "duplicato (COD): 1 riga modificata, 1 riga eliminata"));
}

// The third action has no Valore 1. The run asks exactly once about incomplete data and, answered
// Yes, ends as cancelled. The changes from the first two actions stay committed.
TEST_F(AzioniDb, cancellingKeepsWhatRowsCommittedAfterAStatementAction)
{
    TabellaEditor t(tra(), QStringLiteral("ART"));
    platform::RecordingFeedback fb;
    fb.answers = {platform::Answer::Yes};
    Azione incompleta = azione(2, "DESCRIZIONE");
    EXPECT_EQ(
        eseguiSequenza(t, t.statementGriglia(), {azione(1, "DESCRIZIONE"), azione(0, "DESCRIZIONE"), incompleta}, fb),
        EsitoSequenza::Annullata);
    ASSERT_EQ(fb.asked.size(), 1);
    EXPECT_TRUE(fb.asked[0].text.contains(QStringLiteral("incompletezza di dati")));
    // The null-deleting action removed A5, and the blank-removing one turned ' a b ' into 'ab'.
    EXPECT_EQ(valori(QStringLiteral("CODICE")), (QStringList{"A1", "A2", "A3", "A4"}));
    EXPECT_EQ(valori(QStringLiteral("DESCRIZIONE")).first(), QStringLiteral("ab"));
}

// The second replacement is 33 characters, longer than DESCRIZIONE's 30, so that action fails. The
// first action's delete of A5 rolls back with it, leaving all five rows.
TEST_F(AzioniDb, aFailingActionRollsBackTheStatementsNotYetCommitted)
{
    TabellaEditor t(tra(), QStringLiteral("ART"));
    platform::RecordingFeedback fb;
    EXPECT_EQ(eseguiSequenza(
                  t, t.statementGriglia(),
                  {azione(1, "DESCRIZIONE"), azione(3, "DESCRIZIONE", "abc", "TESTO TROPPO LUNGO PER LA COLONNA")}, fb),
              EsitoSequenza::Fallita);
    EXPECT_EQ(valori(QStringLiteral("CODICE")).size(), 5);
    ASSERT_FALSE(fb.asked.isEmpty());
    EXPECT_TRUE(fb.asked.last().text.startsWith(QStringLiteral("Elaborazione fallita\r")));
}

TEST_F(AzioniDb, anInvalidRowAnsweredNoIsSkipped)
{
    TabellaEditor t(tra(), QStringLiteral("ART"));
    platform::RecordingFeedback fb;
    fb.answers = {platform::Answer::No};
    Azione senza = azione(1, "DESCRIZIONE");
    // Clearing the optional action code makes this row invalid, which causes the one question;
    // answered No, the row is skipped while the second row still deletes A5.
    senza.azione.reset();
    EXPECT_EQ(eseguiSequenza(t, t.statementGriglia(), {senza, azione(1, "DESCRIZIONE")}, fb),
              EsitoSequenza::Completata);
    EXPECT_EQ(fb.asked.size(), 1);
    EXPECT_EQ(valori(QStringLiteral("CODICE")).size(), 4);
}

// After A2 is set to l'a'b, A2 holds two quotes and A3's note holds one. Each quote becomes an
// acute accent and gets a log line of its own, so A2 is logged twice. The call itself must return
// 2.
TEST_F(AzioniDb, quotesBecomeAcuteAccentsWithOneLinePerQuote)
{
    exec(QStringLiteral("UPDATE ART SET DESCRIZIONE = 'l''a''b' WHERE CODICE = 'A2'"));
    TabellaEditor t(tra(), QStringLiteral("ART"));
    platform::RecordingFeedback fb;
    EXPECT_EQ(sostituisciApici(t, t.statementGriglia(), fb), 2);
    EXPECT_EQ(valori(QStringLiteral("DESCRIZIONE"))[1], QStringLiteral("l´a´b"));
    EXPECT_EQ(valori(QStringLiteral("NOTE"))[2], QStringLiteral("l´apice"));
    EXPECT_EQ(fb.lines, (QStringList{QStringLiteral("Art.A2 aggiornato"), QStringLiteral("Art.A2 aggiornato"),
                                     QStringLiteral("Art.A3 aggiornato")}));
}

// SENZA has no CODICE column; meeting its row with a quote makes the call throw invalid_argument.
TEST_F(AzioniDb, quoteReplacementWithoutCodiceStopsAtTheFirstQuote)
{
    exec(QStringLiteral("CREATE TABLE SENZA (ID INTEGER NOT NULL PRIMARY KEY, T VARCHAR(5))"));
    exec(QStringLiteral("INSERT INTO SENZA VALUES (1, 'a''b')"));
    TabellaEditor t(tra(), QStringLiteral("SENZA"));
    platform::RecordingFeedback fb;
    EXPECT_THROW(sostituisciApici(t, t.statementGriglia(), fb), std::invalid_argument);
}

// An action code with its three inputs, and every message the check must return, in order; an
// empty list means the row is accepted.
struct CasoControllo
{
    int codice;
    const char *campo, *v1, *v2;
    QStringList messaggi;
};

class Controlli : public ::testing::TestWithParam<CasoControllo>
{ };

TEST_P(Controlli, allMessagesOfTheAction)
{
    const CasoControllo &c = GetParam();
    EXPECT_EQ(controlliAggiunta(c.codice, QString::fromUtf8(c.campo), QString::fromUtf8(c.v1), QString::fromUtf8(c.v2)),
              c.messaggi);
}

// The checks name the first field both as Campo1 (code 0) and as Campo 1. Code 1 is accepted with
// just a column and code 7 with nothing. Codes 5 and 6 report only the value that is missing.
INSTANTIATE_TEST_SUITE_P(
    Casi, Controlli,
    ::testing::Values(
        CasoControllo{0, "", "", "", {"Specificare un valore per Campo1"}}, CasoControllo{1, "X", "", "", {}},
        CasoControllo{3,
                      "",
                      "",
                      "",
                      {"Specificare un valore per Campo 1", "Specificare un valore per Valore 1",
                       "Specificare un valore per Valore 2"}},
        CasoControllo{5, "X", "a", "", {"Specificare un valore per Valore 2"}},
        CasoControllo{2, "", "", "", {"Specificare un valore per Campo 1", "Specificare un valore per Valore 1"}},
        CasoControllo{6, "X", "", "", {"Specificare un valore per Valore 1"}}, CasoControllo{7, "", "", "", {}}));

// togli removes non-overlapping matches left to right, so aaa less aa leaves a, and it matches
// case as written. sostituisciPrima returns nullopt when nothing matches. sostituisciACapo turns
// CR and LF each into the separator.
TEST(TestiAzioni, rowByRowTextChanges)
{
    EXPECT_EQ(togliSpazi(QStringLiteral(" a  b ")), QStringLiteral("ab"));
    EXPECT_EQ(togli(QStringLiteral("aaa"), QStringLiteral("aa")), QStringLiteral("a"));
    EXPECT_EQ(togli(QStringLiteral("aXa"), QStringLiteral("x")), QStringLiteral("aXa"));
    EXPECT_EQ(sostituisciPrima(QStringLiteral("aXbXc"), QStringLiteral("X"), QStringLiteral("-"), true),
              QStringLiteral("a-bXc"));
    EXPECT_EQ(sostituisciPrima(QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("-"), true), std::nullopt);
    EXPECT_EQ(sostituisciACapo(QStringLiteral("a\r\nb"), QStringLiteral(" / ")), QStringLiteral("a /  / b"));
}

// A sequence row is written as eight fields, each ended by a semicolon, and reads back to the same
// action, value and case flag. A seven-field line, an empty line, or a value holding a semicolon
// is rejected. An empty action code reads back as an empty azione.
TEST(FileAzioni, linesRoundTripAndOtherLinesAreSkipped)
{
    Azione a;
    a.nriga = 3;
    a.azione = 5;
    a.descrizione = didascalieAzioni()[5];
    a.campo1 = QStringLiteral("NOME");
    a.valore1 = QStringLiteral("x");
    a.valore2 = QStringLiteral("y");
    a.cs = QStringLiteral("1");
    const QString riga = rigaFile(a);
    EXPECT_TRUE(riga.endsWith(QLatin1Char(';')));
    EXPECT_EQ(riga.count(QLatin1Char(';')), 8);
    const auto letta = azioneDaRiga(riga);
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->azione, 5);
    EXPECT_EQ(letta->valore2, QStringLiteral("y"));
    EXPECT_TRUE(letta->sensibile());
    EXPECT_FALSE(azioneDaRiga(QStringLiteral("1;2;3;4;5;6;7;")));
    EXPECT_FALSE(azioneDaRiga(QString()));
    a.valore1 = QStringLiteral("a;b"); // does not come back as the same row
    EXPECT_FALSE(azioneDaRiga(rigaFile(a)));
    EXPECT_TRUE(azioneDaRiga(QStringLiteral("1;;x;C;;;;0;")));
    EXPECT_FALSE(azioneDaRiga(QStringLiteral("1;;x;C;;;;0;"))->azione);
}

// A name with no suffix gains .TXT, while a.Txt and dati.txt.bak are kept exactly as given.
TEST(FileAzioni, txtAddedOnlyWhenMissing)
{
    EXPECT_EQ(nomeFileSequenza(QStringLiteral("azioni")), QStringLiteral("azioni.TXT"));
    EXPECT_EQ(nomeFileSequenza(QStringLiteral("dati.txt.bak")), QStringLiteral("dati.txt.bak"));
    EXPECT_EQ(nomeFileSequenza(QStringLiteral("a.Txt")), QStringLiteral("a.Txt"));
}

} // namespace
