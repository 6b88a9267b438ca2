// What the condition helpers write into a row, with their refusals: the
// parentheses and the column name, ranges of dates, numbers and texts,
// formulas and CAST, year and month extraction, the condition editor, one
// value; and the keys each row takes.

#include "qbe/Aiuti.h"

#include "platform/QtPrinters.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vardof::qbe;

namespace {

// ---- keys a row takes ----------------------------------------------------------

struct CasoTasto
{
    // The Qt key code being tried.
    int key;
    // The kind number of the row the key is pressed on.
    int mostra;
    // Whether the query is locked.
    bool bloccata;
    // The answer expected from tastoAmmesso.
    bool ammesso;
};

class Tasti : public ::testing::TestWithParam<CasoTasto>
{ };

// Each case passes the three values to tastoAmmesso and compares its boolean with ammesso.
TEST_P(Tasti, followTheRowKindAndTheLock)
{
    const CasoTasto &c = GetParam();
    EXPECT_EQ(tastoAmmesso(c.key, c.mostra, c.bloccata), c.ammesso);
}

// Read from the table: F4 passes on kind 1 unlocked and on kind 5 locked, but not on kind 9. F9
// passes on kind 9 unlocked and fails on kind 1 locked. F3 on a locked query and F11 anywhere are
// refused. F10 passes on kind 0 locked and fails on kind 4 unlocked.
INSTANTIATE_TEST_SUITE_P(
    Casi, Tasti,
    ::testing::Values(CasoTasto{Qt::Key_F4, 1, false, true}, CasoTasto{Qt::Key_F4, 5, true, true},
                      CasoTasto{Qt::Key_F6, 6, true, true}, CasoTasto{Qt::Key_F10, 0, true, true},
                      CasoTasto{Qt::Key_F4, 9, false, false}, CasoTasto{Qt::Key_F5, 8, false, false},
                      CasoTasto{Qt::Key_F10, 4, false, false}, CasoTasto{Qt::Key_F7, 7, false, false},
                      CasoTasto{Qt::Key_F7, 1, true, false}, CasoTasto{Qt::Key_F8, 0, true, false},
                      CasoTasto{Qt::Key_F9, 9, false, true}, CasoTasto{Qt::Key_F9, 1, true, false},
                      CasoTasto{Qt::Key_F3, 1, true, false}, CasoTasto{Qt::Key_F11, 1, false, false}));

// ---- F4 and F5 ------------------------------------------------------------------

TEST(Parentesi, opensClosesAndWraps)
{
    // An empty condition becomes "(" and asks for the editor. A second call on "(" closes it as
    // "()" and does not ask. Any other text, here "ROSSI", gets "(" in front and asks again.
    EsitoParentesi e = MettiParentesi(QString());
    EXPECT_EQ(e.condizione, QStringLiteral("("));
    EXPECT_TRUE(e.apriEditor);
    e = MettiParentesi(e.condizione);
    EXPECT_EQ(e.condizione, QStringLiteral("()"));
    EXPECT_FALSE(e.apriEditor);
    e = MettiParentesi(QStringLiteral("ROSSI"));
    EXPECT_EQ(e.condizione, QStringLiteral("(ROSSI"));
    EXPECT_TRUE(e.apriEditor);
    // InserisciNomeCampo appends the column name to what is already there, so an open "(UPPER("
    // reads "(UPPER(CITTA".
    EXPECT_EQ(InserisciNomeCampo(QStringLiteral("(UPPER("), QStringLiteral("CITTA")), QStringLiteral("(UPPER(CITTA"));
}

// ---- F6, range -------------------------------------------------------------------

struct CasoRange
{
    const char *nome;
    const char *da;
    const char *a;
    // The column type the bounds are parsed as; it decides both the quoting and how the two bounds
    // are compared.
    vardof::core::ValueType tipo;
    const char *condizione; // nullptr: refused with `messaggio`
    const char *messaggio = "";
};

// gtest prints a parameter through a PrintTo found beside its type, so a failing case shows its
// name rather than raw bytes.
void PrintTo(const CasoRange &c, std::ostream *os)
{
    *os << c.nome;
}

class Range : public ::testing::TestWithParam<CasoRange>
{ };

TEST_P(Range, readsTheBoundsAsValuesOfTheColumnOrRefuses)
{
    const CasoRange &c = GetParam();
    // The column is always CAMPO, so each expected text below can be written out in full.
    const EsitoAiuto e = testoRange(QStringLiteral("CAMPO"), QString::fromUtf8(c.da), QString::fromUtf8(c.a), c.tipo);
    // A non-null condizione means success is expected. The result converts to bool, and on success
    // it holds the text in *condizione.
    if (c.condizione) {
        // On an unexpected refusal, the message is streamed into the failure.
        ASSERT_TRUE(e) << e.messaggio.toStdString();
        EXPECT_EQ(*e.condizione, QString::fromUtf8(c.condizione));
    } else {
        EXPECT_FALSE(e);
        EXPECT_EQ(e.messaggio, QString::fromUtf8(c.messaggio));
    }
}

using vardof::core::ValueType;

// Worked cases: "1/2/2020" alone pads to '01/02/2020', and "5/6/21" widens its year to 2021. A
// timestamp's upper bound becomes strict on the next day, so 13/06/2021 gives <'14/06/2021'.
// "1.234,50" drops the thousands dot and becomes 1234.50. 10000,505 above 10000,5 is refused even
// though the column keeps two decimals. Both bounds empty succeed with an empty text.
INSTANTIATE_TEST_SUITE_P(
    Casi, Range,
    ::testing::Values(
        // Dates stay day first: the composition turns them around once.
        CasoRange{"date", "01/01/2020", "31/12/2020", ValueType::date(),
                  "(CAMPO>='01/01/2020')AND(CAMPO<='31/12/2020')"},
        CasoRange{"soloPrimaDataRiformattata", "1/2/2020", "", ValueType::date(), "(CAMPO>='01/02/2020')"},
        CasoRange{"soloSecondaData", "", "5/6/21", ValueType::date(), "(CAMPO<='05/06/2021')"},
        CasoRange{"dateDiUnTimestamp", "12/06/2021", "13/06/2021", ValueType::timestamp(),
                  "(CAMPO>='12/06/2021')AND(CAMPO<'14/06/2021')"},
        // The last day whole: its 23:59 is in the range.
        CasoRange{"soloFineDiUnTimestamp", "", "31/12/2021", ValueType::timestamp(), "(CAMPO<'01/01/2022')"},
        CasoRange{"dataNonValida", "31/02/2020", "", ValueType::date(), nullptr,
                  "Valore non valido per il campo CAMPO: \"31/02/2020\" non è una data valida (gg/mm/aaaa)"},
        // Compared as days: a range the wrong way round would answer nothing.
        CasoRange{"dateRovesciate", "31/12/2020", "01/01/2020", ValueType::date(), nullptr,
                  "Impostare correttamente i valori del range"},
        CasoRange{"interi", "5", "9", ValueType::integer(), "(CAMPO>=5)AND(CAMPO<=9)"},
        CasoRange{"virgola", "1,5", "", ValueType::floating(), "(CAMPO>=1.5)"},
        // Compared as numbers: 9 comes before 10, 5000 before 10000.
        CasoRange{"noveDieci", "9", "10", ValueType::integer(), "(CAMPO>=9)AND(CAMPO<=10)"},
        CasoRange{"dieciNove", "10", "9", ValueType::integer(), nullptr, "Impostare correttamente i valori del range"},
        CasoRange{"importiInOrdine", "5000", "10000", ValueType::exact(15, 2), "(CAMPO>=5000)AND(CAMPO<=10000)"},
        CasoRange{"virgolaDecimale", "10000,50", "20000", ValueType::exact(15, 2),
                  "(CAMPO>=10000.50)AND(CAMPO<=20000)"},
        CasoRange{"puntoDelleMigliaia", "1.234,50", "29.300,00", ValueType::exact(15, 2),
                  "(CAMPO>=1234.50)AND(CAMPO<=29300.00)"},
        CasoRange{"scalePerConfronto", "10000,505", "10000,5", ValueType::exact(15, 2), nullptr,
                  "Impostare correttamente i valori del range"},
        CasoRange{"piuDecimaliDelCampo", "0,001", "", ValueType::exact(15, 2), "(CAMPO>=0.001)"},
        CasoRange{
            "importoNonValido", "10.000,5,0", "", ValueType::exact(15, 2), nullptr,
            "Valore non valido per il campo CAMPO: \"10.000,5,0\" non è un numero (la virgola separa i decimali)"},
        CasoRange{"interoConDecimali", "", "2,5", ValueType::integer(), nullptr,
                  "Valore non valido per il campo CAMPO: \"2,5\" non è un numero intero"},
        CasoRange{"testi", "BIANCHI", "ROSSI", ValueType::text(40), "(CAMPO>='BIANCHI')AND(CAMPO<='ROSSI')"},
        CasoRange{"testiRovesciati", "ROSSI", "BIANCHI", ValueType::text(40), nullptr,
                  "Impostare correttamente i valori del range"},
        CasoRange{"ora", "", "12:00", ValueType::time(), "(CAMPO<='12:00:00')"},
        CasoRange{"apiceRaddoppiato", "D'ANGELO", "", ValueType::text(5), "(CAMPO>='D''ANGELO')"},
        CasoRange{"vuoto", "", "", ValueType::text(), ""}),
    [](const auto &info) { return std::string(info.param.nome); });

// ---- F7, formulas ----------------------------------------------------------------

TEST(Formule, textAndCast)
{
    // testoFormula wraps the expression as (CALC (expr) AS name) and leaves out AS when the name
    // is empty.
    EXPECT_EQ(testoFormula(QStringLiteral("PREZZO*QTA"), QStringLiteral("TOTALE")),
              QStringLiteral("(CALC (PREZZO*QTA) AS TOTALE)"));
    EXPECT_EQ(testoFormula(QStringLiteral("PREZZO*QTA"), QString()), QStringLiteral("(CALC (PREZZO*QTA))"));
    // eFormulaCast accepts the bare word in any case and with surrounding spaces, and rejects a
    // whole CAST expression.
    EXPECT_TRUE(eFormulaCast(QStringLiteral("cast")));
    EXPECT_TRUE(eFormulaCast(QStringLiteral(" CAST ")));
    EXPECT_FALSE(eFormulaCast(QStringLiteral("CAST(X AS DATE)")));
    EXPECT_EQ(formulaCast(QStringLiteral("FIDO"), QStringLiteral("INTEGER")), QStringLiteral("CAST(FIDO AS INTEGER)"));
    // Every type offered is one the server knows.
    EXPECT_EQ(tipiCast().size(), 11);
    // DATETIME is not among the offered types, while TIMESTAMP is.
    EXPECT_FALSE(tipiCast().contains(QStringLiteral("DATETIME")));
    EXPECT_TRUE(tipiCast().contains(QStringLiteral("TIMESTAMP")));
}

// ---- F8, year or month ----------------------------------------------------------

struct CasoEstrazione
{
    const char *campo;
    DatoEstratto dato;
    const char *nome;
    // Empty means the checks pass, and testo is then compared with testoEstrazione.
    const char *messaggio;
    const char *testo;
};

class Estrazione : public ::testing::TestWithParam<CasoEstrazione>
{ };

// verificaEstrazione reports the first missing piece in order: the field, then the choice, then
// the answer name, as the first three cases show. testoEstrazione is checked only when it returns
// empty.
TEST_P(Estrazione, checksInOrderThenWrites)
{
    const CasoEstrazione &c = GetParam();
    const QString campo = QString::fromUtf8(c.campo), nome = QString::fromUtf8(c.nome);
    EXPECT_EQ(verificaEstrazione(campo, c.dato, nome), QString::fromUtf8(c.messaggio));
    // *c.messaggio is the first character, so this branch runs only for an empty message.
    if (!*c.messaggio) {
        EXPECT_EQ(testoEstrazione(campo, c.dato, nome), QString::fromUtf8(c.testo));
    }
}

// Month extraction keeps a qualified field such as A.DATAORDINE exactly as written.
INSTANTIATE_TEST_SUITE_P(
    Casi, Estrazione,
    ::testing::Values(CasoEstrazione{"", DatoEstratto::Nessuno, "", "Selezionare un campo data!", ""},
                      CasoEstrazione{"DATA", DatoEstratto::Nessuno, "", "Selezionare il dato da estrarre!", ""},
                      CasoEstrazione{"DATA", DatoEstratto::Anno, "", "Impostare il nome del campo di risposta!", ""},
                      CasoEstrazione{"DATA", DatoEstratto::Anno, "Anno", "", "(EXTRACT (YEAR from DATA)) AS Anno"},
                      CasoEstrazione{"A.DATAORDINE", DatoEstratto::Mese, "M", "",
                                     "(EXTRACT (MONTH from A.DATAORDINE)) AS M"}));

TEST(Estrazione, theChoiceProposesItsName)
{
    EXPECT_EQ(nomeEstrazione(DatoEstratto::Anno), QStringLiteral("Anno"));
    EXPECT_EQ(nomeEstrazione(DatoEstratto::Mese), QStringLiteral("Mese"));
    // Nessuno proposes no name.
    EXPECT_EQ(nomeEstrazione(DatoEstratto::Nessuno), QString());
}

// ---- F9, F10 ----------------------------------------------------------------------

TEST(Editor, linesAreRunTogether)
{
    // testoEditor removes CRLF and LF alike without inserting spaces, so "'ROMA'" and "OR" end up
    // joined as "'ROMA'OR".
    EXPECT_EQ(testoEditor(QStringLiteral("(CITTA='ROMA'\r\nOR\nCITTA='MILANO')")),
              QStringLiteral("(CITTA='ROMA'ORCITTA='MILANO')"));
    EXPECT_EQ(testoEditor(QString()), QString());
}

struct CasoValore
{
    const char *nome;
    const char *valore;
    vardof::core::ValueType tipo;
    // The existing comment notes that nullptr means refusal; otherwise this is the exact text
    // expected back.
    const char *testo; // nullptr: refused with `messaggio`
    const char *messaggio = "";
};

// Both name and value are printed, because several cases share a column name such as FIDO.
void PrintTo(const CasoValore &c, std::ostream *os)
{
    *os << c.nome << " " << c.valore;
}

class Valore : public ::testing::TestWithParam<CasoValore>
{ };

// Same contract as the range test, except that the column name changes from case to case.
TEST_P(Valore, readsTheValueAsOneOfTheColumn)
{
    const CasoValore &c = GetParam();
    const EsitoAiuto e = testoValore(QString::fromUtf8(c.nome), QString::fromUtf8(c.valore), c.tipo);
    if (c.testo) {
        ASSERT_TRUE(e) << e.messaggio.toStdString();
        EXPECT_EQ(*e.condizione, QString::fromUtf8(c.testo));
    } else {
        EXPECT_FALSE(e);
        EXPECT_EQ(e.messaggio, QString::fromUtf8(c.messaggio));
    }
}

// Empty input depends on the type: numeric FIDO gives IS NULL, while text COGNOME gives an empty
// literal. "250" gains no decimals, while "29300,00" keeps its two. 29/02/2024 passes as a leap
// day and 30/02/2024 is refused.
INSTANTIATE_TEST_SUITE_P(
    Casi, Valore,
    ::testing::Values(
        CasoValore{"COGNOME", "ROSSI", ValueType::text(40), "(COGNOME='ROSSI')"},
        CasoValore{"QTA", "5", ValueType::integer(), "(QTA=5)"},
        CasoValore{"PREZZO", "2,5", ValueType::floating(), "(PREZZO=2.5)"},
        CasoValore{"FIDO", "250", ValueType::exact(15, 2), "(FIDO=250)"},
        CasoValore{"FIDO", "29300,00", ValueType::exact(15, 2), "(FIDO=29300.00)"},
        CasoValore{"FIDO", "1.234,50", ValueType::exact(15, 2), "(FIDO=1234.50)"},
        CasoValore{"FIDO", "12,3,4", ValueType::exact(15, 2), nullptr,
                   "Valore non valido per il campo FIDO: \"12,3,4\" non è un numero (la virgola separa i decimali)"},
        CasoValore{"FIDO", "", ValueType::exact(15, 2), "(FIDO IS NULL)"},
        CasoValore{"DATA", "29/02/2024", ValueType::date(), "(DATA='29/02/2024')"},
        CasoValore{"DATA", "30/02/2024", ValueType::date(), nullptr,
                   "Valore non valido per il campo DATA: \"30/02/2024\" non è una data valida (gg/mm/aaaa)"},
        CasoValore{"COGNOME", "D'ANGELO", ValueType::text(40), "(COGNOME='D''ANGELO')"},
        CasoValore{"COGNOME", "", ValueType::text(40), "(COGNOME='')"}));

} // namespace
