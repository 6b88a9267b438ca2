// The reading of typed text: one table of cases, typed text and column type
// in, the value or the refusal out.

#include "core/TypedInput.h"
#include "core/CellFormat.h"
#include "core/SommaEsatta.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vardof::core::ValueType;

// The value as one comparable text: its kind, then its server form.
std::string shown(const vardof::core::TypedReading &r)
{
    // A refusal becomes "rifiuto: " followed by its reason, so refusals and values are checked
    // against the same expected string.
    if (!r.ok)
        return "rifiuto: " + r.reason.toStdString();
    // A reading that succeeds without a value is NULL, which is what blank input gives for dates
    // and empty input gives for texts.
    if (!r.value)
        return "NULL";
    // Any other value is compared in its server literal form, which is why the dates expected
    // below read month first.
    return vardof::core::sqlLiteral(r.value).toStdString();
}

// One typed text, the column type it is read for, and what shown must give back.
struct Caso
{
    const char *typed;
    ValueType type;
    const char *expected;
};

class LetturaDigitato : public ::testing::TestWithParam<Caso>
{ };

TEST_P(LetturaDigitato, givesTheValueOrTheReason)
{
    const Caso &c = GetParam();
    // readTyped runs with its default options here; two tests further down change them.
    const auto r = vardof::core::readTyped(QString::fromUtf8(c.typed), c.type);
    EXPECT_EQ(shown(r), c.expected) << "typed: " << c.typed;
    // The reading also keeps the text exactly as typed, surrounding spaces included, as "
    // 29/02/2024 " checks.
    EXPECT_EQ(r.typed, QString::fromUtf8(c.typed));
}

const ValueType kData = ValueType::date();
const ValueType kOra = ValueType::time();
const ValueType kTs = ValueType::timestamp();
// Precision 18, scale 2; most of the number cases use it.
const ValueType kFido = ValueType::exact(18, 2);
const ValueType kN185 = ValueType::exact(18, 5);
// Its bound in the cases below is 327,67, that is 32767 hundredths, not 99,99.
const ValueType kN42 = ValueType::exact(4, 2);
const ValueType kInt = ValueType::integer();
const ValueType kSmall = ValueType::smallint();
const ValueType kDouble = ValueType::floating();
// At most ten characters, counted as characters, not bytes.
const ValueType kTesto = ValueType::text(10);
const ValueType kBool = ValueType::boolean();

// Dates are typed day first, with /, . or - between the parts, and come back month first. A
// two-digit year of 49 gives 2049 and 50 gives 1950. A three-digit year and mixed separators are
// refused, while the yyyy-mm-dd form is taken as it stands. 29 February passes only in a leap
// year, and blank text gives NULL, not a refusal.
INSTANTIATE_TEST_SUITE_P(Date, LetturaDigitato,
                         ::testing::Values(Caso{"01/02/2024", kData, "'02/01/2024'"}, // day first: 1 February
                                           Caso{"15/03/2024", kData, "'03/15/2024'"},
                                           Caso{"1/2/24", kData, "'02/01/2024'"},
                                           Caso{"31/12/49", kData, "'12/31/2049'"},
                                           Caso{"1.2.50", kData, "'02/01/1950'"},
                                           Caso{"01-02-2024", kData, "'02/01/2024'"},
                                           Caso{"2024-02-01", kData, "'02/01/2024'"}, // the server's own form
                                           Caso{" 29/02/2024 ", kData, "'02/29/2024'"},
                                           Caso{"29/02/2023", kData, "rifiuto: non è una data valida (gg/mm/aaaa)"},
                                           Caso{"32/01/2024", kData, "rifiuto: non è una data valida (gg/mm/aaaa)"},
                                           Caso{"01/13/2024", kData, "rifiuto: non è una data valida (gg/mm/aaaa)"},
                                           Caso{"1/2/024", kData, "rifiuto: non è una data valida (gg/mm/aaaa)"},
                                           Caso{"01/02-2024", kData, "rifiuto: non è una data valida (gg/mm/aaaa)"},
                                           Caso{"oggi", kData, "rifiuto: non è una data valida (gg/mm/aaaa)"},
                                           Caso{"", kData, "NULL"}, Caso{"   ", kData, "NULL"}));

// Hours take : or . and may have one digit, but minutes need two. Missing seconds become 00, and
// 24:00 is refused. A timestamp allows more than one space before its time, a date alone means
// midnight, and a timestamp's refusal mentions the optional time.
INSTANTIATE_TEST_SUITE_P(
    OreETimestamp, LetturaDigitato,
    ::testing::Values(
        Caso{"14:30", kOra, "'14:30:00'"}, Caso{"9:05:07", kOra, "'09:05:07'"}, Caso{"14.30", kOra, "'14:30:00'"},
        Caso{"24:00", kOra, "rifiuto: non è un'ora valida (hh:mm oppure hh:mm:ss)"},
        Caso{"14:3", kOra, "rifiuto: non è un'ora valida (hh:mm oppure hh:mm:ss)"},
        Caso{"12/06/2021 14:30", kTs, "'06/12/2021 14:30:00'"},
        Caso{"12/06/2021  14:30:15", kTs, "'06/12/2021 14:30:15'"}, Caso{"12/06/2021", kTs, "'06/12/2021 00:00:00'"},
        Caso{"12/06/2021 25:00", kTs, "rifiuto: non è una data valida (gg/mm/aaaa, con l'ora facoltativa hh:mm:ss)"}));

// The comma marks decimals and the point groups thousands: a point before three digits is grouping
// (1.500 is 1500), while a single point before two digits can only be decimals (1500.50). A euro
// sign on either side and a leading + are dropped, and the value keeps the decimals that were
// typed (1234,5 stays 1234.5). Zeros past the scale are dropped, but a real third decimal is
// refused. Integer columns take ,00 but not ,5, and each type names its own bound when a value
// goes past it.
INSTANTIATE_TEST_SUITE_P(
    Numeri, LetturaDigitato,
    ::testing::Values(Caso{"1500,50", kFido, "1500.50"}, Caso{"1.234,50", kFido, "1234.50"},
                      Caso{"1234,5", kFido, "1234.5"}, Caso{"12345,67", kFido, "12345.67"},
                      Caso{"1500.50", kFido, "1500.50"}, // a point that cannot be thousands
                      Caso{"1.500", kFido, "1500"},      // as an Italian reads it
                      Caso{"1.234.567", kFido, "1234567"}, Caso{"-0,00001", kN185, "-0.00001"},
                      Caso{"9999999999999,99999", kN185, "9999999999999.99999"}, Caso{"€ 1.234,50", kFido, "1234.50"},
                      Caso{"12,50 €", kFido, "12.50"}, Caso{"+3", kFido, "3"}, Caso{",5", kFido, "0.5"},
                      Caso{"1,230", kFido, "1.23"}, // zeros past the scale change nothing
                      Caso{"1,234", kFido, "rifiuto: ha più di 2 decimali"}, Caso{"327,67", kN42, "327.67"},
                      Caso{"327,68", kN42, "rifiuto: è troppo grande per il campo (al massimo 327,67)"},
                      Caso{"1,2,3", kFido, "rifiuto: non è un numero (la virgola separa i decimali)"},
                      Caso{"1.23.4", kFido, "rifiuto: non è un numero (la virgola separa i decimali)"},
                      Caso{"12a", kFido, "rifiuto: non è un numero (la virgola separa i decimali)"},
                      Caso{"-", kFido, "rifiuto: non è un numero (la virgola separa i decimali)"},
                      Caso{"1.234", kInt, "1234"}, Caso{"12,00", kInt, "12"},
                      Caso{"12,5", kInt, "rifiuto: non è un numero intero"}, Caso{"32767", kSmall, "32767"},
                      Caso{"32768", kSmall, "rifiuto: è fuori dell'intervallo del campo (da -32.768 a 32.767)"},
                      Caso{"99999999999999999999", kInt,
                           "rifiuto: è fuori dell'intervallo del campo (da -2.147.483.648 a 2.147.483.647)"},
                      Caso{"1,5E300", kDouble, "1.5E300"}, Caso{"0,1", kDouble, "0.1"},
                      Caso{"-1.234,5", kDouble, "-1234.5"},
                      Caso{"1E999", kDouble, "rifiuto: è fuori dell'intervallo dei numeri"},
                      Caso{"abc", kDouble, "rifiuto: non è un numero (la virgola separa i decimali)"}));

// Text keeps its surrounding spaces, has its quotes doubled in the literal, and empty text gives
// NULL. Length is counted in characters, so 11 characters are refused. A character outside the
// archive's CP1252 encoding is refused and named with its code point, an emoji counting as one
// character (U+1F600), while é and € are stored. Booleans take Italian words such as Sì and falso.
INSTANTIATE_TEST_SUITE_P(
    TestoEVeroFalso, LetturaDigitato,
    ::testing::Values(
        Caso{"Rossi", kTesto, "'Rossi'"}, Caso{"L'Aquila", kTesto, "'L''Aquila'"}, Caso{" a ", kTesto, "' a '"},
        Caso{"", kTesto, "NULL"}, Caso{"perché €", kTesto, "'perché €'"},
        Caso{"12345678901", kTesto, "rifiuto: è più lungo di 10 caratteri (ne ha 11)"},
        Caso{
            "漢字", kTesto,
            "rifiuto: contiene il carattere «漢» (U+6F22), che la codifica dell'archivio (CP1252) non può memorizzare"},
        Caso{
            "a😀", kTesto,
            "rifiuto: contiene il carattere «😀» (U+1F600), che la codifica dell'archivio (CP1252) non può memorizzare"},
        Caso{"Sì", kBool, "TRUE"}, Caso{"falso", kBool, "FALSE"},
        Caso{"forse", kBool, "rifiuto: non è un valore Vero o Falso"}));

// message puts the field name and the quoted typed text before the reason.
TEST(LetturaDigitatoMessaggio, namesTheFieldAndTheText)
{
    // Month 13 makes the date invalid.
    const auto r = vardof::core::readTyped(u"15/13/2024", ValueType::date());
    EXPECT_EQ(r.message(QStringLiteral("DATAINSERIMENTO")),
              QStringLiteral("Valore non valido per il campo DATAINSERIMENTO: \"15/13/2024\" "
                             "non è una data valida (gg/mm/aaaa)"));
}

TEST(LetturaDigitatoConfronto, acceptsMoreDecimalsThanTheColumnKeeps)
{
    vardof::core::TypedOptions confronto;
    // With decimalsWithinScale off, decimals beyond the column's scale are kept rather than
    // refused: 10000,005 against scale 2 stays 10000.005, whereas 1,234 above is refused by
    // default.
    confronto.decimalsWithinScale = false;
    const auto r = vardof::core::readTyped(u"10000,005", ValueType::exact(18, 2), confronto);
    EXPECT_EQ(shown(r), "10000.005");
}

TEST(LetturaDigitatoTimestamp, refusesADateAloneWhenAskedTo)
{
    vardof::core::TypedOptions o;
    // By default a timestamp takes a date alone as midnight (12/06/2021 gives 00:00:00 above);
    // with this option off, the same text is refused.
    o.dateAloneInTimestamp = false;
    EXPECT_FALSE(vardof::core::readTyped(u"12/06/2021", ValueType::timestamp(), o).ok);
}

// A value and the text the screen shows for it with thousands grouping.
struct Raggruppa
{
    vardof::core::Value value;
    const char *grouped;
};
class TestoRaggruppato : public ::testing::TestWithParam<Raggruppa>
{ };
TEST_P(TestoRaggruppato, putsThousandsPointsThatReadBack)
{
    // cellText with Thousands grouping gives the form shown on screen.
    const QString text = vardof::core::cellText(GetParam().value, vardof::core::Grouping::Thousands);
    EXPECT_EQ(text.toStdString(), GetParam().grouped);
    // What the screen shows is typed back as the same value.
    if (std::holds_alternative<vardof::core::Decimal>(GetParam().value)) {
        // Only exact decimals are checked on the way back: readDecimal of the grouped text must
        // compare equal to the original, so neither the points nor the decimal comma lose a digit.
        const auto back = vardof::core::readDecimal(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, std::get<vardof::core::Decimal>(GetParam().value));
    }
}
INSTANTIATE_TEST_SUITE_P(
    Casi, TestoRaggruppato,
    ::testing::Values(Raggruppa{vardof::core::Decimal{123456750, 2}, "1.234.567,50"},
                      Raggruppa{vardof::core::Decimal{-123456, 2}, "-1.234,56"},
                      Raggruppa{vardof::core::Decimal{99999, 2}, "999,99"},
                      Raggruppa{vardof::core::Decimal{5, 2}, "0,05"},
                      // Codes, years, counts: integers are never amounts.
                      Raggruppa{qint64(209152), "209152"}, Raggruppa{qint64(-1000), "-1000"},
                      Raggruppa{qint64(2024), "2024"}, Raggruppa{vardof::core::Decimal{19418, 0}, "19418"},
                      Raggruppa{vardof::core::Decimal{999999999999999999LL, 5}, "9.999.999.999.999,99999"},
                      Raggruppa{vardof::core::Decimal{12345678901212345LL, 5}, "123.456.789.012,12345"},
                      Raggruppa{QDateTime(QDate(2021, 6, 12), QTime(0, 0)), "12/06/2021 00:00:00"},
                      Raggruppa{1247578600.0, "1.247.578.600"}, Raggruppa{1.5e300, "1,5E300"},
                      Raggruppa{QStringLiteral("12345"), "12345"}));

// A text put into an SQL literal: its quotes doubled once, whatever it holds.
struct Apici
{
    // The text, the same text with its quotes doubled, and the whole literal with its outer
    // quotes.
    const char *testo;
    const char *raddoppiato;
    const char *letterale;
};
class LetteraleTesto : public ::testing::TestWithParam<Apici>
{ };
// doubledQuotes, quotedLiteral and sqlLiteral over a FieldValue must agree, so any of the three
// can build a literal.
TEST_P(LetteraleTesto, doublesEachQuoteOnce)
{
    const QString testo = QString::fromUtf8(GetParam().testo);
    EXPECT_EQ(vardof::core::doubledQuotes(testo).toStdString(), GetParam().raddoppiato);
    EXPECT_EQ(vardof::core::quotedLiteral(testo).toStdString(), GetParam().letterale);
    EXPECT_EQ(vardof::core::sqlLiteral(vardof::core::FieldValue(testo)).toStdString(), GetParam().letterale);
}
// Two quotes in become four, and six in the literal: quotes that are already doubled are doubled
// again, never read as an escape. Double quotes, ; and & pass untouched.
INSTANTIATE_TEST_SUITE_P(Casi, LetteraleTesto,
                         ::testing::Values(Apici{"", "", "''"}, Apici{"L'Aquila", "L''Aquila", "'L''Aquila'"},
                                           Apici{"''", "''''", "''''''"},
                                           Apici{"Rossi; \"Il Bello\" & Figli", "Rossi; \"Il Bello\" & Figli",
                                                 "'Rossi; \"Il Bello\" & Figli'"},
                                           Apici{"Forlì'", "Forlì''", "'Forlì'''"}));

} // namespace

// Totals of exact columns stay exact past what a double or one INT64 holds.
struct Somma
{
    // The values to add, in order and of any kind, and the expected total with thousands points.
    std::vector<vardof::core::Value> valori;
    const char *testo;
};
class SommaEsattaCasi : public ::testing::TestWithParam<Somma>
{ };
TEST_P(SommaEsattaCasi, addsToTheLastDigit)
{
    // aggiungi takes each value in turn, and testo gives the total grouped by thousands.
    vardof::core::SommaEsatta s;
    for (const auto &v : GetParam().valori)
        s.aggiungi(v);
    EXPECT_EQ(s.testo(vardof::core::Grouping::Thousands).toStdString(), GetParam().testo);
}
using vardof::core::Decimal;
INSTANTIATE_TEST_SUITE_P(
    Casi, SommaEsattaCasi,
    ::testing::Values(
        Somma{{Decimal{999999999999999999LL, 5}, Decimal{12345678901212345LL, 5}}, "10.123.456.789.012,12344"},
        Somma{{Decimal{999999999999999LL, 2}, Decimal{374237874499LL, 2}}, "10.003.742.378.744,98"},
        // Past INT64: ten times the largest NUMERIC(18,5).
        Somma{std::vector<vardof::core::Value>(10, Decimal{999999999999999999LL, 5}), "99.999.999.999.999,99990"},
        Somma{{Decimal{-999999999999999999LL, 2}, Decimal{-999999999999999999LL, 2}, Decimal{5, 2}},
              "-19.999.999.999.999.999,93"},
        Somma{{Decimal{150, 2}, Decimal{-250, 2}}, "-1,00"}, Somma{{Decimal{5, 1}, Decimal{25, 2}}, "0,75"},
        Somma{{qint64(2024), qint64(1)}, "2025"}, Somma{{QStringLiteral("testo"), Decimal{1, 2}}, "0,01"},
        Somma{{1.5, Decimal{1, 1}}, "1,6"}));

// An amount with the decimals a print asks for: exact values rounded exactly.
struct Importo
{
    // A value, the number of decimals wanted, and the expected text.
    vardof::core::Value valore;
    int decimali;
    const char *testo;
};
class TestoImporto : public ::testing::TestWithParam<Importo>
{ };
// amountText rounds exact decimals half away from zero and groups thousands; unlike cellText, it
// groups integers too.
TEST_P(TestoImporto, roundsHalfAwayFromZeroToTheLastDigit)
{
    EXPECT_EQ(vardof::core::amountText(GetParam().valore, GetParam().decimali).toStdString(), GetParam().testo);
}
// -1,25 to one decimal is -1,3, and -0,004 to two decimals is 0,00 with no sign. Missing decimals
// are padded with zeros (1250 gives 1.250,00). The double 1.005 is stored just below 1.005, yet it
// still gives 1,01. A very large double keeps its exponent, and a text passes through.
INSTANTIATE_TEST_SUITE_P(Casi, TestoImporto,
                         ::testing::Values(Importo{Decimal{999999999999999999LL, 5}, 5, "9.999.999.999.999,99999"},
                                           Importo{Decimal{999999999999999999LL, 5}, 2, "10.000.000.000.000,00"},
                                           Importo{Decimal{12345678901212345LL, 5}, 2, "123.456.789.012,12"},
                                           Importo{Decimal{12345678901212345LL, 5}, 0, "123.456.789.012"},
                                           Importo{Decimal{999999999999999LL, 2}, 2, "9.999.999.999.999,99"},
                                           Importo{Decimal{-125, 2}, 1, "-1,3"}, Importo{Decimal{-4, 3}, 2, "0,00"},
                                           Importo{Decimal{1250, 0}, 2, "1.250,00"},
                                           Importo{qint64(-1234567), 0, "-1.234.567"}, Importo{1.005, 2, "1,01"},
                                           Importo{-1234567.891, 2, "-1.234.567,89"}, Importo{1.5e300, 2, "1,5E300"},
                                           Importo{1e-7, 2, "0,00"}, Importo{QStringLiteral("testo"), 2, "testo"}));

// A month or a year typed alone, for a search of the whole of it.
struct Periodo
{
    // The typed text, the first day of the period, and the first day after it.
    const char *testo;
    QDate primo; // invalid: not a period
    // An exclusive end: a search keeps only the dates before it.
    QDate dopo;
};
class LetturaPeriodo : public ::testing::TestWithParam<Periodo>
{ };
TEST_P(LetturaPeriodo, isTheWholeMonthOrYear)
{
    // readPeriod gives nothing for text that is not a month or a year on its own.
    const auto p = vardof::core::readPeriod(QString::fromUtf8(GetParam().testo));
    ASSERT_EQ(p.has_value(), GetParam().primo.isValid()) << GetParam().testo;
    if (p) {
        EXPECT_EQ(p->first, GetParam().primo);
        EXPECT_EQ(p->after, GetParam().dopo);
    }
}
// A month and year may be separated by / or ., are trimmed, and accept a two-digit year (21 is
// 2021, 99 is 1999). December ends on 1 January of the next year, and a four-digit year alone
// covers the whole year. Day/month, a month outside 1 to 12, a full date, a two- or five-digit
// number alone, and words are refused.
INSTANTIATE_TEST_SUITE_P(Casi, LetturaPeriodo,
                         ::testing::Values(Periodo{"06/2021", QDate(2021, 6, 1), QDate(2021, 7, 1)},
                                           Periodo{" 6/21 ", QDate(2021, 6, 1), QDate(2021, 7, 1)},
                                           Periodo{"12/2021", QDate(2021, 12, 1), QDate(2022, 1, 1)},
                                           Periodo{"1.99", QDate(1999, 1, 1), QDate(1999, 2, 1)},
                                           Periodo{"2021", QDate(2021, 1, 1), QDate(2022, 1, 1)},
                                           Periodo{"12/06", QDate(), QDate()}, Periodo{"13/2021", QDate(), QDate()},
                                           Periodo{"12/06/2021", QDate(), QDate()}, Periodo{"21", QDate(), QDate()},
                                           Periodo{"20210", QDate(), QDate()}, Periodo{"0/2021", QDate(), QDate()},
                                           Periodo{"giugno", QDate(), QDate()}));

// Rounded on the digits, any length: exact totals past INT64 included.
TEST(TestoImportoDaTesto, roundsThePlainDigits)
{
    // roundedAmount works on plain digits with a decimal comma, so it rounds totals of any length:
    // 99999999999999999999,995 to two decimals carries into a 21st digit. -0,004 loses its sign at
    // 0,00, and -12,5 with no decimals is -13. Text that is not plain digits gives an empty
    // result: grouped digits, an exponent, empty text, or a trailing comma.
    const struct
    {
        const char *plain;
        int decimals;
        const char *text;
    } casi[] = {{"10123456789012,12344", 5, "10.123.456.789.012,12344"},
                {"10123456789012,12344", 2, "10.123.456.789.012,12"},
                {"99999999999999999999,995", 2, "100.000.000.000.000.000.000,00"},
                {"-0,004", 2, "0,00"},
                {"-12,5", 0, "-13"},
                {"7", 2, "7,00"},
                {"1,5E300", 2, ""},
                {"1.234,50", 2, ""},
                {"", 2, ""},
                {"12,", 2, ""}};
    for (const auto &c : casi)
        EXPECT_EQ(vardof::core::roundedAmount(QString::fromUtf8(c.plain), c.decimals).toStdString(), c.text) << c.plain;
}
