// The date box's rules: the completion as the user types and the reading
// of a finished date.

#include "platform/DataDigitata.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vardof::platform;

namespace {

// Holds the text as typed, the text completaData must return, and where its selection starts and
// how long it is.
struct CasoCompleta
{
    const char *testo;
    const char *dopo;
    int inizio;
    int lunghezza; // 0: the caret at `inizio`, the end
};

class DataCompletata : public ::testing::TestWithParam<CasoCompleta>
{ };

TEST_P(DataCompletata, asTheUserTypes)
{
    const CasoCompleta &c = GetParam();
    const CompletamentoData d = completaData(QString::fromUtf8(c.testo));
    EXPECT_EQ(d.testo, QString::fromUtf8(c.dopo));
    EXPECT_EQ(d.inizioSelezione, c.inizio);
    EXPECT_EQ(d.lunghezzaSelezione, c.lunghezza);
}

// A day from 1 to 31 gets a padded day and a slash, with the caret after it, as in "7/" to "07/".
// An impossible day such as 32 or 00 is selected whole (0, 2), and month 13 is selected at (3, 2).
// A two-digit year becomes four digits: 99 gives 1999, 23 gives 2023, 50 gives 1950. Years 19 and
// 20 are left as typed with the caret at 8, while a year that is not two digits is selected at (6,
// 2).
INSTANTIATE_TEST_SUITE_P(
    Casi, DataCompletata,
    ::testing::Values(CasoCompleta{"7/", "07/", 3, 0}, CasoCompleta{"12", "12/", 3, 0}, CasoCompleta{"31", "31/", 3, 0},
                      CasoCompleta{"32", "32", 0, 2}, CasoCompleta{"45", "45", 0, 2}, CasoCompleta{"00", "00", 0, 2},
                      CasoCompleta{"07/3/", "07/03/", 6, 0}, CasoCompleta{"07/12", "07/12/", 6, 0},
                      CasoCompleta{"07/13", "07/13", 3, 2}, CasoCompleta{"07/03/99", "07/03/1999", 10, 0},
                      CasoCompleta{"01/02/23", "01/02/2023", 10, 0}, CasoCompleta{"01/02/50", "01/02/1950", 10, 0},
                      CasoCompleta{"01/02/75", "01/02/1975", 10, 0}, CasoCompleta{"01/02/20", "01/02/20", 8, 0},
                      CasoCompleta{"01/02/19", "01/02/19", 8, 0}, CasoCompleta{"01/02/x1", "01/02/x1", 6, 2},
                      // Only digits are a year, though a number reads "+1" too.
                      CasoCompleta{"01/02/+1", "01/02/+1", 6, 2}, CasoCompleta{"01/02/ 1", "01/02/ 1", 6, 2},
                      CasoCompleta{"0", "0", 1, 0}, CasoCompleta{"1", "1", 1, 0},
                      CasoCompleta{"01/02/2023", "01/02/2023", 10, 0}, CasoCompleta{"07/03/1999", "07/03/1999", 10, 0},
                      // The user types the separator the box has just written.
                      CasoCompleta{"30//", "30/", 3, 0}, CasoCompleta{"30/06//", "30/06/", 6, 0},
                      CasoCompleta{"30/6/", "30/06/", 6, 0}));

TEST(DataCompletata, typingSevenThreeNinetyNine)
{
    // Each keystroke is added to the completed text, as in the box. "7" stays "7", "7/" becomes
    // "07/", "07/3/" becomes "07/03/", and "07/03/99" ends as "07/03/1999".
    QString t;
    for (QChar c : QStringLiteral("7/3/99")) {
        t += c;
        t = completaData(t).testo;
    }
    EXPECT_EQ(t, "07/03/1999");
}

// A typed date and its day-first form with a four-digit year, or std::nullopt when the text is not
// a valid date.
struct CasoData
{
    const char *testo;
    std::optional<QString> data;
};

class DataNormalizzata : public ::testing::TestWithParam<CasoData>
{ };

TEST_P(DataNormalizzata, validDatesAreWrittenDayFirstWithFourDigitYears)
{
    EXPECT_EQ(normalizzaData(QString::fromUtf8(GetParam().testo)), GetParam().data);
}

// Day and month are padded to two digits, and two-digit years expand as in completion (24 gives
// 2024, 50 gives 1950). A day the calendar lacks (29/2 in 2023, 31/4), month-first or ISO order,
// empty text and a three-digit year are all rejected.
INSTANTIATE_TEST_SUITE_P(Casi, DataNormalizzata,
                         ::testing::Values(CasoData{"1/2/2020", QStringLiteral("01/02/2020")},
                                           CasoData{"31/12/2020", QStringLiteral("31/12/2020")},
                                           CasoData{"29/2/24", QStringLiteral("29/02/2024")},
                                           CasoData{"1/1/50", QStringLiteral("01/01/1950")},
                                           CasoData{"29/2/2023", std::nullopt}, CasoData{"31/4/2020", std::nullopt},
                                           CasoData{"12/31/2020", std::nullopt}, CasoData{"2020-01-01", std::nullopt},
                                           CasoData{"", std::nullopt}, CasoData{"1/2/202", std::nullopt}));

} // namespace
