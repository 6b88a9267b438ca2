// A plain search text typed as the screen shows a date or an amount finds
// the rows of that value; a part of one keeps looking inside the server's
// text. Each line is sent to a real archive and the rows it finds checked.

#include "QbeDb.h"

#include "platform/RunFeedback.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"
#include "qbe/Aiuti.h"
#include "qbe/TIBFQuerForm.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vardof;
using namespace vardof::qbe;

namespace {

// One typed search: a test name, the IMPORTI column it goes in, the text typed, the WHERE line the
// engine must write, and the ascending IDs of the rows it must find.
struct Caso
{
    const char *nome;
    const char *colonna;
    const char *condizione;
    const char *where; // the WHERE line
    std::vector<qint64> id;
};

// Names a failing case by its name alone.
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

// The fixture builds a new engine over IMPORTI for each run and reads back the rows it found.
// m_services holds the scripted messages, which show whether a run raised any warning.
class Motore : public test::QbeDb
{
protected:
    // Runs ID shown and `colonna` with `condizione` over IMPORTI.
    bool esegui(const QString &colonna, const QString &condizione)
    {
        // Clearing first means a second run in the same test does not keep the rows of the first.
        // When the column is ID itself, the condition goes on the ID row already there instead of
        // a second row.
        m_tab.clear();
        m_tab.append(QStringLiteral("ID"), MostraVisibile);
        if (colonna != QLatin1String("ID"))
            m_tab.append(colonna, MostraNascosto, condizione);
        else
            m_tab.setCondizione(0, condizione);
        // Each run builds a new engine in place of the last one, so ultimoErrore and
        // messaggioErrore read after a run belong to that run.
        m_engine = std::make_unique<TIBFQuerForm>(7, att(), tra(), att(), tra(), m_tab, QStringLiteral("IMPORTI"),
                                                  m_sessione, QString(), QStringLiteral("DEMO"), m_avvisi);
        // Returns false when the query is refused. m_risposta still holds the SQL that was sent,
        // which the refusal tests read.
        return m_engine->EseguiInterrogazione(m_tab, QStringLiteral("IMPORTI"), m_risposta);
    }

    std::vector<qint64> id()
    {
        // Fetching everything first makes fetchedCount cover the whole answer before the loop
        // reads it.
        m_risposta.fetchAll();
        std::vector<qint64> out;
        for (int r = 0; r < m_risposta.fetchedCount(); ++r)
            out.push_back(std::get<qint64>(*m_risposta.value(r, 0)));
        // Sorting makes the comparison independent of the order in which the server returns the
        // rows.
        std::sort(out.begin(), out.end());
        return out;
    }

    platform::ScopedServices m_services;
    platform::MessageBoxFeedback m_avvisi;
    TabIntTmp m_tab;
    SessioneQuery m_sessione;
    TabRispTmp m_risposta;
    std::unique_ptr<TIBFQuerForm> m_engine;
};

class RicercaDigitata : public Motore, public ::testing::WithParamInterface<Caso>
{ };

// Dates in the table below: a d/m/y date becomes an equality in m/d/y, and on a TIMESTAMP the
// column is cast to DATE. A month with its year, or a year alone, becomes a half-open range ending
// at the first day of the next month or year; December rolls into January 2022. A two-digit year
// such as 21 is read as 2021.
TEST_P(RicercaDigitata, findsTheRowsOfTheValueTyped)
{
    // Numbers in the table: a decimal comma with dot thousands becomes an equality with a decimal
    // point, on integer and floating columns too. Digits alone, an impossible month, day and month
    // without a year, or an invalid date are searched as text. That search uses UPPER and LIKE
    // over the column cast to 256 characters. A text column is searched without the cast.
    const Caso &c = GetParam();
    // On a refusal the engine's last error is printed with the failure.
    ASSERT_TRUE(esegui(QString::fromUtf8(c.colonna), QString::fromUtf8(c.condizione)))
        << m_engine->ultimoErrore().toStdString();
    const QStringList sql = m_risposta.SQL();
    ASSERT_GE(sql.size(), 1);
    // Only the last SQL line is compared; each condition stands in its own parentheses inside it.
    EXPECT_EQ(sql.last(), QString::fromUtf8(c.where));
    EXPECT_EQ(id(), c.id);
    // A typed search that is understood raises no message.
    EXPECT_TRUE(m_services.messages().texts().isEmpty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Casi, RicercaDigitata, ::testing::Values(
    Caso{"dataConGiornoFinoADodici", "DATAMOV", "12/06/2021", "((XX.DATAMOV = '06/12/2021'))", {1}},
    Caso{"dataConGiornoOltreDodici", "DATAMOV", "25/06/2021", "((XX.DATAMOV = '06/25/2021'))", {4}},
    Caso{"dataBreve", "DATAMOV", " 6/12/21 ", "((XX.DATAMOV = '12/06/2021'))", {2}},
    Caso{"dataDiUnTimestamp", "DATAORA", "12/06/2021", "((CAST(XX.DATAORA AS DATE) = '06/12/2021'))", {1}},
    Caso{"fineGiornoDiUnTimestamp", "DATAORA", "13/06/2021", "((CAST(XX.DATAORA AS DATE) = '06/13/2021'))", {3}},
    Caso{"parteDiUnaData", "DATAMOV", "2021-06",
         "((UPPER (CAST(XX.DATAMOV AS CHARACTER(256)) ) LIKE UPPER('%2021-06%')))", {1, 3, 4}},
    // A month or a year alone is the whole of it.
    Caso{"meseEAnno", "DATAMOV", "06/2021",
         "(((XX.DATAMOV >= '06/01/2021') AND (XX.DATAMOV < '07/01/2021')))", {1, 3, 4}},
    Caso{"meseEAnnoBreviSuUnTimestamp", "DATAORA", "6/21",
         "(((XX.DATAORA >= '06/01/2021') AND (XX.DATAORA < '07/01/2021')))", {1, 3, 4}},
    Caso{"dicembre", "DATAORA", "12/2021",
         "(((XX.DATAORA >= '12/01/2021') AND (XX.DATAORA < '01/01/2022')))", {2}},
    Caso{"anno", "DATAMOV", "2021", "(((XX.DATAMOV >= '01/01/2021') AND (XX.DATAMOV < '01/01/2022')))",
         {1, 2, 3, 4}},
    Caso{"annoSuUnTimestamp", "DATAORA", "2021",
         "(((XX.DATAORA >= '01/01/2021') AND (XX.DATAORA < '01/01/2022')))", {1, 2, 3, 4}},
    Caso{"annoSenzaRighe", "DATAMOV", "2020", "(((XX.DATAMOV >= '01/01/2020') AND (XX.DATAMOV < '01/01/2021')))",
         {}},
    Caso{"meseImpossibileCercatoNelTesto", "DATAMOV", "13/2021",
         "((UPPER (CAST(XX.DATAMOV AS CHARACTER(256)) ) LIKE UPPER('%13/2021%')))", {}},
    Caso{"giornoEMeseCercatiNelTesto", "DATAMOV", "12/06",
         "((UPPER (CAST(XX.DATAMOV AS CHARACTER(256)) ) LIKE UPPER('%12/06%')))", {}},
    Caso{"dataNonValidaCercataNelTesto", "DATAMOV", "31/06/2021",
         "((UPPER (CAST(XX.DATAMOV AS CHARACTER(256)) ) LIKE UPPER('%31/06/2021%')))", {}},
    Caso{"importoConVirgola", "IMPORTO", "29300,00", "((XX.IMPORTO = 29300.00))", {1}},
    Caso{"importoConPuntoDelleMigliaia", "IMPORTO", "29.300,50", "((XX.IMPORTO = 29300.50))", {4}},
    Caso{"importoConMenoDecimali", "IMPORTO", "1.234,5", "((XX.IMPORTO = 1234.5))", {2}},
    Caso{"cifreSoleCercateNelTesto", "IMPORTO", "29300",
         "((UPPER (CAST(XX.IMPORTO AS CHARACTER(256)) ) LIKE UPPER('%29300%')))", {1, 3, 4}},
    Caso{"nonUnNumeroCercatoNelTesto", "IMPORTO", "29300,5,0",
         "((UPPER (CAST(XX.IMPORTO AS CHARACTER(256)) ) LIKE UPPER('%29300,5,0%')))", {}},
    Caso{"virgolaMobile", "PESO", "0,1", "((XX.PESO = 0.1))", {2}},
    Caso{"virgolaMobileConMigliaia", "PESO", "1.234,5", "((XX.PESO = 1234.5))", {4}},
    Caso{"interoConPuntoDelleMigliaia", "QTA", "29.300", "((XX.QTA = 29300))", {2}},
    Caso{"interoConDecimaliNulli", "QTA", "1234,00", "((XX.QTA = 1234))", {1}},
    // A text column longer than the 256 characters read of a column is
    // searched whole: a longer value made the server refuse the query.
    Caso{"testoLungo", "CAUSALE", "saldo", "((UPPER(XX.CAUSALE) LIKE UPPER('%saldo%')))", {1, 2}},
    // A raw condition stays as typed; its quoted dates are turned around.
    Caso{"condizioneSqlConData", "DATAMOV", "(DATAMOV = '12/06/2021')", "((XX.DATAMOV = '06/12/2021'))", {1}},
    Caso{"condizioneSqlConPunto", "IMPORTO", "(IMPORTO = 29300.00)", "((IMPORTO = 29300.00))", {1}}));
// clang-format on

// F6 over a TIMESTAMP: the last day is whole, 23:59:59 of it included.
TEST_F(Motore, aRangeOfDatesOnATimestampTakesTheWholeLastDay)
{
    // testoRange gets the two bounds as typed, d/m/y, and the column type, and returns either a
    // condition or a message. From the 1st to the 13th it finds rows 1 and 3. Row 4, on the 25th,
    // and row 2, in December, fall outside.
    const EsitoAiuto range = testoRange(QStringLiteral("DATAORA"), QStringLiteral("01/06/2021"),
                                        QStringLiteral("13/06/2021"), core::ValueType::timestamp());
    ASSERT_TRUE(range) << range.messaggio.toStdString();
    ASSERT_TRUE(esegui(QStringLiteral("DATAORA"), *range.condizione)) << m_engine->ultimoErrore().toStdString();
    EXPECT_EQ(id(), (std::vector<qint64>{1, 3}));
    // Equal bounds still find row 1, at 10:30, so a one-day range covers every hour of that day.
    const EsitoAiuto giorno = testoRange(QStringLiteral("DATAORA"), QStringLiteral("12/06/2021"),
                                         QStringLiteral("12/06/2021"), core::ValueType::timestamp());
    ASSERT_TRUE(esegui(QStringLiteral("DATAORA"), *giorno.condizione));
    EXPECT_EQ(id(), (std::vector<qint64>{1}));
}

TEST_F(Motore, aRawConditionRefusedForItsDecimalCommaSaysNumbersTakeThePoint)
{
    // The raw condition is sent qualified with XX. and with its comma untouched, and the run is
    // refused.
    EXPECT_FALSE(esegui(QStringLiteral("IMPORTO"), QStringLiteral("(IMPORTO = 29300,00)")));
    EXPECT_EQ(m_risposta.SQL().last(), QStringLiteral("((XX.IMPORTO = 29300,00))"));
    ASSERT_EQ(m_services.messages().texts().size(), 1);
    // One message: the syntax text, the engine's error and then the hint. The hint comes for this
    // comma between digits; the refusals of the next test get none.
    EXPECT_EQ(m_services.messages().texts().first(),
              kMsgSintassi + QLatin1Char('\n') + m_engine->ultimoErrore() + QLatin1Char('\n') + kMsgVirgolaDecimale);
    // The hint's wording is pinned too, with its own example of point against comma.
    EXPECT_EQ(kMsgVirgolaDecimale,
              QStringLiteral("Nelle condizioni i numeri si scrivono con il punto decimale (29300.00, non 29300,00)"));
    // The command line prints messaggioErrore(): the same text, hint included.
    EXPECT_EQ(m_engine->messaggioErrore(), m_services.messages().texts().first());
}

TEST_F(Motore, otherRefusalsGetNoHint)
{
    // Three refusals with no decimal comma in them: a missing value, an empty item in a list, and
    // a comma inside a quoted text.
    for (const char *c : {"(IMPORTO = )", "(IMPORTO IN (1,,2))", "(IMPORTO = 'a,1')"}) {
        // The messages are cleared for each case, so the count checks only that case's run.
        m_services.messages().clear();
        EXPECT_FALSE(esegui(QStringLiteral("IMPORTO"), QString::fromUtf8(c))) << c;
        ASSERT_EQ(m_services.messages().texts().size(), 1) << c;
        EXPECT_EQ(m_services.messages().texts().first(), kMsgSintassi + QLatin1Char('\n') + m_engine->ultimoErrore())
            << c;
        EXPECT_EQ(m_engine->messaggioErrore(), m_services.messages().texts().first()) << c;
    }
}

} // namespace
