// Dates of a data file as the import reads them: day/month/year with "/",
// "." or "-", years of two digits in 1950-2049, days that do not exist and
// other shapes refused; blanks around a date are allowed. Numbers: the
// decimal comma, no point of any kind.

#include "import/ImportValues.h"

#include "core/TypedInput.h"

#include <QDate>

#include <gtest/gtest.h>

namespace vardof::importcsv {
namespace {

// One date text and the date it must give; an invalid QDate marks a text that must be refused.
struct DataCase
{
    const char16_t *testo;
    QDate attesa; // invalid: the text does not convert
};

// Declared beside DataCase so googletest finds it by argument lookup and names the text in failure
// output.
void PrintTo(const DataCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.testo).toStdString() << '"';
}

// An empty fixture, needed only to carry the parameter.
class DateDelFile : public ::testing::TestWithParam<DataCase>
{ };

TEST_P(DateDelFile, convertAsDayMonthYear)
{
    const DataCase &c = GetParam();
    const std::optional<db::Value> v = convertiValore(QStringView(c.testo), TipoData);
    // A refused text needs only the missing value; no further check applies.
    if (!c.attesa.isValid()) {
        EXPECT_FALSE(v.has_value());
        return;
    }
    ASSERT_TRUE(v.has_value());
    // The value must hold a QDate, not another alternative, before the dates are compared.
    ASSERT_TRUE(std::holds_alternative<QDate>(*v));
    EXPECT_EQ(std::get<QDate>(*v), c.attesa);
}

// Two-digit years split at 49/50: "49" gives 2049, "50" gives 1950 and "00" gives 2000. Impossible
// days or months are refused, as are mixed separators, fields too long or too short, year-first
// order, trailing text and a leading sign. The name generator gives case0, case1 and so on,
// because googletest names allow no "/" or blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateDelFile,
    ::testing::Values(DataCase{u"01/03/2024", QDate(2024, 3, 1)}, DataCase{u"1/3/2024", QDate(2024, 3, 1)},
                      DataCase{u"31.12.1999", QDate(1999, 12, 31)}, DataCase{u"05-11-2030", QDate(2030, 11, 5)},
                      DataCase{u"29/02/2024", QDate(2024, 2, 29)}, DataCase{u"01/03/24", QDate(2024, 3, 1)},
                      DataCase{u"01/03/49", QDate(2049, 3, 1)}, DataCase{u"01/03/50", QDate(1950, 3, 1)},
                      DataCase{u"01/03/00", QDate(2000, 3, 1)}, DataCase{u" 01/03/2024 ", QDate(2024, 3, 1)},
                      DataCase{u"29/02/2023", QDate()}, DataCase{u"31/04/2024", QDate()},
                      DataCase{u"00/03/2024", QDate()}, DataCase{u"01/13/2024", QDate()},
                      DataCase{u"01/00/2024", QDate()}, DataCase{u"01/03/0000", QDate()},
                      DataCase{u"01/03-2024", QDate()}, DataCase{u"01,03,2024", QDate()},
                      DataCase{u"001/03/2024", QDate()}, DataCase{u"01/003/2024", QDate()},
                      DataCase{u"01/03/202", QDate()}, DataCase{u"01/03/20245", QDate()},
                      DataCase{u"01/03/123456789", QDate()}, DataCase{u"01/03/", QDate()}, DataCase{u"01/03", QDate()},
                      DataCase{u"01/", QDate()}, DataCase{u"/03/2024", QDate()}, DataCase{u"2024-03-01", QDate()},
                      DataCase{u"01/03/2024x", QDate()}, DataCase{u"01/03/2024 10:00", QDate()},
                      DataCase{u"+1/03/2024", QDate()}, DataCase{u"oggi", QDate()}),
    [](const ::testing::TestParamInfo<DataCase> &info) { return "case" + std::to_string(info.index); });

// One number text, the column type it is read as, and whether an integer may go beyond 32 bits.
struct NumeroCase
{
    const char16_t *testo;
    TipoCampo tipo;
    bool intero64;
    const char *atteso; // the value with a point, "" when refused
};

void PrintTo(const NumeroCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.testo).toStdString() << '"';
}

class NumeriDelFile : public ::testing::TestWithParam<NumeroCase>
{ };

TEST_P(NumeriDelFile, takeTheCommaAndNoPoint)
{
    const NumeroCase &c = GetParam();
    // This overload takes intero64; the date test above relies on its default.
    const std::optional<db::Value> v = convertiValore(QStringView(c.testo), c.tipo, c.intero64);
    if (!*c.atteso) {
        EXPECT_FALSE(v.has_value());
        return;
    }
    ASSERT_TRUE(v.has_value());
    // Values are compared through core::sqlLiteral, so "1500,50" must come out as "1500.50", with
    // its trailing zero kept.
    EXPECT_EQ(core::sqlLiteral(*v), QString::fromUtf8(c.atteso));
}

// The comma is the only decimal mark, and any point is refused, thousands separator included.
// Decimals take an exponent ("1E3" gives "1000"), a sign, and surrounding blanks. Integers refuse
// a comma. "3000000000" is above 2147483647, so it passes only with intero64.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumeriDelFile,
    ::testing::Values(NumeroCase{u"1500,50", TipoDecimale, false, "1500.50"},
                      NumeroCase{u"-0,00001", TipoDecimale, false, "-0.00001"},
                      NumeroCase{u" +12,5 ", TipoDecimale, false, "12.5"},
                      NumeroCase{u"1E3", TipoDecimale, false, "1000"}, NumeroCase{u"1.500,50", TipoDecimale, false, ""},
                      NumeroCase{u"1500.50", TipoDecimale, false, ""}, NumeroCase{u"1.500", TipoDecimale, false, ""},
                      NumeroCase{u"12,5x", TipoDecimale, false, ""}, NumeroCase{u"42", TipoIntero, false, "42"},
                      NumeroCase{u"-7", TipoIntero, false, "-7"}, NumeroCase{u"1.500", TipoIntero, false, ""},
                      NumeroCase{u"12,5", TipoIntero, false, ""}, NumeroCase{u"3000000000", TipoIntero, false, ""},
                      NumeroCase{u"3000000000", TipoIntero, true, "3000000000"}),
    [](const ::testing::TestParamInfo<NumeroCase> &info) { return "case" + std::to_string(info.index); });

// A column's limits: what an exact decimal column cannot keep as written is
// refused with the one reading's reason, never rounded (zeros past its
// decimals change nothing and go as written); a floating column keeps what
// it is given.
struct LimiteCase
{
    // Read as a decimal column with these limits.
    const char16_t *testo;
    // -1 stands for a floating column, which keeps any number of decimals.
    int decimali;
    // Total digits of the column.
    int cifre;
    const char *atteso; // the value with a point, "" when refused
    const char *motivo; // fuoriDallaColonna()
};

void PrintTo(const LimiteCase &c, std::ostream *os)
{
    *os << '"' << QString::fromUtf16(c.testo).toStdString() << "\" in " << c.cifre << "," << c.decimali;
}

class LimitiDellaColonna : public ::testing::TestWithParam<LimiteCase>
{ };

TEST_P(LimitiDellaColonna, refuseWhatWouldBeRoundedOrCut)
{
    const LimiteCase &c = GetParam();
    // Only type, decimals and digits are set; every other field of TCampo keeps its default.
    TCampo campo;
    campo.tipo = TipoDecimale;
    campo.decimali = c.decimali;
    campo.cifre = c.cifre;
    const std::optional<db::Value> v = convertiValore(QStringView(c.testo), campo);
    // The reason is checked for every case, accepted ones too: it must be empty when the value
    // fits. "non so" also gets an empty reason, since it is no number at all, yet it gives no
    // value.
    EXPECT_EQ(fuoriDallaColonna(QStringView(c.testo), campo), QString::fromUtf8(c.motivo));
    if (!*c.atteso) {
        EXPECT_FALSE(v.has_value());
        return;
    }
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(core::sqlLiteral(*v), QString::fromUtf8(c.atteso));
}

// "2,500" in two decimals is kept as "2.500", because the zeros past the decimals change nothing.
// "1E-3" is 0.001, three decimals, so it is refused. With 4 digits and 2 decimals, 327,67 is
// accepted, and one hundredth more is refused with that maximum in the reason.
INSTANTIATE_TEST_SUITE_P(
    Casi, LimitiDellaColonna,
    ::testing::Values(LimiteCase{u"1,995", 2, 18, "", "ha più di 2 decimali"},
                      LimiteCase{u"1234,567", 2, 18, "", "ha più di 2 decimali"},
                      LimiteCase{u"0,004", 2, 18, "", "ha più di 2 decimali"}, LimiteCase{u"2,500", 2, 18, "2.500", ""},
                      LimiteCase{u"-0,10", 2, 18, "-0.10", ""},
                      LimiteCase{u"1,5", 0, 9, "", "ha dei decimali, ma il campo non ne tiene"},
                      LimiteCase{u"1E-3", 2, 18, "", "ha più di 2 decimali"}, LimiteCase{u"1E3", 2, 18, "1000", ""},
                      LimiteCase{u"327,67", 2, 4, "327.67", ""},
                      LimiteCase{u"327,68", 2, 4, "", "è troppo grande per il campo (al massimo 327,67)"},
                      LimiteCase{u"1,995", -1, 18, "1.995", ""}, LimiteCase{u"non so", 2, 18, "", ""}),
    [](const ::testing::TestParamInfo<LimiteCase> &info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace vardof::importcsv
