// The layouts' expressions: numbers added exactly and written as a column's
// total is, str$ rounded as a mask without thousands points rounds, texts
// joined.

#include "output/report/Espressioni.h"

#include <gtest/gtest.h>

using namespace vardof;
using namespace vardof::output::report;

namespace {

// An expression and the text its evaluation must give.
struct EspressioneCase
{
    const char *espressione;
    const char *testo;
};

// Makes gtest print the expression of a failing case in place of the struct's raw bytes.
void PrintTo(const EspressioneCase &c, std::ostream *os)
{
    *os << c.espressione;
}

class Espressioni : public ::testing::TestWithParam<EspressioneCase>
{ };

// IMPORTO: 10.123.456.789.012,12, exact, as a row gives it; GRANDE the
// largest NUMERIC(18,2); VIRGOLA a floating column's 0,1; NOME a text.
TEST_P(Espressioni, giveTheTextOfTheValue)
{
    // Page() evaluates to the page number set here, so "Page() + 1" gives "4".
    AmbienteEspressioni a;
    a.pagina = 3;
    a.nome = [](const QString &nome) -> std::optional<ValoreReport> {
        // Each value carries its exact form, its double and its plain text.
        // Decimal{1012345678901212, 2} is the integer read with two decimals, 10123456789012.12.
        if (nome == QLatin1String("IMPORTO"))
            return ValoreReport::diValore(core::Value(core::Decimal{1012345678901212, 2}), 10123456789012.12,
                                          QStringLiteral("10123456789012,12"));
        if (nome == QLatin1String("GRANDE"))
            return ValoreReport::diValore(core::Value(core::Decimal{999999999999999999, 2}), 9999999999999999.99,
                                          QStringLiteral("9999999999999999,99"));
        // VIRGOLA has only a double value, so "0,3" for VIRGOLA + 0.2 shows that the sum is
        // written at its shortest, without the trailing digits a double adds.
        if (nome == QLatin1String("VIRGOLA"))
            return ValoreReport::diValore(core::Value(0.1), 0.1, QStringLiteral("0,1"));
        if (nome == QLatin1String("NOME"))
            return ValoreReport::diTesto(QStringLiteral("Rossi"));
        return std::nullopt;
    };
    // Evaluation errors are put into errore, which is streamed into the failure message.
    QString errore;
    EXPECT_EQ(valuta(QString::fromUtf8(GetParam().espressione), a, &errore).value_or(QStringLiteral("<errore>")),
              QString::fromUtf8(GetParam().testo))
        << errore.toStdString();
}

// Results use a comma for decimals. GRANDE + GRANDE + 0.02 is 19999999999999999.98 + 0.02, which
// needs twenty digits and still prints exactly as 20000000000000000,00. str$(12.345, 6, 2) rounds
// up to 12,35. str$ of a text gives the text unchanged.
INSTANTIATE_TEST_SUITE_P(Casi, Espressioni,
                         ::testing::Values(EspressioneCase{"1.10 + 2.205", "3,305"}, EspressioneCase{"Page() + 1", "4"},
                                           EspressioneCase{"IMPORTO + 0.01", "10123456789012,13"},
                                           EspressioneCase{"GRANDE + GRANDE + 0.02", "20000000000000000,00"},
                                           EspressioneCase{"VIRGOLA + 0.2", "0,3"},
                                           EspressioneCase{"Fstr$(IMPORTO + 0.01,\"---,---,---,--&.##\",1)",
                                                           "10.123.456.789.012,13"},
                                           EspressioneCase{"str$(12.345, 6, 2)", "12,35"},
                                           EspressioneCase{"str$(IMPORTO, 20, 1)", "10123456789012,1"},
                                           EspressioneCase{"str$(Page(), 2, 0)", "3"},
                                           EspressioneCase{"\"Pagina n° \" + str$(Page(), 2, 0)", "Pagina n° 3"},
                                           EspressioneCase{"NOME + \" \" + IMPORTO", "Rossi 10123456789012,12"},
                                           EspressioneCase{"str$(NOME, 5, 0)", "Rossi"}));

} // namespace
