// The edited table: statements, rows posted by key (or RDB$DB_KEY), and
// the bulk column changes on a real table.
#include "tabletools/TabellaEditor.h"

#include "db/Error.h"
#include "db/ResultSet.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::tabletools;

namespace {

// CLIENTI has the primary key IDCLIENTE and three rows. SENZAPK has no key, and its two rows share
// A = 'x'.
class EditorDb : public test::FbFixture
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE CLIENTI (IDCLIENTE INTEGER NOT NULL, CODICE VARCHAR(9) NOT NULL, "
                            "NOME VARCHAR(12), ID INTEGER, PUNTI NUMERIC(9,2), NOTE BLOB SUB_TYPE 1, "
                            "CONSTRAINT PK_CLIENTI PRIMARY KEY (IDCLIENTE))"));
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (1, '123', 'ROSSI', NULL, 1.5, NULL)"));
        // '123456789' fills CODICE's nine characters, so padding never lengthens it.
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (2, '123456789', NULL, 7, NULL, 'nota')"));
        // This CODICE is empty but not NULL, so padding turns it into zeros.
        exec(QStringLiteral("INSERT INTO CLIENTI VALUES (3, '', 'VERDI', NULL, NULL, NULL)"));
        exec(QStringLiteral("CREATE TABLE SENZAPK (A VARCHAR(5) NOT NULL, B INTEGER)"));
        // The two SENZAPK rows differ only in B.
        exec(QStringLiteral("INSERT INTO SENZAPK VALUES ('x', 1)"));
        exec(QStringLiteral("INSERT INTO SENZAPK VALUES ('x', 2)"));
    }
    // Reads the first column of every row as text, with "<null>" for NULL.
    QStringList colonna(const QString &sql)
    {
        db::Statement st(tra(), sql, db::ParamStyle::AsWritten);
        db::ResultSet rs = st.open();
        QStringList valori;
        while (rs.next())
            valori << (rs.isNull(0) ? QStringLiteral("<null>") : rs.text(0));
        return valori;
    }
};

TEST_F(EditorDb, statementsOrderByTheNotNullColumns)
{
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    // colonneChiave lists IDCLIENTE then CODICE, and the grid orders by the same columns.
    EXPECT_EQ(t.colonneChiave(), (QStringList{QStringLiteral("IDCLIENTE"), QStringLiteral("CODICE")}));
    // statementGriglia is a list of lines: the SELECT on the quoted table name, "ORDER BY", then
    // each quoted column with "," as a line of its own between them.
    EXPECT_EQ(t.statementGriglia(),
              (QStringList{QStringLiteral("SELECT * FROM \"CLIENTI\""), QStringLiteral("ORDER BY"),
                           QStringLiteral("\"IDCLIENTE\""), QStringLiteral(","), QStringLiteral("\"CODICE\"")}));
    // statementSenzaFiltro is the SELECT alone, without ORDER BY.
    EXPECT_EQ(t.statementSenzaFiltro(), QStringList{QStringLiteral("SELECT * FROM \"CLIENTI\"")});
    // Without an argument, conta counts the whole table: 3.
    EXPECT_EQ(t.conta(), 3);
    // Row 2 has a NULL NOME, so the filtered count is 2.
    EXPECT_EQ(t.conta(t.statementFiltrato(QStringLiteral("SELECT * FROM CLIENTI\nWHERE NOME IS NOT NULL"))), 2);
}

TEST_F(EditorDb, aRowIsPostedByItsKeyOnly)
{
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    // In the grid order, righe[1] is IDCLIENTE 2.
    const auto righe = t.leggi(t.statementGriglia(), {QStringLiteral("NOME")});
    ASSERT_EQ(righe.size(), 3u);
    // aggiorna locates the row by its identita and writes only NOME. Row 2 goes from NULL to
    // BIANCHI and the other rows keep their names.
    t.aggiorna(righe[1].identita, {{QStringLiteral("NOME"), db::FieldValue(QStringLiteral("BIANCHI"))}});
    EXPECT_EQ(colonna(QStringLiteral("SELECT NOME FROM CLIENTI ORDER BY IDCLIENTE")),
              (QStringList{QStringLiteral("ROSSI"), QStringLiteral("BIANCHI"), QStringLiteral("VERDI")}));
}

TEST_F(EditorDb, aTableWithoutPrimaryKeyIsEditedByDbKey)
{
    TabellaEditor t(tra(), QStringLiteral("SENZAPK"));
    // A table without a primary key is edited through RDB$DB_KEY.
    EXPECT_TRUE(t.usaDbKey());
    const auto righe = t.leggi(t.statementGriglia(), {QStringLiteral("B")});
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_FALSE(righe[0].identita.dbKey.isEmpty());
    // Both rows share A: only the row posted may change.
    t.aggiorna(righe[1].identita, {{QStringLiteral("A"), db::FieldValue(QStringLiteral("y"))}});
    // Ordered by B, only the row with B = 2 (righe[1]) now has 'y'.
    EXPECT_EQ(colonna(QStringLiteral("SELECT A FROM SENZAPK ORDER BY B")),
              (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

TEST_F(EditorDb, withoutKeyOrDbKeyOneRowOnlyIsChangedByItsOldValues)
{
    TabellaEditor t(tra(), QStringLiteral("SENZAPK"));
    // This statement has no RDB$DB_KEY, so identita carries an empty dbKey and the row must be
    // found by its old values, A = 'x' and B = 2.
    const auto righe = t.leggi({QStringLiteral("SELECT A, B FROM SENZAPK WHERE B = 2")}, {QStringLiteral("A")});
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_TRUE(righe[0].identita.dbKey.isEmpty());
    // Only one row matches A = 'x', B = 2, so the row with B = 1 keeps 'x'.
    t.aggiorna(righe[0].identita, {{QStringLiteral("A"), db::FieldValue(QStringLiteral("z"))}});
    EXPECT_EQ(colonna(QStringLiteral("SELECT A FROM SENZAPK ORDER BY B")),
              (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
}

TEST_F(EditorDb, aRowDeletedMeanwhileIsReportedNotIgnored)
{
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    const auto righe = t.leggi(t.statementGriglia(), {});
    // Once this row is deleted, the later aggiorna on the same identita must throw RigaNonTrovata
    // rather than change nothing silently.
    t.cancella(righe[0].identita);
    EXPECT_THROW(t.aggiorna(righe[0].identita, {{QStringLiteral("NOME"), db::FieldValue(QStringLiteral("X"))}}),
                 RigaNonTrovata);
}

// ---- rows added and deleted ------------------------------------------------

struct CasoInserimento
{
    // Used as the generated test name.
    const char *nome;
    const char *tabella;
    // Column/value pairs as typed. A default-constructed FieldValue is NULL.
    std::vector<std::pair<QString, db::FieldValue>> valori;
    const char *riga;        // the row handed back, grid columns joined by "|" (RDB$DB_KEY left out)
    const char *tabellaDopo; // what the table then holds, "" when the insertion is refused
};

// Adds GENERATI, whose key comes from a trigger and sequence and whose STATO has a default, and
// IDENTITA, whose key is an identity column.
class Inserimento : public EditorDb, public ::testing::WithParamInterface<CasoInserimento>
{
protected:
    void SetUp() override
    {
        EditorDb::SetUp();
        exec(QStringLiteral("CREATE TABLE GENERATI (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(10), "
                            "STATO VARCHAR(3) DEFAULT 'NEW')"));
        exec(QStringLiteral("CREATE SEQUENCE G_GENERATI"));
        // The cases expect the trigger's first key to be 41.
        exec(QStringLiteral("ALTER SEQUENCE G_GENERATI RESTART WITH 40"));
        // The trigger fills ID only when the insert leaves it NULL.
        exec(QStringLiteral("CREATE TRIGGER T_GENERATI FOR GENERATI BEFORE INSERT AS BEGIN "
                            "IF (NEW.ID IS NULL) THEN NEW.ID = NEXT VALUE FOR G_GENERATI; END"));
        exec(QStringLiteral("CREATE TABLE IDENTITA (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                            "NOME VARCHAR(10))"));
    }
    // A NULL value reads as "<null>", as in the expected rows.
    static QString testo(const db::FieldValue &v) { return v ? db::toText(*v) : QStringLiteral("<null>"); }
};

TEST_P(Inserimento, writesTheGivenColumnsAndHandsBackTheStoredRow)
{
    const CasoInserimento &c = GetParam();
    TabellaEditor t(tra(), QString::fromUtf8(c.tabella));
    // The grid statement's columns describe the row that inserisci hands back.
    const QStringList statement = t.statementGriglia();
    db::Statement griglia(tra(), statement.join(QLatin1Char('\n')), db::ParamStyle::AsWritten);
    const std::vector<db::Column> colonne = griglia.columns();
    // An empty tabellaDopo marks a refused case: inserisci throws db::Error. After the rollback,
    // CLIENTI still has its three rows.
    if (!*c.tabellaDopo) {
        EXPECT_THROW(t.inserisci(c.valori, colonne), db::Error);
        tra().rollback();
        EXPECT_EQ(t.conta(), QString::fromUtf8(c.tabella) == QLatin1String("CLIENTI") ? 3 : 0);
        return;
    }
    const std::vector<db::FieldValue> riga = t.inserisci(c.valori, colonne);
    ASSERT_EQ(riga.size(), colonne.size());
    QStringList visti;
    for (size_t i = 0; i < colonne.size(); ++i) {
        // The DB_KEY bytes differ from run to run, so only their presence is checked.
        if (colonne[i].name == QLatin1String("DB_KEY")) {
            EXPECT_TRUE(riga[i] && !std::get<QByteArray>(*riga[i]).isEmpty()) << "no RDB$DB_KEY handed back";
            continue;
        }
        visti << testo(riga[i]);
    }
    EXPECT_EQ(visti.join(QLatin1Char('|')), QString::fromUtf8(c.riga));
    // Committed retaining: another transaction sees the row.
    db::Transaction altra(att());
    db::Statement st(altra, QStringLiteral("SELECT * FROM ") + QString::fromUtf8(c.tabella), db::ParamStyle::AsWritten);
    db::ResultSet rs = st.open();
    QStringList righe;
    while (rs.next()) {
        QStringList r;
        for (int i = 0; i < rs.columnCount(); ++i)
            r << (rs.isNull(i) ? QStringLiteral("<null>") : rs.text(i));
        righe << r.join(QLatin1Char('|'));
    }
    EXPECT_TRUE(righe.contains(QString::fromUtf8(c.tabellaDopo))) << righe.join(QLatin1Char('\n')).toStdString();
    // The row handed back finds the row again.
    t.aggiorna(t.identita(colonne, riga), {});
}

// Trigger and default values appear in the returned row ("41|ROSSI|NEW"). "RequiredColumnMissing"
// leaves the NOT NULL CODICE empty, and "KeyTaken" reuses IDCLIENTE 1.
INSTANTIATE_TEST_SUITE_P(
    Casi, Inserimento,
    ::testing::Values(
        CasoInserimento{"KeyTyped",
                        "CLIENTI",
                        {{"IDCLIENTE", db::Value(qint64(9))}, {"CODICE", db::FieldValue(QStringLiteral("O'K"))}},
                        "9|O'K|<null>|<null>|<null>|<null>",
                        "9|O'K|<null>|<null>|<null>|<null>"},
        CasoInserimento{"NullTypedStaysNull",
                        "CLIENTI",
                        {{"IDCLIENTE", db::Value(qint64(8))},
                         {"CODICE", db::FieldValue(QStringLiteral("A"))},
                         {"NOME", db::FieldValue()}},
                        "8|A|<null>|<null>|<null>|<null>",
                        "8|A|<null>|<null>|<null>|<null>"},
        CasoInserimento{"KeyFromTriggerAndDefault",
                        "GENERATI",
                        {{"NOME", db::FieldValue(QStringLiteral("ROSSI"))}},
                        "41|ROSSI|NEW",
                        "41|ROSSI|NEW"},
        CasoInserimento{"NothingTypedTakesTheDefaults", "GENERATI", {}, "41|<null>|NEW", "41|<null>|NEW"},
        CasoInserimento{"KeyFromIdentity", "IDENTITA", {{"NOME", db::FieldValue(QStringLiteral("X"))}}, "1|X", "1|X"},
        CasoInserimento{"WithoutPrimaryKeyByDbKey",
                        "SENZAPK",
                        {{"A", db::FieldValue(QStringLiteral("x"))}, {"B", db::Value(qint64(1))}},
                        "x|1",
                        "x|1"},
        // A required column left empty, a key already taken: the server says no.
        CasoInserimento{"RequiredColumnMissing", "CLIENTI", {{"IDCLIENTE", db::Value(qint64(7))}}, "", ""},
        CasoInserimento{"KeyTaken",
                        "CLIENTI",
                        {{"IDCLIENTE", db::Value(qint64(1))}, {"CODICE", db::FieldValue(QStringLiteral("B"))}},
                        "",
                        ""}),
    [](const auto &info) { return std::string(info.param.nome); });

struct CasoCancellazione
{
    // Used as the generated test name.
    const char *nome;
    const char *tabella;
    const char *statement; // empty: the editor's own
    int riga;              // which row of the statement is deleted
    QStringList restano;   // the table afterwards, first two columns joined by "|"
    bool unica = true;     // the row is found by what only it has
};

// Parameterised form of EditorDb: each instance deletes one row described by a CasoCancellazione.
class Cancellazione : public EditorDb, public ::testing::WithParamInterface<CasoCancellazione>
{ };

TEST_P(Cancellazione, removesThatRowOnlyAndNotTwice)
{
    const CasoCancellazione &c = GetParam();
    // A third SENZAPK row ('x', 2) duplicates the second, so two rows are wholly alike.
    exec(QStringLiteral("INSERT INTO SENZAPK VALUES ('x', 2)"));
    TabellaEditor t(tra(), QString::fromUtf8(c.tabella));
    // An empty statement falls back to the editor's statementGriglia.
    const QStringList statement = *c.statement ? QStringList{QString::fromUtf8(c.statement)} : t.statementGriglia();
    const auto righe = t.leggi(statement, {});
    ASSERT_GT(righe.size(), size_t(c.riga));
    t.cancella(righe[size_t(c.riga)].identita);
    const QString tabella = QString::fromUtf8(c.tabella);
    // The check query joins the first two columns with '|', or uses the only column if there is
    // one.
    const QStringList prime = t.colonne().size() >= 2 ? QStringList{t.colonne()[0].name, t.colonne()[1].name}
                                                      : QStringList{t.colonne()[0].name};
    EXPECT_EQ(colonna(QStringLiteral("SELECT ") + prime.join(QStringLiteral(" || '|' || ")) + QStringLiteral(" FROM ")
                      + tabella + QStringLiteral(" ORDER BY 1")),
              c.restano);
    // When the identity matched one row only, deleting it again must throw RigaNonTrovata.
    if (c.unica) {
        EXPECT_THROW(t.cancella(righe[size_t(c.riga)].identita), RigaNonTrovata);
    }
}

// By B, SENZAPK reads (x,1),(x,2),(x,2). Index 2 is one of the twins, and either way one x|2
// remains. Through old values both twins match, yet only one goes, so unica is false.
INSTANTIATE_TEST_SUITE_P(
    Casi, Cancellazione,
    ::testing::Values(
        CasoCancellazione{"ByPrimaryKey", "CLIENTI", "", 1, {"1|123", "3|"}},
        // Two rows alike: RDB$DB_KEY tells them apart.
        CasoCancellazione{"ByDbKeyOfTwoRowsAlike",
                          "SENZAPK",
                          "SELECT SENZAPK.RDB$DB_KEY, SENZAPK.* FROM SENZAPK ORDER BY B",
                          2,
                          {"x|1", "x|2"}},
        // Without RDB$DB_KEY in the statement, one row of those alike.
        CasoCancellazione{
            "ByOldValuesWithoutDbKey", "SENZAPK", "SELECT A, B FROM SENZAPK WHERE B = 2", 0, {"x|1", "x|2"}, false}),
    [](const auto &info) { return std::string(info.param.nome); });

struct CasoZeri
{
    const char *nome;
    // The length values are padded to with leading zeros.
    int lunghezza;
    const char *filtro; // empty: the whole table
    QStringList attesi; // CODICE by IDCLIENTE
    // true when the server must refuse the change with db::Error.
    bool fallisce;
};

// Parameterised form of EditorDb: each instance pads CODICE as one CasoZeri describes.
class Zeri : public EditorDb, public ::testing::WithParamInterface<CasoZeri>
{ };

TEST_P(Zeri, padsWithoutCuttingLongerValues)
{
    const CasoZeri &c = GetParam();
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    QStringList statement = t.statementGriglia();
    if (*c.filtro)
        statement = t.statementFiltrato(QStringLiteral("SELECT * FROM \"CLIENTI\"\n") + QString::fromUtf8(c.filtro));
    if (c.fallisce)
        EXPECT_THROW(t.riempiConZeri(QStringLiteral("codice"), c.lunghezza, statement), db::Error);
    else
        t.riempiConZeri(QStringLiteral("codice"), c.lunghezza, statement);
    // Length 8 turns '123' into '00000123' and '' into '00000000', and leaves the nine-character
    // value as is. Length 10 exceeds VARCHAR(9), so nothing changes at all.
    EXPECT_EQ(colonna(QStringLiteral("SELECT CODICE FROM CLIENTI ORDER BY IDCLIENTE")), c.attesi);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Zeri,
    ::testing::Values(
        CasoZeri{"Whole", 8, "", {"00000123", "123456789", "00000000"}, false},
        CasoZeri{"Filtered", 6, "WHERE IDCLIENTE = 1", {"000123", "123456789", ""}, false},
        CasoZeri{"FilteredWithOr", 5, "WHERE IDCLIENTE = 1 OR IDCLIENTE = 3", {"00123", "123456789", "00000"}, false},
        // Longer than the column: the server refuses, nothing changes.
        CasoZeri{"TooLongForColumn", 10, "", {"123", "123456789", ""}, true}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(EditorDb, repeatAValueOnTheWholeTableOrOnTheFilteredRows)
{
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    // Only IDCLIENTE 2 and 3 pass the filter, so ROSSI stays.
    t.ripetiValore(QStringLiteral("NOME"), QStringLiteral("D'ANGELO"),
                   t.statementFiltrato(QStringLiteral("SELECT * FROM CLIENTI\nWHERE IDCLIENTE > 1")));
    EXPECT_EQ(colonna(QStringLiteral("SELECT NOME FROM CLIENTI ORDER BY IDCLIENTE")),
              (QStringList{QStringLiteral("ROSSI"), QStringLiteral("D'ANGELO"), QStringLiteral("D'ANGELO")}));
    // The lower-case column name is accepted, and the whole table gets O'NEIL.
    t.ripetiValore(QStringLiteral("nome"), QStringLiteral("O'NEIL"), t.statementGriglia());
    EXPECT_EQ(colonna(QStringLiteral("SELECT DISTINCT NOME FROM CLIENTI")), QStringList{QStringLiteral("O'NEIL")});
    // Longer than the column: refused before the server is asked.
    EXPECT_THROW(
        t.ripetiValore(QStringLiteral("NOME"), QStringLiteral("TROPPO LUNGO PER LA COLONNA"), t.statementGriglia()),
        ValoreNonValido);
    // A column the table does not have is refused with std::invalid_argument.
    EXPECT_THROW(t.ripetiValore(QStringLiteral("NONCE"), QStringLiteral("1"), t.statementGriglia()),
                 std::invalid_argument);
}

// "F3 = ripeti" on typed columns: the text is read as the screen shows
// values (day first, decimal comma, thousands point) and goes to the server
// as a value of the column's type, on the whole table and on filtered rows;
// a text that does not read as one is refused before any row changes.
struct CasoRipeti
{
    const char *nome;
    // The column name, in any case.
    const char *campo;
    bool filtrato; // only the rows with ID > 1
    // The text as typed on screen.
    const char *scritto;
    QStringList attesi;  // the column as the server writes it, by ID
    const char *rifiuto; // the refusal's message; empty when accepted
};

// Adds ANAG with decimal, date, timestamp and integer columns. Row 3 is NULL everywhere except
// PUNTI.
class RipetiTipato : public EditorDb, public ::testing::WithParamInterface<CasoRipeti>
{
protected:
    void SetUp() override
    {
        EditorDb::SetUp();
        exec(QStringLiteral("CREATE TABLE ANAG (ID INTEGER NOT NULL PRIMARY KEY, FIDO NUMERIC(15,2), "
                            "DATAINSERIMENTO DATE, DATAORA TIMESTAMP, PUNTI INTEGER)"));
        exec(QStringLiteral("INSERT INTO ANAG VALUES (1, 10, '2020-05-20', '2020-05-20 08:00:00', 1)"));
        exec(QStringLiteral("INSERT INTO ANAG VALUES (2, 20, '2020-05-21', NULL, 2)"));
        exec(QStringLiteral("INSERT INTO ANAG VALUES (3, NULL, NULL, NULL, 3)"));
    }
};

TEST_P(RipetiTipato, readsTheTextByTheColumnType)
{
    const CasoRipeti &c = GetParam();
    const QString campo = QString::fromUtf8(c.campo);
    TabellaEditor t(tra(), QStringLiteral("ANAG"));
    const QStringList statement =
        c.filtrato ? t.statementFiltrato(QStringLiteral("SELECT * FROM ANAG\nWHERE ID > 1")) : t.statementGriglia();
    // Values are read before the change, as VARCHAR(30) casts, so a refusal can be shown to leave
    // them untouched.
    const QStringList prima =
        colonna(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM ANAG ORDER BY ID").arg(campo));
    // On a refusal, the message is compared exactly and every value must match prima.
    if (*c.rifiuto) {
        try {
            t.ripetiValore(campo, QString::fromUtf8(c.scritto), statement);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(c.rifiuto));
        }
        EXPECT_EQ(colonna(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM ANAG ORDER BY ID").arg(campo)), prima);
        return;
    }
    // ripetiValore returns the rows changed: 2 when filtered (ID 2 and 3), 3 on the whole table.
    EXPECT_EQ(t.ripetiValore(campo, QString::fromUtf8(c.scritto), statement), c.filtrato ? 2 : 3);
    EXPECT_EQ(colonna(QStringLiteral("SELECT CAST(%1 AS VARCHAR(30)) FROM ANAG ORDER BY ID").arg(campo)), c.attesi);
}

// Day first: "01/02/2024" is 1 February and "01/02/24" reads as 2024. "1.234,50" gives 1234.50,
// and an empty text writes NULL. 31 February, three decimals on a two-decimal column and hour 25
// are refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, RipetiTipato,
    ::testing::Values(
        CasoRipeti{"DayUpTo12", "DATAINSERIMENTO", false, "01/02/2024", {"2024-02-01", "2024-02-01", "2024-02-01"}, ""},
        CasoRipeti{
            "DayAbove12", "DATAINSERIMENTO", false, "15/03/2024", {"2024-03-15", "2024-03-15", "2024-03-15"}, ""},
        CasoRipeti{
            "DayUpTo12Filtered", "datainserimento", true, "01/02/24", {"2020-05-20", "2024-02-01", "2024-02-01"}, ""},
        CasoRipeti{"DayAbove12Filtered",
                   "DATAINSERIMENTO",
                   true,
                   "15/03/2024",
                   {"2020-05-20", "2024-03-15", "2024-03-15"},
                   ""},
        CasoRipeti{"Timestamp",
                   "DATAORA",
                   false,
                   "15/03/2024 10:30",
                   {"2024-03-15 10:30:00.0000", "2024-03-15 10:30:00.0000", "2024-03-15 10:30:00.0000"},
                   ""},
        CasoRipeti{"DecimalComma", "FIDO", false, "1500,50", {"1500.50", "1500.50", "1500.50"}, ""},
        CasoRipeti{"ThousandsPointFiltered", "FIDO", true, "1.234,50", {"10.00", "1234.50", "1234.50"}, ""},
        CasoRipeti{"IntegerWithThousandsPoint", "PUNTI", false, "1.500", {"1500", "1500", "1500"}, ""},
        CasoRipeti{"EmptyIsNull", "FIDO", true, "", {"10.00", "<null>", "<null>"}, ""},
        CasoRipeti{"DateRefused",
                   "DATAINSERIMENTO",
                   false,
                   "31/02/2024",
                   {},
                   "Valore non valido per il campo DATAINSERIMENTO: \"31/02/2024\" non è una data valida (gg/mm/aaaa)"},
        CasoRipeti{"DateRefusedFiltered",
                   "DATAINSERIMENTO",
                   true,
                   "2024/15/03",
                   {},
                   "Valore non valido per il campo DATAINSERIMENTO: \"2024/15/03\" non è una data valida (gg/mm/aaaa)"},
        CasoRipeti{"AmountRefused",
                   "FIDO",
                   false,
                   "1,2,3",
                   {},
                   "Valore non valido per il campo FIDO: \"1,2,3\" non è un numero (la virgola separa i decimali)"},
        CasoRipeti{"TooManyDecimals",
                   "FIDO",
                   true,
                   "1500,505",
                   {},
                   "Valore non valido per il campo FIDO: \"1500,505\" ha più di 2 decimali"},
        // As a cell shows a timestamp at midnight.
        CasoRipeti{"TimestampDateAlone",
                   "DATAORA",
                   true,
                   "15/03/2024",
                   {"2020-05-20 08:00:00.0000", "2024-03-15 00:00:00.0000", "2024-03-15 00:00:00.0000"},
                   ""},
        CasoRipeti{
            "TimestampRefused",
            "DATAORA",
            false,
            "15/03/2024 25:00",
            {},
            "Valore non valido per il campo DATAORA: \"15/03/2024 25:00\" non è una data valida (gg/mm/aaaa, con "
            "l'ora facoltativa hh:mm:ss)"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(EditorDb, numberingCandidatesLeaveOutNamesInTheFirstIndex)
{
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    // The first index covers IDCLIENTE: ID is a substring of it.
    EXPECT_EQ(t.colonneProgressivo(), QStringList{QStringLiteral("PUNTI")});
    // SENZAPK has no primary key, and B, not the VARCHAR A, is its only candidate.
    TabellaEditor s(tra(), QStringLiteral("SENZAPK"));
    EXPECT_EQ(s.colonneProgressivo(), QStringList{QStringLiteral("B")});
}

TEST_F(EditorDb, numberingFollowsTheFilteredGridOrderAndLeavesTheRestAlone)
{
    exec(QStringLiteral("INSERT INTO CLIENTI VALUES (4, 'X', 'NERI', NULL, NULL, NULL)"));
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    // The filter keeps IDCLIENTE 2, 3 and 4, and DESC numbers them 4, 3, 2 in that order.
    QStringList statement = {QStringLiteral("SELECT * FROM CLIENTI"), QStringLiteral("WHERE IDCLIENTE > 1"),
                             QStringLiteral("ORDER BY IDCLIENTE DESC")};
    // Numbering starts at 100: row 4 gets 100, row 3 gets 101 and row 2 gets 102. The call returns
    // 3, the rows numbered.
    EXPECT_EQ(t.generaProgressivo(QStringLiteral("PUNTI"), 100, statement), 3);
    // PUNTI is NUMERIC(9,2) and reads back with a decimal comma. Row 1, outside the filter, keeps
    // 1,50.
    EXPECT_EQ(colonna(QStringLiteral("SELECT PUNTI FROM CLIENTI ORDER BY IDCLIENTE")),
              (QStringList{QStringLiteral("1,50"), QStringLiteral("102,00"), QStringLiteral("101,00"),
                           QStringLiteral("100,00")}));
}

TEST_F(EditorDb, numberingThatOverflowsChangesNoRow)
{
    exec(QStringLiteral("CREATE TABLE PICCOLI (K INTEGER NOT NULL PRIMARY KEY, S SMALLINT)"));
    exec(QStringLiteral("INSERT INTO PICCOLI VALUES (1, 0)"));
    exec(QStringLiteral("INSERT INTO PICCOLI VALUES (2, 0)"));
    TabellaEditor t(tra(), QStringLiteral("PICCOLI"));
    // Starting at 32767, the SMALLINT maximum, the second row would need 32768. The server refuses
    // and neither row changes.
    EXPECT_THROW(t.generaProgressivo(QStringLiteral("S"), 32767, t.statementGriglia()), db::Error);
    EXPECT_EQ(colonna(QStringLiteral("SELECT S FROM PICCOLI ORDER BY K")),
              (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
}

TEST_F(EditorDb, emptyTheTable)
{
    TabellaEditor t(tra(), QStringLiteral("CLIENTI"));
    // azzera removes every row of the table.
    t.azzera();
    EXPECT_EQ(t.conta(), 0);
}

struct CasoCondizione
{
    QStringList statement;
    const char *atteso;
};

// Plain parameterised test of the static condizioneFiltro, with no database.
class Condizione : public ::testing::TestWithParam<CasoCondizione>
{ };

// condizioneFiltro joins the lines from WHERE up to GROUP BY or ORDER BY, each after a space and
// in their own case. Without a WHERE it returns an empty string.
TEST_P(Condizione, fromWhereToGroupOrOrder)
{
    EXPECT_EQ(TabellaEditor::condizioneFiltro(GetParam().statement), QString::fromUtf8(GetParam().atteso));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Condizione,
    ::testing::Values(CasoCondizione{{"SELECT * FROM T"}, ""},
                      CasoCondizione{{"SELECT * FROM T", "WHERE A = 1", "AND B = 2", "ORDER BY", "A"},
                                     " WHERE A = 1 AND B = 2"},
                      CasoCondizione{{"SELECT A FROM T", "where A > 0", "GROUP BY A"}, " where A > 0"}));

} // namespace
