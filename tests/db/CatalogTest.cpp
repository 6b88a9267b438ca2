/*
 * Checks the catalogue helpers against Firebird tables built in each fixture's SetUp. It covers
 * listing user tables and generators, reading column types and keys, and turning a name as a user
 * wrote it into the relation or column it stands for. CatalogTest creates two tables, a unique
 * index, a view and a generator before each test. RelationNames builds tables whose names differ
 * only in case or hold quote, semicolon and comment characters. Each of its parameter cases checks
 * that the name lookup, the existence check and an insert through quotedName all agree.
 */
#include "db/Catalog.h"
#include "db/Statement.h"
#include "support/FbFixture.h"

using namespace vardof::db;
using vardof::test::FbFixture;

namespace {

class CatalogTest : public FbFixture
{
protected:
    // The base SetUp runs before any exec. The objects give each catalogue call something to
    // include and something to leave out: a view beside the tables, and a unique index beside the
    // primary keys.
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral(
            "CREATE TABLE ZONE (CODICE CHAR(3) NOT NULL, NOME VARCHAR(30), CONSTRAINT ZONE_PK PRIMARY KEY (CODICE))"));
        exec(QStringLiteral("CREATE TABLE ARTICOLI (DITTA INTEGER NOT NULL, CODICE VARCHAR(15) NOT NULL, "
                            "PREZZO NUMERIC(15,2), NOTE BLOB SUB_TYPE 1, DATA DATE, EAN CHAR(13), "
                            "PRIMARY KEY (DITTA, CODICE))"));
        exec(QStringLiteral("CREATE UNIQUE INDEX ARTICOLI_EAN ON ARTICOLI (EAN)"));
        exec(QStringLiteral("CREATE VIEW V_ZONE AS SELECT CODICE FROM ZONE"));
        exec(QStringLiteral("CREATE GENERATOR GEN_ARTICOLI"));
    }
};

TEST_F(CatalogTest, userTablesLeaveOutViewsAndSystemTables)
{
    // The list comes sorted by name and holds only the two tables: V_ZONE is a view, and no system
    // table appears.
    EXPECT_EQ(catalog::userTables(att(), tra()), (QStringList{QStringLiteral("ARTICOLI"), QStringLiteral("ZONE")}));
    // The unquoted lower-case "zone" is read as ZONE. The next check shows a view counts as an
    // existing relation even though userTables skips it.
    EXPECT_TRUE(catalog::relationExists(att(), tra(), QStringLiteral("zone")));
    EXPECT_TRUE(catalog::relationExists(att(), tra(), QStringLiteral("V_ZONE")));
    EXPECT_FALSE(catalog::relationExists(att(), tra(), QStringLiteral("NESSUNA")));
}

TEST_F(CatalogTest, columnsInPositionOrderWithTypes)
{
    // Columns come in declared position order, so index 0 is DITTA and index 2 is PREZZO.
    const auto cols = catalog::columns(att(), tra(), QStringLiteral("ARTICOLI"));
    ASSERT_EQ(cols.size(), 6u);
    QStringList texts;
    for (const auto &c : cols)
        texts << c.name + QLatin1Char(' ') + c.sqlTypeText();
    // sqlTypeText gives the declared type text, so PREZZO reads NUMERIC(15,2) and NOTE reads BLOB
    // SUB_TYPE 1.
    EXPECT_EQ(texts.join(QLatin1String(", ")).toStdString(),
              "DITTA INTEGER, CODICE VARCHAR(15), PREZZO NUMERIC(15,2), NOTE BLOB SUB_TYPE 1, DATA DATE, EAN CHAR(13)");
    // DITTA is declared NOT NULL; PREZZO has no constraint and is nullable.
    EXPECT_FALSE(cols[0].nullable);
    EXPECT_TRUE(cols[2].nullable);
}

TEST_F(CatalogTest, keysAndUniqueIndexes)
{
    // Key fields come in key order, DITTA before CODICE, not alphabetically.
    EXPECT_EQ(catalog::primaryKeyFields(att(), tra(), QStringLiteral("ARTICOLI")),
              (QStringList{QStringLiteral("DITTA"), QStringLiteral("CODICE")}));
    const auto unique = catalog::uniqueIndexFields(att(), tra(), QStringLiteral("ARTICOLI"));
    // Two unique field lists are expected; only the one for the EAN index is checked by content.
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_TRUE(std::find(unique.begin(), unique.end(), QStringList{QStringLiteral("EAN")}) != unique.end());
    // An unknown relation yields an empty list rather than an error.
    EXPECT_TRUE(catalog::primaryKeyFields(att(), tra(), QStringLiteral("NESSUNA")).isEmpty());
}

TEST_F(CatalogTest, generators)
{
    EXPECT_EQ(catalog::generators(att(), tra()), QStringList{QStringLiteral("GEN_ARTICOLI")});
    // Unquoted lower case finds the upper-case generator, just as with relations.
    EXPECT_TRUE(catalog::generatorExists(att(), tra(), QStringLiteral("gen_articoli")));
}

// What a user wrote in a script or a settings row, and the relation it
// names. "zone" (quoted at creation) lives beside ZONE; the odd names hold
// characters that would end or comment out an unquoted statement.
struct NameCase
{
    const char *written;
    const char *relation; // "" = none
};

// ZONE and "zone" differ only in case, and ZONE has a mixed-case column "Nome". The last two names
// must be quoted: one holds a semicolon and comment dashes, the other an embedded double quote,
// written doubled in the DDL.
class RelationNames : public FbFixture, public ::testing::WithParamInterface<NameCase>
{
protected:
    void SetUp() override
    {
        FbFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE ZONE (CODICE CHAR(3), \"Nome\" VARCHAR(30))"));
        exec(QStringLiteral("CREATE TABLE \"zone\" (CODICE CHAR(3))"));
        exec(QStringLiteral("CREATE TABLE \"a;b--c\" (X INTEGER)"));
        exec(QStringLiteral("CREATE TABLE \"d\"\"e\" (X INTEGER)"));
    }
};

TEST_P(RelationNames, checkAndStatementAgree)
{
    const NameCase c = GetParam();
    // The cases pin down the reading. Text as written is matched exactly first, so "zone" finds
    // "zone". Otherwise it is trimmed and upper-cased, so "Zone" and " ZONE " find ZONE. A
    // double-quoted name is taken literally, with "" read as one quote, so "\"Zone\"" finds
    // nothing. Injection text, empty text and a 70-character name all give an empty string.
    const QString found = catalog::relationName(tra(), QString::fromUtf8(c.written));
    EXPECT_EQ(found, QString::fromUtf8(c.relation)) << c.written;
    // The existence check reads the name the same way.
    EXPECT_EQ(catalog::relationExists(tra(), QString::fromUtf8(c.written)), !found.isEmpty()) << c.written;
    if (found.isEmpty())
        return;
    // The quoted name reaches exactly that table and no other.
    exec(QStringLiteral("INSERT INTO ") + quotedName(found)
         + QStringLiteral(" (%1) VALUES (NULL)")
               .arg(found.startsWith(QLatin1String("zone")) || found == QLatin1String("ZONE") ? QStringLiteral("CODICE")
                                                                                              : QStringLiteral("X")));
    // Every table starts empty in SetUp, so the found table must count one row and the other three
    // zero. A quoted "zone" that reached ZONE instead would show here.
    for (const QString &t :
         {QStringLiteral("ZONE"), QStringLiteral("zone"), QStringLiteral("a;b--c"), QStringLiteral("d\"e")})
        EXPECT_EQ(*toInt64(*queryValue(tra(), QStringLiteral("SELECT COUNT(*) FROM ") + quotedName(t))),
                  t == found ? 1 : 0)
            << c.written << " -> " << t.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelationNames,
    ::testing::Values(NameCase{"zone", "zone"}, NameCase{"ZONE", "ZONE"}, NameCase{"Zone", "ZONE"},
                      NameCase{" ZONE ", "ZONE"}, NameCase{"\"zone\"", "zone"}, NameCase{"\"Zone\"", ""},
                      NameCase{"a;b--c", "a;b--c"}, NameCase{"A;B--C", ""}, NameCase{"d\"e", "d\"e"},
                      NameCase{"\"d\"\"e\"", "d\"e"}, NameCase{"ZONE; DROP TABLE ZONE", ""}, NameCase{"ZONE'--", ""},
                      NameCase{"", ""},
                      NameCase{"X234567890123456789012345678901234567890123456789012345678901234567890", ""}));

TEST_F(CatalogTest, columnNamesReadLikeRelationNames)
{
    // CODICE and "codice" differ only in case, as ZONE and "zone" do, while "Nome" has no
    // upper-case twin.
    exec(QStringLiteral("CREATE TABLE T (CODICE INTEGER, \"Nome\" VARCHAR(10), \"codice\" INTEGER)"));
    const struct
    {
        const char *written, *column;
    } cases[] = {
        {"codice", "codice"}, {"Codice", "CODICE"}, {"CODICE", "CODICE"}, {"Nome", "Nome"},
        {"nome", ""},         {"NOME", ""},         {"\"Nome\"", "Nome"}, {"CODICE'", ""},
    };
    // The same rule as for relations applies. "codice" matches exactly and "Codice" folds to
    // CODICE. "nome" and "NOME" both fold to NOME, which does not exist, so "Nome" is found only
    // as written or quoted.
    for (const auto &c : cases)
        EXPECT_EQ(catalog::columnName(tra(), QStringLiteral("T"), QString::fromUtf8(c.written)),
                  QString::fromUtf8(c.column))
            << c.written;
    // The relation argument is not folded: "t" is not T, so even a valid column name yields an
    // empty string.
    EXPECT_EQ(catalog::columnName(tra(), QStringLiteral("t"), QStringLiteral("CODICE")), QString())
        << "relation by catalogue name";
}

} // namespace
