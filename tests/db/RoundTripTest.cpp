// Values written through parameters and read back, one column type at a time.

#include "db/Error.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

#include <limits>

using namespace vardof::db;
using vardof::test::FbFixture;

namespace {

// One column type under test: the DDL type text, the storage type code the result metadata must
// report, the value bound, the value read back and its display text.
struct RoundTrip
{
    const char *columnType;
    int typeCode;
    FieldValue written;
    FieldValue expected; // what comes back
    const char *text;    // as the library shows it
};

void PrintTo(const RoundTrip &c, std::ostream *os)
{
    *os << c.columnType;
}

class ColumnRoundTrip : public FbFixture, public ::testing::WithParamInterface<RoundTrip>
{ };

TEST_P(ColumnRoundTrip, valueComesBackAsWritten)
{
    const RoundTrip &c = GetParam();
    // Each case creates T with V of its own type, so one run touches only that type.
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, V %1)").arg(QLatin1String(c.columnType)));

    Statement ins(tra(), QStringLiteral("INSERT INTO T (ID, V) VALUES (:ID, :V)"));
    ins.setParam(QStringLiteral("ID"), Value(qint64(1)));
    // c.written may be of another kind than the column, so any conversion happens when the value
    // is bound or on the server.
    ins.setParam(QStringLiteral("V"), c.written);
    ins.execute();
    EXPECT_EQ(ins.rowsAffected(), 1);
    ins.setParam(QStringLiteral("ID"), Value(qint64(2)));
    // The same prepared statement now binds V as NULL, so a parameter that held a value must
    // accept NULL on the next execute.
    ins.setNull(QStringLiteral("V"));
    ins.execute();
    tra().commit();

    // ORDER BY ID puts the written value first and the NULL row second.
    Statement sel(tra(), QStringLiteral("SELECT V FROM T ORDER BY ID"));
    ResultSet rs = sel.open();
    ASSERT_EQ(rs.columnCount(), 1);
    // typeCode is the storage type, not the declared one: NUMERIC(15,2) reports BIGINT,
    // NUMERIC(9,3) INTEGER and NUMERIC(4,1) SMALLINT. Each must still read back as a Decimal with
    // its scale.
    EXPECT_EQ(rs.columns()[0].typeCode, c.typeCode);
    EXPECT_EQ(rs.columns()[0].relation.toStdString(), "T");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.value(0), c.expected);
    // CHAR(6) comes back padded with spaces to six characters. For BLOB SUB_TYPE 0 the text shows
    // each byte as the character of that code, so 0xFF appears as ÿ, which is C3 BF in the UTF-8
    // expected string.
    EXPECT_EQ(rs.text(0).toStdString(), c.text);
    ASSERT_TRUE(rs.next());
    // A NULL reads as null three ways: through isNull, as an empty optional, and as a null text.
    // After it there are no more rows.
    EXPECT_TRUE(rs.isNull(0));
    EXPECT_FALSE(rs.value(0).has_value());
    EXPECT_EQ(rs.text(0), QString());
    EXPECT_FALSE(rs.next());
}

// Accented Latin-1 letters and © are mixed with € and curly quotes, which Latin-1 lacks but
// WIN1252 has.
const QString accented = QStringLiteral("Perù Città àèéìòù € ‘x’ ©");

// Several cases rely on conversion: the double 12.5 into NUMERIC(9,3) returns 12500 units at scale
// 3, and the text "-3.7" returns -37 at scale 1. The integer 42 into VARCHAR returns "42", "17"
// into INTEGER returns 17, and a timestamp into DATE loses its time. 9007199254740993 is 2^53 + 1,
// which no double holds exactly, so the BIGINT case fails if the value passes through floating
// point.
INSTANTIATE_TEST_SUITE_P(
    Types, ColumnRoundTrip,
    ::testing::Values(
        RoundTrip{"SMALLINT", TypeSmallint, Value(qint64(-12)), Value(qint64(-12)), "-12"},
        RoundTrip{"INTEGER", TypeInteger, Value(qint64(2147483647)), Value(qint64(2147483647)), "2147483647"},
        RoundTrip{"BIGINT", TypeBigint, Value(qint64(9007199254740993LL)), Value(qint64(9007199254740993LL)),
                  "9007199254740993"},
        RoundTrip{"NUMERIC(15,2)", TypeBigint, Value(Decimal{123456, 2}), Value(Decimal{123456, 2}), "1234,56"},
        RoundTrip{"NUMERIC(9,3)", TypeInteger, Value(12.5), Value(Decimal{12500, 3}), "12,500"},
        RoundTrip{"NUMERIC(4,1)", TypeSmallint, Value(QStringLiteral("-3.7")), Value(Decimal{-37, 1}), "-3,7"},
        RoundTrip{"FLOAT", TypeFloat, Value(0.5), Value(0.5), "0,5"},
        RoundTrip{"DOUBLE PRECISION", TypeDouble, Value(1234.5678), Value(1234.5678), "1234,5678"},
        RoundTrip{"DATE", TypeDate, Value(QDate(2024, 2, 29)), Value(QDate(2024, 2, 29)), "29/02/2024"},
        RoundTrip{"TIME", TypeTime, Value(QTime(23, 59, 58)), Value(QTime(23, 59, 58)), "23:59:58"},
        RoundTrip{"TIMESTAMP", TypeTimestamp, Value(QDateTime(QDate(2023, 12, 31), QTime(8, 5, 0))),
                  Value(QDateTime(QDate(2023, 12, 31), QTime(8, 5, 0))), "31/12/2023 08:05:00"},
        RoundTrip{"CHAR(6)", TypeChar, Value(QStringLiteral("àb")), Value(QStringLiteral("àb    ")), "àb    "},
        RoundTrip{"VARCHAR(40)", TypeVarchar, Value(accented), Value(accented), "Perù Città àèéìòù € ‘x’ ©"},
        RoundTrip{"VARCHAR(40) CHARACTER SET WIN1252", TypeVarchar, Value(accented), Value(accented),
                  "Perù Città àèéìòù € ‘x’ ©"},
        RoundTrip{"VARCHAR(10) CHARACTER SET UTF8", TypeVarchar, Value(QStringLiteral("è€")),
                  Value(QStringLiteral("è€")), "è€"},
        RoundTrip{"VARCHAR(10)", TypeVarchar, Value(qint64(42)), Value(QStringLiteral("42")), "42"},
        RoundTrip{"INTEGER", TypeInteger, Value(QStringLiteral("17")), Value(qint64(17)), "17"},
        RoundTrip{"DATE", TypeDate, Value(QDateTime(QDate(2020, 5, 6), QTime(10, 0))), Value(QDate(2020, 5, 6)),
                  "06/05/2020"},
        RoundTrip{"BLOB SUB_TYPE 1", TypeBlob, Value(QStringLiteral("riga 1\r\nriga è 2")),
                  Value(QStringLiteral("riga 1\r\nriga è 2")), "riga 1\r\nriga è 2"},
        RoundTrip{"BLOB SUB_TYPE 0", TypeBlob, Value(QByteArray("\x01\x02\xff", 3)),
                  Value(QByteArray("\x01\x02\xff", 3)), "\x01\x02\xc3\xbf"},
        RoundTrip{"BOOLEAN", TypeBoolean, Value(true), Value(true), "True"}));

class StatementTest : public FbFixture
{ };

TEST_F(StatementTest, aNameUsedTwiceTakesOneValue)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER, B INTEGER)"));
    // X appears twice but is one parameter: paramNames lists it once and one setParam fills both
    // places. The lower-case "x" shows names match regardless of case.
    Statement ins(tra(), QStringLiteral("INSERT INTO T (A, B) VALUES (:X, :X + 1)"));
    EXPECT_EQ(ins.paramNames(), QStringList{QStringLiteral("X")});
    ins.setParam(QStringLiteral("x"), Value(qint64(5)));
    ins.execute();
    Statement sel(tra(), QStringLiteral("SELECT A, B FROM T"));
    auto rows = sel.open().fetchAll();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], Value(qint64(5)));
    EXPECT_EQ(rows[0][1], Value(qint64(6)));
}

TEST_F(StatementTest, textLongerThanAnEarlierValueStillBinds)
{
    exec(QStringLiteral("CREATE TABLE T (A VARCHAR(200))"));
    Statement ins(tra(), QStringLiteral("INSERT INTO T (A) VALUES (:A)"));
    ins.setParam(QStringLiteral("A"), Value(QStringLiteral("x")));
    ins.execute();
    // The second value is far longer than the first, so the binding cannot keep the first value's
    // size. The integer after it must also bind into the text column.
    ins.setParam(QStringLiteral("A"), Value(QString(150, QLatin1Char('y'))));
    ins.execute();
    ins.setParam(QStringLiteral("A"), Value(qint64(7)));
    ins.execute();
    Statement sel(tra(), QStringLiteral("SELECT CHAR_LENGTH(A) FROM T ORDER BY 1"));
    auto rows = sel.open().fetchAll();
    ASSERT_EQ(rows.size(), 3u);
    // Ordered by length, the last row must be the 150-character one, arriving whole.
    EXPECT_EQ(rows[2][0], Value(qint64(150)));
}

// One prepared statement run with exact numbers one after the other, as an
// import of a spreadsheet sends them: a decimal with fewer decimals than
// the column, a whole number, one with more decimals (the server rounds),
// a negative; each comes back as the value written.
TEST_F(StatementTest, consecutiveExactNumbersComeBackEachAsWritten)
{
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, N NUMERIC(15,2), Q NUMERIC(18,4), I INTEGER, "
                        "D DOUBLE PRECISION)"));
    struct Riga
    {
        Value scritto;
        Decimal n; // as NUMERIC(15,2)
        Decimal q; // as NUMERIC(18,4)
        qint64 i;  // as INTEGER
        double d;
    };
    // Worked values: 1.235 becomes 124 units at scale 2 and 1 as INTEGER. -0.5 becomes -1 as
    // INTEGER, rounding away from zero. 0.1 becomes 0 as INTEGER and 10 units at scale 2.
    const std::vector<Riga> righe{
        {Value(Decimal{1, 1}), {10, 2}, {1000, 4}, 0, 0.1},
        {Value(Decimal{111, 2}), {111, 2}, {11100, 4}, 1, 1.11},
        {Value(qint64(4999)), {499900, 2}, {49990000, 4}, 4999, 4999},
        {Value(Decimal{1235, 3}), {124, 2}, {12350, 4}, 1, 1.235},
        {Value(Decimal{-5, 1}), {-50, 2}, {-5000, 4}, -1, -0.5},
        {Value(Decimal{7, 0}), {700, 2}, {70000, 4}, 7, 7},
    };
    // V feeds four columns of different types in one statement, so the one bound value is
    // converted per column.
    Statement ins(tra(), QStringLiteral("INSERT INTO T (ID, N, Q, I, D) VALUES (:ID, :V, :V, :V, :V)"));
    for (size_t k = 0; k < righe.size(); ++k) {
        ins.setParam(QStringLiteral("ID"), Value(qint64(k)));
        ins.setParam(QStringLiteral("V"), righe[k].scritto);
        ins.execute();
    }
    Statement sel(tra(), QStringLiteral("SELECT N, Q, I, D FROM T ORDER BY ID"));
    const auto letti = sel.open().fetchAll();
    ASSERT_EQ(letti.size(), righe.size());
    for (size_t k = 0; k < righe.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(letti[k][0], Value(righe[k].n));
        EXPECT_EQ(letti[k][1], Value(righe[k].q));
        EXPECT_EQ(letti[k][2], Value(righe[k].i));
        // D is a double read through the optional and variant, and EXPECT_DOUBLE_EQ allows a few
        // units in the last place.
        EXPECT_DOUBLE_EQ(std::get<double>(*letti[k][3]), righe[k].d);
    }
}

// A number that its column's scale would carry past 64 bits is refused by
// the server, as it was before being scaled: not wrapped around.
TEST_F(StatementTest, anExactNumberTooLargeForItsColumnIsRefused)
{
    exec(QStringLiteral("CREATE TABLE T (N NUMERIC(18,2))"));
    Statement ins(tra(), QStringLiteral("INSERT INTO T (N) VALUES (:N)"));
    // Worked: INT64 max / 10 is about 9.2e17, and at scale 2 that needs about 9.2e19 units, past
    // INT64 max of about 9.2e18. INT64 min / 2 at scale 1 is about -4.6e18 and needs ten times
    // that at scale 2.
    for (const Value &v : {Value(qint64(std::numeric_limits<qint64>::max() / 10)),
                           Value(Decimal{std::numeric_limits<qint64>::min() / 2, 1})}) {
        ins.setParam(QStringLiteral("N"), v);
        EXPECT_THROW(ins.execute(), Error);
    }
    // Neither refused insert left a row behind.
    EXPECT_EQ(queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM T")), Value(qint64(0)));
}

// One prepared statement run with texts one after the other, as an import
// does: each comes back whole and alone, longer or shorter than the one
// before, in Latin-1 or with characters CP1252 has elsewhere, in a column
// of one byte per character or of UTF-8, as a key compared by the server too.
TEST_F(StatementTest, consecutiveTextsComeBackEachAsWritten)
{
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER NOT NULL, A VARCHAR(60), U VARCHAR(60) CHARACTER SET UTF8)"));
    // Long, short, empty and short texts alternate, so leftover bytes of an earlier text would
    // show in a later one. € and the curly quotes are the characters CP1252 places outside
    // Latin-1.
    const QStringList texts{QStringLiteral("una descrizione piuttosto lunga del primo articolo"),
                            QStringLiteral("corta"),
                            QStringLiteral("€ 12 ‘prezzo’"),
                            QStringLiteral("Città"),
                            QString(),
                            QStringLiteral("x"),
                            QStringLiteral("Perù € àèéìòù ©"),
                            QStringLiteral("ab")};
    // :A fills both the one-byte column A and the UTF-8 column U from the same value.
    Statement ins(tra(), QStringLiteral("INSERT INTO T (ID, A, U) VALUES (:ID, :A, :A)"));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        ins.setParam(QStringLiteral("ID"), Value(qint64(i)));
        ins.setParam(QStringLiteral("A"), Value(texts[i]));
        ins.execute();
    }
    Statement sel(tra(), QStringLiteral("SELECT A, U FROM T ORDER BY ID"));
    ResultSet rs = sel.open();
    for (const QString &text : texts) {
        ASSERT_TRUE(rs.next());
        EXPECT_EQ(rs.text(0), text);
        EXPECT_EQ(rs.text(1), text);
    }
    EXPECT_FALSE(rs.next());
    Statement find(tra(), QStringLiteral("SELECT COUNT(*) FROM T WHERE A = :A"));
    // Each text must find exactly its own row by server-side equality. For the empty text this
    // holds only if it is stored and sent as an empty string, since NULL never equals anything.
    for (const QString &text : texts) {
        find.setParam(QStringLiteral("A"), Value(text));
        ResultSet found = find.open();
        ASSERT_TRUE(found.next());
        EXPECT_EQ(found.value(0), Value(qint64(1))) << text.toStdString();
    }
}

TEST_F(StatementTest, tooLongTextKeepsTheServerMessage)
{
    exec(QStringLiteral("CREATE TABLE T (A VARCHAR(3))"));
    Statement ins(tra(), QStringLiteral("INSERT INTO T (A) VALUES (:A)"));
    ins.setParam(QStringLiteral("A"), Value(QStringLiteral("abcdef")));
    try {
        ins.execute();
        FAIL() << "no error";
    } catch (const Error &e) {
        // The check is on the server's wording, so Error::message must carry the server text
        // through.
        EXPECT_TRUE(e.message().contains(QStringLiteral("string truncation"))) << e.message().toStdString();
    }
}

// Every length past the column's fails the same way, however long: the
// 16-bit length of a VARYING must never wrap (a 65,536-character value once
// arrived as an empty string, and a key "NE" + 65,536 characters matched "NE").
class TooLongText : public FbFixture, public ::testing::WithParamInterface<int>
{ };

TEST_P(TooLongText, failsWithTheTruncationErrorAndStoresNothing)
{
    // 65536 would wrap to 0 and 65537 to 1 under a 16-bit length, both of which fit the column.
    // 131113 is 131072 + 41 and would wrap to 41.
    const int length = GetParam();
    exec(QStringLiteral("CREATE TABLE T (K VARCHAR(40) NOT NULL PRIMARY KEY, V VARCHAR(40))"));
    exec(QStringLiteral("INSERT INTO T (K, V) VALUES ('NE', 'prima')"));

    Statement ins(tra(), QStringLiteral("INSERT INTO T (K, V) VALUES (:K, 'x')"));
    ins.setParam(QStringLiteral("K"), Value(QString(length, QLatin1Char('a'))));
    try {
        ins.execute();
        ADD_FAILURE() << "insert of " << length << " characters accepted";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("string truncation"))) << e.message().toStdString();
        // Besides the message, the error must carry this exact GDS status code.
        EXPECT_TRUE(e.hasGdsCode(335544321L));
    }

    Statement upd(tra(), QStringLiteral("UPDATE T SET V = 'dopo' WHERE K = :K"));
    // A key of "NE" plus the long run must be refused too, never matched against the seeded "NE"
    // row.
    upd.setParam(QStringLiteral("K"), Value(QStringLiteral("NE") + QString(length, QLatin1Char('b'))));
    EXPECT_THROW(upd.execute(), Error);

    Statement sel(tra(), QStringLiteral("SELECT K, V FROM T"));
    auto rows = sel.open().fetchAll();
    // Only the seeded row remains and its V is still "prima", so neither statement wrote anything.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][1], Value(QStringLiteral("prima")));
}

INSTANTIATE_TEST_SUITE_P(Lengths, TooLongText,
                         ::testing::Values(41, 32765, 32766, 65534, 65535, 65536, 65537, 131072, 131113));

TEST_F(StatementTest, longTextIntoABlobIsWhole)
{
    exec(QStringLiteral("CREATE TABLE T (B BLOB SUB_TYPE TEXT)"));
    Statement ins(tra(), QStringLiteral("INSERT INTO T (B) VALUES (:B)"));
    // 70000 characters is past any 16-bit length, yet bound into a text blob it must arrive whole.
    ins.setParam(QStringLiteral("B"), Value(QString(70000, QLatin1Char('z'))));
    ins.execute();
    Statement sel(tra(), QStringLiteral("SELECT CHAR_LENGTH(B) FROM T"));
    auto rows = sel.open().fetchAll();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], Value(qint64(70000)));
}

TEST_F(StatementTest, badStatementKeepsTheServerMessage)
{
    try {
        Statement s(tra(), QStringLiteral("SELECT NOPE FROM RDB$DATABASE"));
        s.open();
        FAIL() << "no error";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Column unknown"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOPE"))) << e.message().toStdString();
        // The error keeps both the server text, naming the unknown column, and the SQL code the
        // server gave.
        EXPECT_EQ(e.sqlCode(), -206);
    }
}

TEST_F(StatementTest, unknownParameterNameIsRefused)
{
    Statement s(tra(), QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE 1 = :A"));
    // setParam refuses a name the statement does not contain rather than ignoring it.
    EXPECT_THROW(s.setParam(QStringLiteral("B"), Value(qint64(1))), Error);
}

TEST_F(StatementTest, returningAndGeneratorValues)
{
    exec(QStringLiteral("CREATE TABLE T (ID INTEGER, NOME VARCHAR(10))"));
    exec(QStringLiteral("CREATE GENERATOR G"));
    Statement ins(tra(), QStringLiteral("INSERT INTO T (ID, NOME) VALUES (GEN_ID(G, 1), :N) RETURNING ID, NOME"));
    ins.setParam(QStringLiteral("N"), Value(QStringLiteral("uno")));
    ins.execute();
    ins.setParam(QStringLiteral("N"), Value(QStringLiteral("due")));
    ins.execute();
    // returned() holds only the RETURNING row of the latest execute: two values, with ID 2 from
    // the generator's second step.
    ASSERT_EQ(ins.returned().size(), 2u);
    EXPECT_EQ(ins.returned()[0], Value(qint64(2)));
    EXPECT_EQ(ins.returned()[1], Value(QStringLiteral("due")));
}

TEST_F(StatementTest, rowsAffectedByUpdateAndDelete)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    exec(QStringLiteral("INSERT INTO T VALUES (1)"));
    exec(QStringLiteral("INSERT INTO T VALUES (2)"));
    exec(QStringLiteral("INSERT INTO T VALUES (3)"));
    // SET A = A changes no value, yet rowsAffected still counts the two rows matched by A >= 2.
    Statement up(tra(), QStringLiteral("UPDATE T SET A = A WHERE A >= :M"));
    up.setParam(QStringLiteral("M"), Value(qint64(2)));
    up.execute();
    EXPECT_EQ(up.rowsAffected(), 2);
    Statement del(tra(), QStringLiteral("DELETE FROM T"));
    del.execute();
    EXPECT_EQ(del.rowsAffected(), 3);
}

TEST_F(StatementTest, executeBlockIsSentAsWritten)
{
    exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // :S inside the block is a block variable, so the statement must run without treating it as a
    // parameter that needs a value.
    Statement s(tra(), QStringLiteral("EXECUTE BLOCK AS\nDECLARE VARIABLE S INTEGER;\nBEGIN\n"
                                      "  FOR SELECT 1 FROM RDB$DATABASE INTO :S DO\n"
                                      "    INSERT INTO T VALUES (:S);\n  SUSPEND;\nEND"));
    s.execute();
    tra().commit();
    // The block's loop over the one-row RDB$DATABASE inserts exactly one row.
    EXPECT_EQ(queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM T")), Value(qint64(1)));
}

TEST_F(StatementTest, columnMetadataNamesAliasesAndScale)
{
    exec(QStringLiteral("CREATE TABLE ART (CODICE VARCHAR(10) NOT NULL, PREZZO NUMERIC(15,3))"));
    Statement s(tra(), QStringLiteral("SELECT A.CODICE AS COD, A.PREZZO, 1+1 FROM ART A"));
    // Column metadata is read from the prepared statement without opening it.
    const auto &cols = s.columns();
    ASSERT_EQ(cols.size(), 3u);
    // name is the table column and alias the AS name. NUMERIC(15,3) is stored as BIGINT with scale
    // 3, and the computed 1+1 has no relation.
    EXPECT_EQ(cols[0].name.toStdString(), "CODICE");
    EXPECT_EQ(cols[0].alias.toStdString(), "COD");
    EXPECT_EQ(cols[0].length, 10);
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_EQ(cols[1].scale, 3);
    EXPECT_EQ(cols[1].typeCode, TypeBigint);
    EXPECT_TRUE(cols[2].relation.isEmpty());
}

} // namespace
