// The search of the grid as text: conditions, orders, the search in all
// columns, the record filter, the table of the Query action and the reading
// of a date.

#include "grid/Ricerca.h"
#include "grid/RiscritturaSql.h"

#include "db/Column.h"

#include <gtest/gtest.h>

using namespace vardof::grid;

namespace {
// Builds the parameters of one text or number search on a column expression, ascending by default;
// fields it does not set, such as caratteri and the date ones, keep the defaults of
// ParametriRicerca.
ParametriRicerca parametri(const char *espressione, ClasseCampo classe, const QString &testo, bool upper, int tipo,
                           int ordine = OrdineCrescente)
{
    ParametriRicerca p;
    p.espressione = QString::fromLatin1(espressione);
    p.classe = classe;
    p.testo = testo;
    p.upper = upper;
    p.tipo = tipo;
    p.ordine = ordine;
    return p;
}

// The same of a text column 25 characters long.
ParametriRicerca lungo(ParametriRicerca p)
{
    // p is taken by value, so only the returned copy gets the length. A set caratteri is what
    // turns ordineRicerca's output into the CAST ... COLLATE form in the testoAlfabetico cases.
    p.caratteri = 25;
    return p;
}
} // namespace

// One case of corpoCondizione: nome names the generated test, p is the input, and corpo is the
// exact expected text, where an empty corpo means no condition at all.
struct CondizioneCase
{
    const char *nome;
    ParametriRicerca p;
    QString corpo;
};

class Condizioni : public ::testing::TestWithParam<CondizioneCase>
{ };

TEST_P(Condizioni, composeTheSearchLine)
{
    // The whole string is compared, so spacing, parentheses and quoting are all part of what is
    // checked.
    EXPECT_EQ(corpoCondizione(GetParam().p), GetParam().corpo);
}

// Builds a date-mode search on T.DATA from two dates typed day first. The expected conditions
// write them month first, so "01/02/2023" becomes '02/01/2023'.
ParametriRicerca data(const char *d1, const char *d2, ClasseCampo classe = ClasseCampo::Data)
{
    ParametriRicerca p;
    p.espressione = QStringLiteral("T.DATA");
    p.classe = classe;
    p.modoData = true;
    p.data1 = QString::fromLatin1(d1);
    p.data2 = QString::fromLatin1(d2);
    return p;
}

// Upper case applies only to Stringa: the literal is upper-cased and the expression wrapped in
// UPPER, while Numerico ignores the flag. Contiene puts % on both sides and IniziaCon only after.
// A pasted quote is doubled, so O'Neil gives 'O''NEIL', and empty text gives an empty body. Two
// dates are joined by AND with no spaces. An empty first date yields nothing even when a second is
// given, and "7/3/1999" shows single digits padded to '03/07/1999'.
INSTANTIATE_TEST_SUITE_P(
    Cases, Condizioni,
    ::testing::Values(
        CondizioneCase{"contieneMaiuscolo", parametri("STOQUER.TITOLO", ClasseCampo::Stringa, "abc", true, Contiene),
                       "(UPPER(STOQUER.TITOLO) LIKE '%ABC%')"},
        CondizioneCase{"maggioreUguale", parametri("T.NOME", ClasseCampo::Stringa, "Ro", true, MaggioreUguale),
                       "(UPPER(T.NOME) >= 'RO')"},
        CondizioneCase{"iniziaCon", parametri("T.NOME", ClasseCampo::Stringa, "Ro", true, IniziaCon),
                       "(UPPER(T.NOME) LIKE 'RO%')"},
        CondizioneCase{"senzaUpper", parametri("T.NOME", ClasseCampo::Stringa, "Ro", false, Contiene),
                       "(T.NOME LIKE '%Ro%')"},
        CondizioneCase{"numeroIgnoraUpper", parametri("T.NUM", ClasseCampo::Numerico, "12", true, MaggioreUguale),
                       "(T.NUM >= '12')"},
        CondizioneCase{"numeroContiene", parametri("T.NUM", ClasseCampo::Numerico, "12", true, Contiene),
                       "(T.NUM LIKE '%12%')"},
        CondizioneCase{"accentoAcuto",
                       parametri("T.NOME", ClasseCampo::Stringa, QString::fromUtf8("O´Neil"), true, Contiene),
                       QString::fromUtf8("(UPPER(T.NOME) LIKE '%O´NEIL%')")},
        // A quote that reached the box anyway (pasted) cannot end the literal.
        CondizioneCase{"apiceIncollato", parametri("T.NOME", ClasseCampo::Stringa, "O'Neil", true, Contiene),
                       "(UPPER(T.NOME) LIKE '%O''NEIL%')"},
        CondizioneCase{"testoVuoto", parametri("T.NOME", ClasseCampo::Stringa, "", true, Contiene), ""},
        CondizioneCase{"dataSola", data("01/02/2023", ""), "(T.DATA >= '02/01/2023')"},
        CondizioneCase{"dataIntervallo", data("01/02/2023", "28/02/2023"),
                       "(T.DATA >= '02/01/2023')AND(T.DATA <= '02/28/2023')"},
        CondizioneCase{"dataVuota", data("", "28/02/2023"), ""},
        CondizioneCase{"timestamp", data("7/3/1999", "", ClasseCampo::Timestamp), "(T.DATA >= '03/07/1999')"}),
    [](const auto &info) { return std::string(info.param.nome); });

// conCondizione puts the body on a new line right after WHERE when the statement has none, and
// after AND when it has its own WHERE, with no space before the parenthesis.
TEST(Condizioni, followTheStatementsOwnWhere)
{
    const QString corpo = corpoCondizione(parametri("STOQUER.TITOLO", ClasseCampo::Stringa, "abc", true, Contiene));
    EXPECT_EQ(conCondizione("SELECT * FROM STOQUER", {corpo}),
              "SELECT * FROM STOQUER\nWHERE(UPPER(STOQUER.TITOLO) LIKE '%ABC%')");
    EXPECT_EQ(conCondizione("SELECT * FROM STOQUER\nWHERE CODICE1=0", {corpo}),
              "SELECT * FROM STOQUER\nWHERE CODICE1=0\nAND(UPPER(STOQUER.TITOLO) LIKE '%ABC%')");
}

struct OrdineCase
{
    const char *nome;
    ParametriRicerca p;
    QStringList righe;
};

class OrdiniRicerca : public ::testing::TestWithParam<OrdineCase>
{ };

TEST_P(OrdiniRicerca, followTheSortChoice)
{
    EXPECT_EQ(ordineRicerca(GetParam().p), GetParam().righe);
}

// NessunOrdine gives no lines whatever the rest. UPPER wraps the expression only for an upper-case
// Stringa search, never for Numerico, and DESC is appended for the descending order. Once
// caratteri is set, the CAST takes its length (25 gives VARCHAR(25)), and the collation form is
// used with or without upper.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrdiniRicerca,
    ::testing::Values(OrdineCase{"nessuno", parametri("T.A", ClasseCampo::Stringa, "x", true, 0, NessunOrdine), {}},
                      OrdineCase{"crescenteMaiuscolo",
                                 parametri("T.A", ClasseCampo::Stringa, "x", true, 0, OrdineCrescente),
                                 {"ORDER BY UPPER(T.A)"}},
                      OrdineCase{"decrescenteMaiuscolo",
                                 parametri("T.A", ClasseCampo::Stringa, "x", true, 0, OrdineDecrescente),
                                 {"ORDER BY UPPER(T.A) DESC"}},
                      OrdineCase{"crescenteSenzaUpper",
                                 parametri("T.A", ClasseCampo::Stringa, "x", false, 0, OrdineCrescente),
                                 {"ORDER BY T.A"}},
                      OrdineCase{"numero",
                                 parametri("T.N", ClasseCampo::Numerico, "1", true, 0, OrdineDecrescente),
                                 {"ORDER BY T.N DESC"}},
                      // A text column of known length: as a person reads, upper case or not.
                      OrdineCase{"testoAlfabetico",
                                 lungo(parametri("T.A", ClasseCampo::Stringa, "x", true, 0, OrdineDecrescente)),
                                 {"ORDER BY CAST(T.A AS VARCHAR(25) CHARACTER SET WIN1252) COLLATE WIN_PTBR DESC"}},
                      OrdineCase{"testoAlfabeticoSenzaUpper",
                                 lungo(parametri("T.A", ClasseCampo::Stringa, "x", false, 0, OrdineCrescente)),
                                 {"ORDER BY CAST(T.A AS VARCHAR(25) CHARACTER SET WIN1252) COLLATE WIN_PTBR"}}),
    [](const auto &info) { return std::string(info.param.nome); });

// corpoGenerica writes one CONTAINING line per non-empty name, so with {"T.A", "", "T.B"} the OR
// falls on T.B, the second line written. The lines are wrapped in "(" and ")" lines, and the text
// is upper-cased with quotes doubled ("l'x" gives 'L''X'). Names that are all empty give an empty
// list with no parentheses. Passed to conCondizione, each item becomes its own line after AND.
TEST(Generica, oneLinePerColumnWithAnOrigin)
{
    EXPECT_EQ(corpoGenerica({"T.A", "", "T.B"}, "x"),
              (QStringList{"(", "(T.A CONTAINING 'X')", "OR(T.B CONTAINING 'X')", ")"}));
    EXPECT_EQ(corpoGenerica({"", ""}, "x"), QStringList());
    EXPECT_EQ(corpoGenerica({"T.A"}, "l'x"), (QStringList{"(", "(T.A CONTAINING 'L''X')", ")"}));
    EXPECT_EQ(conCondizione("SELECT * FROM T WHERE K=1", corpoGenerica({"T.A", "T.B"}, "x")),
              "SELECT * FROM T WHERE K=1\nAND(\n(T.A CONTAINING 'X')\nOR(T.B CONTAINING 'X')\n)");
}

// One record-filter case: v is the row's value, t the typed text, and accettato whether
// accettaValore keeps the row.
struct FiltroCase
{
    const char *v;
    const char *t;
    bool upper;
    int tipo;
    bool accettato;
};

class Filtro : public ::testing::TestWithParam<FiltroCase>
{ };

TEST_P(Filtro, acceptsAsTheSearchTypeSays)
{
    const FiltroCase &c = GetParam();
    EXPECT_EQ(accettaValore(c.v, c.t, c.upper, c.tipo), c.accettato) << c.v << " / " << c.t;
}

// With upper, "Rossi" passes MaggioreUguale against "ro"; without it, the same pair is refused,
// and Contiene with "OS" behaves the same way. An empty text is refused by Contiene for "Rossi",
// yet an empty value with an empty text passes IniziaCon.
INSTANTIATE_TEST_SUITE_P(Cases, Filtro,
                         ::testing::Values(FiltroCase{"Rossi", "ro", true, MaggioreUguale, true},
                                           FiltroCase{"Bianchi", "ro", true, MaggioreUguale, false},
                                           FiltroCase{"Rossi", "ro", false, MaggioreUguale, false},
                                           FiltroCase{"Rossi", "OS", true, Contiene, true},
                                           FiltroCase{"Rossi", "OS", false, Contiene, false},
                                           FiltroCase{"Rossi", "", true, Contiene, false},
                                           FiltroCase{"Rossi", "ros", true, IniziaCon, true},
                                           FiltroCase{"Rossi", "oss", true, IniziaCon, false},
                                           FiltroCase{"", "", true, IniziaCon, true}));

// The name is read only between the first two double quotes after an upper-case FROM, which may
// sit on a later line than SELECT. An unquoted name, a lower-case from, an unclosed quote or an
// empty list all give an empty name.
TEST(NomeTabella, betweenTheFirstTwoQuotesAfterFrom)
{
    EXPECT_EQ(nomeTabellaDaSql({"SELECT *", "FROM \"STOQUER\"", "WHERE 1=1"}), "STOQUER");
    EXPECT_EQ(nomeTabellaDaSql({"SELECT * FROM STOQUER"}), "");
    EXPECT_EQ(nomeTabellaDaSql({"select * from \"STOQUER\""}), "");
    EXPECT_EQ(nomeTabellaDaSql({"SELECT * FROM \"STOQUER"}), "");
    EXPECT_EQ(nomeTabellaDaSql({}), "");
}

struct LetturaDataCase
{
    const char *testo;
    QDate data;
};

class LetturaData : public ::testing::TestWithParam<LetturaDataCase>
{ };

TEST_P(LetturaData, dayFirst)
{
    const std::optional<QDate> d = leggiData(GetParam().testo);
    // value_or turns a rejected reading into an invalid QDate, so a rejection compares equal to
    // the expected QDate().
    EXPECT_EQ(d.value_or(QDate()), GetParam().data) << GetParam().testo;
}

// Day comes first, and one-digit days and months are read. A two-digit year 23 is taken as 2023.
// 31/02 is refused because that day does not exist, and a three-digit year, a missing year,
// letters and empty text are refused too.
INSTANTIATE_TEST_SUITE_P(Cases, LetturaData,
                         ::testing::Values(LetturaDataCase{"01/02/2023", QDate(2023, 2, 1)},
                                           LetturaDataCase{"1/2/2023", QDate(2023, 2, 1)},
                                           LetturaDataCase{"01/02/23", QDate(2023, 2, 1)},
                                           LetturaDataCase{"31/02/2023", QDate()},
                                           LetturaDataCase{"01/02/202", QDate()}, LetturaDataCase{"01/02", QDate()},
                                           LetturaDataCase{"aa/bb/cccc", QDate()}, LetturaDataCase{"", QDate()}));

TEST(ClasseCampo, byColumnType)
{
    // Only typeCode, and subType for the blob, are set on the column. The cases show TIME classed
    // as Stringa and a blob of sub-type 1 as BlobTesto.
    vardof::db::Column c;
    c.typeCode = vardof::db::TypeVarchar;
    EXPECT_EQ(classeCampo(c), ClasseCampo::Stringa);
    c.typeCode = vardof::db::TypeInteger;
    EXPECT_EQ(classeCampo(c), ClasseCampo::Numerico);
    c.typeCode = vardof::db::TypeDouble;
    EXPECT_EQ(classeCampo(c), ClasseCampo::Numerico);
    c.typeCode = vardof::db::TypeDate;
    EXPECT_EQ(classeCampo(c), ClasseCampo::Data);
    c.typeCode = vardof::db::TypeTimestamp;
    EXPECT_EQ(classeCampo(c), ClasseCampo::Timestamp);
    c.typeCode = vardof::db::TypeTime;
    EXPECT_EQ(classeCampo(c), ClasseCampo::Stringa);
    c.typeCode = vardof::db::TypeBlob;
    c.subType = 1;
    EXPECT_EQ(classeCampo(c), ClasseCampo::BlobTesto);
}
