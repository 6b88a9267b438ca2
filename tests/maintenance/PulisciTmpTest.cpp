// Dropping the TMP_ work tables.

#include "maintenance/PulisciTmp.h"
#include "Support.h"

using namespace vardof;
using namespace vardof::maintenance;
using namespace vardof::test;

namespace {

// Records every callback it receives and can ask for a stop. It is passed to eliminaTabelleTmp
// both as run feedback and as the sink for the per-table phases. The stop depends only on the
// number of the last table announced.
class StopAt : public platform::RunFeedback, public FasiPulisciTmp
{
public:
    // With the default of -1, interruptRequested never turns true. With k = 2, it turns true once
    // the second table has been announced.
    explicit StopAt(qint64 k = -1) : m_stopAfter(k) { }
    void tabella(qint64 k, const QString &name, int percent) override
    {
        // Each entry is "number name percent". For the first of two tables this is "1 TMP_A 50".
        dropped << QStringLiteral("%1 %2 %3").arg(k).arg(name).arg(percent);
        m_current = k;
    }
    // m_current is set only by tabella, so the check is false before the first table. The test
    // with StopAt(2) shows that the second drop still completes: the stop is asked for after it,
    // not before it.
    bool interruptRequested() override { return m_stopAfter >= 0 && m_current >= m_stopAfter; }
    void line(const QString &text) override { lines << text; }
    void progress(int percent) override { percents << percent; }
    void keepAlive() override { ++keepAlives; }
    platform::Answer ask(platform::MessageKind kind, const QString &text, platform::Buttons buttons) override
    {
        // Errors are kept apart from other messages so a test can assert that no error dialog was
        // raised while tables were merely skipped.
        if (kind == platform::Error)
            errors << text;
        else
            others << text;
        // Every question is answered Yes, fitted to the buttons offered, so a run never waits on a
        // dialog.
        return platform::fitAnswer(buttons, platform::Answer::Yes);
    }
    QStringList dropped, errors, others, lines;
    QList<int> percents;
    int keepAlives = 0;

private:
    qint64 m_stopAfter;
    qint64 m_current = 0;
};

class PulisciTmpTest : public FbFixture
{ };

// Digits are grouped in threes from the right with a point. Numbers below 1000 stay bare.
TEST(FormatoConteggioTest, groupsThousandsWithAPoint)
{
    EXPECT_EQ(formatoConteggio(0), "0");
    EXPECT_EQ(formatoConteggio(999), "999");
    EXPECT_EQ(formatoConteggio(1500), "1.500");
    EXPECT_EQ(formatoConteggio(1234567), "1.234.567");
}

TEST_F(PulisciTmpTest, countsOnlyNamesStartingWithTmpUnderscoreInCapitals)
{
    // The count starts from zero so the later check proves that only the tables created here are
    // counted.
    EXPECT_EQ(contaTabelleTmp(att()), 0);
    exec("CREATE TABLE TMP_A (X INTEGER)");
    exec("CREATE TABLE TMP_B (X INTEGER)");
    // TMP222 lacks the underscore. The quoted lower-case "tmp_x" is stored in lower case in the
    // catalogue, so neither matches the upper-case TMP_ prefix.
    exec("CREATE TABLE TMP222 (X INTEGER)");
    exec("CREATE TABLE \"tmp_x\" (X INTEGER)");
    EXPECT_EQ(contaTabelleTmp(att()), 2);
}

TEST_F(PulisciTmpTest, dropsWorkTablesWhoseNamesNeedQuoting)
{
    // An apostrophe, a space, a semicolon and comment marks all need a quoted identifier. The drop
    // must still reach each one and nothing else.
    exec("CREATE TABLE \"TMP_d'x\" (X INTEGER)");
    exec("CREATE TABLE \"TMP_con spazio\" (X INTEGER)");
    exec("CREATE TABLE \"TMP_a;b -- c\" (X INTEGER)");
    exec("CREATE TABLE TMP_NORMALE (X INTEGER)");
    exec("CREATE TABLE ALTRA (X INTEGER)");
    StopAt r;
    // The count passed in is the total used for numbering and percentages. The same object serves
    // as feedback and as phase sink.
    const EsitoPulisciTmp e = eliminaTabelleTmp(att(), contaTabelleTmp(att()), r, &r);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('|').toStdString();
    EXPECT_FALSE(e.fallita);
    EXPECT_EQ(e.eliminate, 4);
    EXPECT_EQ(e.totaleDopo, 0);
    // ALTRA has no TMP_ prefix and must survive the run.
    EXPECT_EQ(count(att(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ALTRA'"), 1);
}

TEST_F(PulisciTmpTest, dropsInNameOrderAndLeavesTheOthers)
{
    // TMP_B is created before TMP_A, so the expected order proves that tables are dropped by name,
    // not by creation.
    exec("CREATE TABLE TMP_B (X INTEGER)");
    exec("CREATE TABLE TMP_A (X INTEGER)");
    exec("CREATE TABLE TMP222 (X INTEGER)");
    StopAt r;
    const EsitoPulisciTmp e = eliminaTabelleTmp(att(), contaTabelleTmp(att()), r, &r);
    // The percentage is the table's number over the total: 1 of 2 gives 50, 2 of 2 gives 100.
    EXPECT_EQ(r.dropped, (QStringList{"1 TMP_A 50", "2 TMP_B 100"}));
    // Every drop is slow: the window stays alive before each one, and the
    // bar follows the tables, back to zero at the end.
    EXPECT_EQ(r.keepAlives, 2);
    // The bar starts at 0, follows each table and is reset to 0 when the run ends.
    EXPECT_EQ(r.percents, (QList<int>{0, 50, 100, 0}));
    EXPECT_TRUE(r.lines.isEmpty());
    EXPECT_TRUE(r.others.isEmpty());
    EXPECT_FALSE(e.fermata);
    EXPECT_FALSE(e.fallita);
    EXPECT_EQ(e.totaleDopo, 0);
    EXPECT_EQ(count(att(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='TMP222'"), 1);
}

TEST_F(PulisciTmpTest, aStopDuringTheSecondDropEndsBeforeTheThird)
{
    for (const char *t : {"TMP_1", "TMP_2", "TMP_3", "TMP_4"})
        exec(QStringLiteral("CREATE TABLE %1 (X INTEGER)").arg(QString::fromLatin1(t)));
    StopAt r(2);
    // Four tables are announced as the total, so the remaining count can be checked against it.
    const EsitoPulisciTmp e = eliminaTabelleTmp(att(), 4, r, &r);
    EXPECT_TRUE(e.fermata);
    EXPECT_EQ(e.eliminate, 2);
    // After a stop during the second of four drops, 4 − 2 = 2 tables remain.
    EXPECT_EQ(e.totaleDopo, 2);
}

// What cannot be dropped is skipped: a run no longer stops at it, so the
// tables after it go too, and the skipped ones are named with their reason.
TEST_F(PulisciTmpTest, aViewThatCannotBeDroppedIsSkippedWithTheTableItUses)
{
    exec("CREATE TABLE TMP_A (X INTEGER)");
    exec("CREATE VIEW TMP_V AS SELECT X FROM TMP_A");
    exec("CREATE TABLE TMP_Z (X INTEGER)");
    StopAt r;
    // TMP_A cannot go while TMP_V reads it, and TMP_V is a view.
    const EsitoPulisciTmp e = eliminaTabelleTmp(att(), 3, r, &r);
    EXPECT_TRUE(e.fallita);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('|').toStdString();
    // TMP_A is used by the view, and the view is no table.
    ASSERT_EQ(e.saltate.size(), 2u);
    EXPECT_EQ(e.saltate[0].nome, "TMP_A");
    // numero is the running number within the run, counting skipped objects as well.
    EXPECT_EQ(e.saltate[0].numero, 1);
    EXPECT_EQ(e.saltate[1].nome, "TMP_V");
    EXPECT_EQ(e.saltate[1].numero, 2);
    // Said in words first, the server's text after.
    EXPECT_TRUE(e.saltate[0].motivo.startsWith("usata da una vista (TMP_V): ")) << e.saltate[0].motivo.toStdString();
    // The reason has more text after the fixed Italian prefix, namely the server's message.
    EXPECT_GT(e.saltate[0].motivo.size(), QString("usata da una vista (TMP_V): ").size());
    EXPECT_TRUE(e.saltate[1].motivo.startsWith("è una vista, non una tabella di lavoro: "))
        << e.saltate[1].motivo.toStdString();
    EXPECT_EQ(e.eliminate, 1);
    EXPECT_EQ(e.totaleDopo, 2);
    // The percentages are rounded to the nearest whole number: 2 of 3 is 66.7 and gives 67, not
    // 66. TMP_Z is still announced and dropped after the two skips.
    EXPECT_EQ(r.dropped, (QStringList{"1 TMP_A 33", "2 TMP_V 67", "3 TMP_Z 100"}));
}

TEST_F(PulisciTmpTest, aViewIsNamedWithItsRunningNumberAndTablesAfterItAreDropped)
{
    exec("CREATE TABLE BASE (X INTEGER)");
    exec("CREATE TABLE TMP_A (X INTEGER)");
    // Here the view reads BASE, not TMP_A, so TMP_A drops and only the view is left behind.
    exec("CREATE VIEW TMP_V AS SELECT X FROM BASE");
    exec("CREATE TABLE TMP_Z (X INTEGER)");
    StopAt r;
    const EsitoPulisciTmp e = eliminaTabelleTmp(att(), 3, r, &r);
    EXPECT_EQ(e.eliminate, 2);
    EXPECT_EQ(column(att(), "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING "
                            "WITH 'TMP_' ORDER BY 1"),
              (QStringList{"TMP_V"}));
    // riepilogoSaltate takes the outcome and the total. It gives a count line and then one line
    // per skipped object, in the form "name (n° k di total): reason".
    const QStringList righe = riepilogoSaltate(e, 3).split('\n');
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[0], "Tabelle non eliminate: 1");
    EXPECT_TRUE(righe[1].startsWith("TMP_V (n° 2 di 3): è una vista, non una tabella di lavoro: "))
        << righe[1].toStdString();
    EXPECT_GT(righe[1].size(), QString("TMP_V (n° 2 di 3): ").size());
}

TEST(RiepilogoSaltateTest, namesTwentyAndCountsTheRest)
{
    EsitoPulisciTmp e;
    // Each reason contains a newline followed by indentation. The summary must flatten this to " -
    // ".
    for (int i = 1; i <= 1502; ++i)
        e.saltate.push_back({QStringLiteral("TMP_%1").arg(i), i, QStringLiteral("in uso\n  da un altro utente")});
    const QStringList righe = riepilogoSaltate(e, 1502).split('\n');
    // The 22 lines are one header, twenty named entries and one tail line. The tail counts the
    // remaining 1502 − 20 = 1482, grouped as 1.482.
    ASSERT_EQ(righe.size(), 22);
    EXPECT_EQ(righe[0], "Tabelle non eliminate: 1.502");
    EXPECT_EQ(righe[1], "TMP_1 (n° 1 di 1.502): in uso - da un altro utente");
    EXPECT_EQ(righe[21], "... e altre 1.482");
}

} // namespace
