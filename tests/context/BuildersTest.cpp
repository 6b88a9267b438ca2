/*
 * Checks the SQL text helpers against fixed strings: DataSQL writes a date as a quoted
 * month/day/year literal, and quoted wraps text in single quotes with inner quotes doubled.
 * GeneraSQLAggiornamento turns the fields of a SELECT into the lines of an UPDATE or an INSERT,
 * chosen by its fourth argument. Those lines are then prepared, and the INSERT is run, on a real
 * table in the fixture's transaction, so the test shows that the built text is accepted by the
 * server.
 */
#include "context/SqlBuilders.h"

#include "db/Statement.h"
#include "support/FbFixture.h"

using namespace vardof;

namespace {

TEST(DataSQL, writesMonthFirst)
{
    // The 25th of March comes out as '03/25/2024', so day and month cannot be confused.
    EXPECT_EQ(context::DataSQL(QDate(2024, 1, 5)), QStringLiteral("'01/05/2024'"));
    EXPECT_EQ(context::DataSQL(QDate(2024, 3, 25)), QStringLiteral("'03/25/2024'"));
}

TEST(Quoted, doublesQuotesOnce)
{
    EXPECT_EQ(context::quoted(QStringLiteral("D'ANGELO")), QStringLiteral("'D''ANGELO'"));
    // An empty string still gives a pair of quotes, not nothing.
    EXPECT_EQ(context::quoted(QString()), QStringLiteral("''"));
}

class GeneraSQL : public test::FbFixture
{ };

TEST_F(GeneraSQL, updateAndInsertFromTheQueryFields)
{
    exec(QStringLiteral("CREATE TABLE STOQUER (CODICE INTEGER, TITOLO VARCHAR(20), NOTE VARCHAR(10))"));
    context::UpdateStatements set;
    context::GeneraSQLAggiornamento(tra(), QStringLiteral("SELECT CODICE, TITOLO FROM STOQUER"),
                                    QStringLiteral("STOQUER"), QStringLiteral("update"), set);
    // The table name is quoted and the field names are bare, with a comma after each field but the
    // last; the table's NOTE column is left out because the query does not select it.
    EXPECT_EQ(set.modifica, (QStringList{QStringLiteral("UPDATE \"STOQUER\""), QStringLiteral("SET"),
                                         QStringLiteral("CODICE=:CODICE,"), QStringLiteral("TITOLO=:TITOLO")}));
    EXPECT_TRUE(set.inserisci.isEmpty());
    // The same set is filled again with "INSERT", which fills inserisci.
    context::GeneraSQLAggiornamento(tra(), QStringLiteral("SELECT CODICE, TITOLO FROM STOQUER"),
                                    QStringLiteral("STOQUER"), QStringLiteral("INSERT"), set);
    EXPECT_EQ(set.inserisci.join(QLatin1Char('|')),
              QStringLiteral("INSERT INTO \"STOQUER\"|(|CODICE,|TITOLO|)|VALUES|(|:CODICE,|:TITOLO|)"));
    // The statements it builds run as they are, once a WHERE is appended.
    set.modifica << QStringLiteral("WHERE (CODICE=:OLD_CODICE)");
    db::Statement up(tra(), set.modifica.join(QLatin1Char('\n')));
    // The names are listed in order of appearance, so OLD_CODICE from the added WHERE comes last.
    EXPECT_EQ(up.paramNames(),
              (QStringList{QStringLiteral("CODICE"), QStringLiteral("TITOLO"), QStringLiteral("OLD_CODICE")}));
    db::Statement ins(tra(), set.inserisci.join(QLatin1Char('\n')));
    ins.setParam(QStringLiteral("CODICE"), db::Value(qint64(1)));
    ins.setParam(QStringLiteral("TITOLO"), db::Value(QStringLiteral("Vendite")));
    ins.execute();
    // The insert runs inside the fixture's transaction and adds exactly one row.
    EXPECT_EQ(ins.rowsAffected(), 1);
}

} // namespace
