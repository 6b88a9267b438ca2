/*
 * Tests the path helpers that derive the definition, destination and anomalies file names, the
 * parsing of definition files and their lines, and the number and date checks applied to source
 * values. Each group is a table of inputs and expected results run through a single helper, with
 * no files touched. The parsing tests fix the rules Converti relies on: which line selects the
 * mode, which lines are skipped, and how line numbers are counted.
 */
#include "convert/ConversionDefinition.h"
#include "convert/ValueChecks.h"

#include <gtest/gtest.h>

using namespace vardof::convert;

namespace {

// A given path and the expected result; both path suites use it.
struct PathCase
{
    const char *given;
    const char *expected;
};

class DefinitionPath : public ::testing::TestWithParam<PathCase>
{ };
TEST_P(DefinitionPath, replacesTheExtensionOfTheFileNameOnly)
{
    // Only the part after the last '\\' or '/' counts as the file name, so a dot in a folder such
    // as "dati.2024" is no extension and ".conf" is appended. Only the last dot of the name is
    // replaced: "listino.fornitore.txt" becomes "listino.fornitore.conf", and a trailing dot is
    // replaced too.
    EXPECT_EQ(definitionPath(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, DefinitionPath,
                         ::testing::Values(PathCase{"C:\\dati\\prezzi.txt", "C:\\dati\\prezzi.conf"},
                                           PathCase{"/home/u/prezzi.txt", "/home/u/prezzi.conf"},
                                           PathCase{"/home/u/prezzi", "/home/u/prezzi.conf"},
                                           PathCase{"C:\\dati.2024\\prezzi", "C:\\dati.2024\\prezzi.conf"},
                                           PathCase{"/dati.2024/prezzi", "/dati.2024/prezzi.conf"},
                                           PathCase{"/d/listino.fornitore.txt", "/d/listino.fornitore.conf"},
                                           PathCase{"/d/prezzi.", "/d/prezzi.conf"}));

class DestinationExtension : public ::testing::TestWithParam<PathCase>
{ };
TEST_P(DestinationExtension, addsDatWhenTheUserTypedNone)
{
    // ".dat" is added when the file name has no extension or ends in a dot. An extension that is
    // present is kept, and an empty path stays empty rather than becoming ".dat".
    EXPECT_EQ(withDefaultExtension(QString::fromUtf8(GetParam().given)), QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, DestinationExtension,
                         ::testing::Values(PathCase{"/tmp/out", "/tmp/out.dat"}, PathCase{"/tmp/out.", "/tmp/out.dat"},
                                           PathCase{"/tmp/out.csv", "/tmp/out.csv"},
                                           PathCase{"C:\\a.b\\out", "C:\\a.b\\out.dat"},
                                           PathCase{"C:\\a\\out.", "C:\\a\\out.dat"}, PathCase{"", ""}));

TEST(AnomaliesPath, liesInTheSourceFolderWhicheverSeparator)
{
    // The folder and its separator are kept; only the file name becomes "Anomalie.txt".
    EXPECT_EQ(anomaliesPath(QStringLiteral("C:\\dati\\x.txt")), QStringLiteral("C:\\dati\\Anomalie.txt"));
    EXPECT_EQ(anomaliesPath(QStringLiteral("/dati/x.txt")), QStringLiteral("/dati/Anomalie.txt"));
}

TEST(DefinitionMode, onlyAFirstLineNamingFixedLengthSelectsIt)
{
    // The match ignores case and the brackets may be left out; any other first line, even an empty
    // one, means Delimited.
    EXPECT_EQ(modeOfFirstLine("[LUNGHEZZAFISSA]"), ConversionMode::FixedLength);
    EXPECT_EQ(modeOfFirstLine("lunghezzafissa"), ConversionMode::FixedLength);
    EXPECT_EQ(modeOfFirstLine("[CSV]"), ConversionMode::Delimited);
    EXPECT_EQ(modeOfFirstLine(""), ConversionMode::Delimited);
}

TEST(DefinitionFile, firstLineIsNeverAFieldAndLinesWithoutSemicolonAreSkipped)
{
    // The first line is taken as the mode line even though it looks like a field. The empty line
    // and "commento" have no ';' and are dropped. lineNumber counts every line of the file from 1,
    // so SECONDO reports 4.
    const DefinitionFile def = parseDefinition({"1;PRIMO;1;A;", "", "commento", "2;SECONDO;2;N;"});
    EXPECT_EQ(def.mode, ConversionMode::Delimited);
    ASSERT_EQ(def.lines.size(), 1u);
    EXPECT_EQ(def.lines[0].value(1), "SECONDO");
    EXPECT_EQ(def.lines[0].lineNumber, 4);
}

TEST(DefinitionLine, textAfterTheLastSemicolonIsDropped)
{
    // "N" follows the last ';' and is dropped, leaving three values; asking for index 3 gives an
    // empty QByteArray rather than failing.
    const DefinitionLine line = parseDefinitionLine("5;X;1;N", 2);
    EXPECT_EQ(line.values, (QList<QByteArray>{"5", "X", "1"}));
    EXPECT_EQ(line.value(3), QByteArray());
}

TEST(DefinitionLine, noBlankIniTagIsTakenOutWhereverItStands)
{
    // The tag is removed from the text, so a.value(2) is "2" and b.value(0) is "1" with no tag
    // left in them.
    const DefinitionLine a = parseDefinitionLine("1;CODICE;2[NOBLANKINI];A;", 2);
    EXPECT_TRUE(a.noBlankIni);
    EXPECT_EQ(a.value(2), "2");
    const DefinitionLine b = parseDefinitionLine("[NOBLANKINI]1;CODICE;2;A;", 2);
    EXPECT_TRUE(b.noBlankIni);
    EXPECT_EQ(b.value(0), "1");
}

struct CheckCase
{
    const char *value;
    bool accepted;
};

class NumberCheck : public ::testing::TestWithParam<CheckCase>
{ };
TEST_P(NumberCheck, takesDecimalCommaOnly)
{
    // Only ',' is a decimal separator: "12.50" and even "1.234" as a thousands mark are refused,
    // while ",5" and a leading sign pass. An exponent needs digits ("1E3" yes, "1E" no). An empty
    // value, a lone sign or comma, two commas, a letter and hex are all refused.
    EXPECT_EQ(isNumber(GetParam().value), GetParam().accepted) << GetParam().value;
}
INSTANTIATE_TEST_SUITE_P(Cases, NumberCheck,
                         ::testing::Values(CheckCase{"12", true}, CheckCase{"-12,50", true}, CheckCase{"+3", true},
                                           CheckCase{",5", true}, CheckCase{"1234,50", true}, CheckCase{"1E3", true},
                                           CheckCase{"12.50", false}, CheckCase{"1.234", false}, CheckCase{"", false},
                                           CheckCase{"-", false}, CheckCase{",", false}, CheckCase{"12,5,0", false},
                                           CheckCase{"12a", false}, CheckCase{"1E", false}, CheckCase{"0x10", false}));

class DateCheck : public ::testing::TestWithParam<CheckCase>
{ };
TEST_P(DateCheck, takesDayMonthYear)
{
    // The order is day/month/year with '/', '.' or '-', but one separator throughout ("25/03-2024"
    // fails). The year has two or four digits ("202" fails). February 29 is checked against the
    // year: 2024 and "00" pass, 2023 fails. Month 25, no separators, year first and trailing text
    // all fail.
    EXPECT_EQ(isDate(GetParam().value), GetParam().accepted) << GetParam().value;
}
INSTANTIATE_TEST_SUITE_P(Cases, DateCheck,
                         ::testing::Values(CheckCase{"25/03/2024", true}, CheckCase{"1/2/24", true},
                                           CheckCase{"29/02/2024", true}, CheckCase{"29/02/00", true},
                                           CheckCase{"25.03.2024", true}, CheckCase{"25-03-2024", true},
                                           CheckCase{"29/02/2023", false}, CheckCase{"03/25/2024", false},
                                           CheckCase{"25/03-2024", false}, CheckCase{"25/03/202", false},
                                           CheckCase{"25032024", false}, CheckCase{"", false},
                                           CheckCase{"2024/03/25", false}, CheckCase{"25/03/2024x", false}));

} // namespace
