// The reader of spreadsheets: what each kind of cell becomes, the rows as
// the sheet numbers them, the choice of a sheet, and the workbooks refused
// whole (not what the extension says, encrypted, damaged, cut).

#include "FogliDiProva.h"

#include "sheets/LettoreFoglio.h"

#include "support/TempDir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace vardof::sheets {
namespace {

// "numero: kind text | kind text" per row, for the comparisons.
QStringList righe(LettoreFoglio &l)
{
    // The names are indexed by the cell's tipo, so their order has to follow the order of those
    // values.
    static const char *const tipi[] = {"vuota", "numero", "data", "ora", "dataora", "testo", "booleano", "errore"};
    QStringList out;
    qint64 n = 0;
    std::vector<Cella> celle;
    // leggiRiga sets n to the sheet's number for the row and fills celle. A row with no cells
    // still appears, as "3: ", because the join of nothing is empty.
    while (l.leggiRiga(n, celle)) {
        QStringList c;
        for (const Cella &x : celle)
            c << QString::fromLatin1(tipi[x.tipo]) + u' ' + x.testo;
        out << QString::number(n) + QStringLiteral(": ") + c.join(QStringLiteral(" | "));
    }
    return out;
}

// memorizzato is the text of a number as the file stores it. letto is what testoNumero should
// give, with a decimal comma, or "<no>" when it gives nothing.
struct NumeroCase
{
    const char *memorizzato;
    const char *letto;
};

class NumeriDelFoglio : public ::testing::TestWithParam<NumeroCase>
{ };

TEST_P(NumeriDelFoglio, areTheDigitsStored)
{
    // value_or makes a refused input compare as "<no>", so one expectation covers both the numbers
    // and the refusals.
    EXPECT_EQ(testoNumero(QString::fromLatin1(GetParam().memorizzato)).value_or(QStringLiteral("<no>")),
              QString::fromLatin1(GetParam().letto));
}

// The cases cover several rules. Trailing zeros go ("1500.50" gives "1500,5"). Fractions are
// rounded to 15 significant digits ("1.2345678901234567" gives "1,23456789012346"). Exponents are
// written out in full ("1E+21"). "-0" reads as "0".
INSTANTIATE_TEST_SUITE_P(
    Casi, NumeriDelFoglio,
    ::testing::Values(NumeroCase{"42", "42"}, NumeroCase{"1500.5", "1500,5"}, NumeroCase{"-0.25", "-0,25"},
                      NumeroCase{"1500.50", "1500,5"}, NumeroCase{"0.30000000000000004", "0,3"},
                      NumeroCase{"1.2345678901234567", "1,23456789012346"}, NumeroCase{"1E-3", "0,001"},
                      NumeroCase{"1.5E+3", "1500"}, NumeroCase{"1E+21", "1000000000000000000000"},
                      // A whole number keeps every digit: a code, not an amount.
                      NumeroCase{"12345678901234567", "12345678901234567"}, NumeroCase{"0", "0"}, NumeroCase{"-0", "0"},
                      NumeroCase{"0.99999999999999999", "1"}, NumeroCase{"abc", "<no>"}, NumeroCase{"", "<no>"}));

class Lettore : public ::testing::Test
{
protected:
    // Every file a test writes is placed inside m_dir, under the name given.
    QString file(const char *nome) const { return m_dir.file(QString::fromLatin1(nome)); }
    vardof::test::TempDir m_dir;
};

// Formats: 0 General, 1 a date (14), 2 date and time (22), 3 a custom time
// "hh:mm", 4 a custom date "dd/mm/yyyy", 5 a currency with a colour.
// 6 "General" written as a format of its own (LibreOffice does), 7 a
// number with an exponent.
const QList<int> kFormati{0, 14, 22, 164, 165, 166, 167, 168};
// The five codes take ids 164 to 168 in order, matching the last five entries of kFormati. The
// &quot; stays as written because scriviXlsx puts codes into the attribute unescaped.
const QStringList kCodici{"hh:mm", "dd/mm/yyyy", "[Red]#,##0.00\\ &quot;€&quot;", "General", "0.00E+00"};

TEST_F(Lettore, readsEveryKindOfCell)
{
    // The three shared strings cover "007" kept as text rather than a number, rich-text runs
    // joined with the phonetic rPh dropped, and preserved spaces with _x000D_ read as a carriage
    // return.
    test::scriviXlsx(
        file("prova.xlsx"),
        {{QStringLiteral("Listino"),
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>in linea</t></is></c>"
          "<c r=\"C1\" t=\"s\"><v>1</v></c></row>"
          "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\"><v>1500.5</v></c><c r=\"C2\" "
          "s=\"1\"><v>44359</v></c>"
          "<c r=\"D2\" s=\"2\"><v>44359.4375</v></c><c r=\"E2\" s=\"3\"><v>0.5</v></c><c r=\"F2\" "
          "s=\"4\"><v>44360</v></c>"
          "<c r=\"G2\" s=\"5\"><v>12.5</v></c><c r=\"H2\" t=\"b\"><v>1</v></c><c r=\"I2\" s=\"6\" t=\"n\"><v>7</v></c>"
          "<c r=\"J2\" s=\"7\"><v>1500</v></c></row>"
          // Row 3 is not there: an empty row in the middle.
          "<row r=\"4\"><c r=\"A4\"><f>B2*2</f><v>3001</v></c><c r=\"C4\" t=\"e\"><v>#DIV/0!</v></c>"
          "<c r=\"D4\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>"
          // A row with styles but no values after the last: no row.
          "<row r=\"9\"><c r=\"A9\" s=\"1\"/></row>"}},
        {"<t>007</t>", "<r><t>ric</t></r><r><t>co</t></r><rPh><t>x</t></rPh>",
         "<t xml:space=\"preserve\"> a_x000D_b </t>"},
        kFormati, kCodici);
    LettoreFoglio l;
    ASSERT_TRUE(l.apri(file("prova.xlsx"))) << qPrintable(l.errore());
    EXPECT_EQ(l.fogli(), QStringList{QStringLiteral("Listino")});
    // A few expectations are worked out here. The serial 44359.4375 is 12/06/2021 plus 0.4375 × 24
    // = 10.5 hours, so 10:30:00. With "hh:mm", 0.5 is 12:00:00. The coloured currency and the
    // exponent format still read as plain numbers. The cached value of a formula is what is read.
    // The missing B4 becomes an empty cell between A4 and C4.
    EXPECT_EQ(righe(l), (QStringList{
                            "1: testo 007 | testo in linea | testo ricco",
                            "2: testo  a\rb  | numero 1500,5 | data 12/06/2021 | dataora 12/06/2021 10:30:00 | "
                            "ora 12:00:00 | data 13/06/2021 | numero 12,5 | booleano 1 | numero 7 | numero 1500",
                            "3: ",
                            "4: numero 3001 | vuota  | errore #DIV/0! | testo ab",
                        }));
    EXPECT_TRUE(l.errore().isEmpty());
    // The count is 4, not 9: row 9 holds only a styled cell with no value, so it ends nothing.
    EXPECT_EQ(l.contaRighe(), 4);
    // Counting the rows must not use up the reading: a second pass gives all 4 again.
    EXPECT_EQ(righe(l).size(), 4); // read again after the count
}

struct DataCase
{
    const char *seriale;
    bool sistema1904;
    const char *letto;
};

class DateDelFoglio : public Lettore, public ::testing::WithParamInterface<DataCase>
{ };

TEST_P(DateDelFoglio, countFromTheWorkbooksDay)
{
    const DataCase &c = GetParam();
    // Cell A1 has s="1", and formati {0, 14} makes that entry numFmtId 14, a date, so each serial
    // is read as a date where it can be.
    test::scriviXlsx(
        file("d.xlsx"),
        {{QStringLiteral("F"), QByteArray("<row r=\"1\"><c r=\"A1\" s=\"1\"><v>") + c.seriale + "</v></c></row>"}}, {},
        {0, 14}, {}, c.sistema1904);
    LettoreFoglio l;
    ASSERT_TRUE(l.apri(file("d.xlsx")));
    EXPECT_EQ(righe(l), QStringList{QStringLiteral("1: ") + QString::fromLatin1(c.letto)});
}

// The 1904 cases move the start of the count: 0 is 01/01/1904, and 44359 − 1462 = 42897 is the
// same 12/06/2021 the 1900 system reaches from 44359. Serial 60 and negative serials stay numbers.
INSTANTIATE_TEST_SUITE_P(
    Casi, DateDelFoglio,
    ::testing::Values(DataCase{"1", false, "data 01/01/1900"}, DataCase{"59", false, "data 28/02/1900"},
                      // The 29/02/1900 the 1900 system counts but never was: no date.
                      DataCase{"60", false, "numero 60"}, DataCase{"61", false, "data 01/03/1900"},
                      DataCase{"44359", false, "data 12/06/2021"}, DataCase{"0", true, "data 01/01/1904"},
                      DataCase{"42897", true, "data 12/06/2021"}, DataCase{"-1", false, "numero -1"}));

// Markup a writer may use that the rows must read through: comments,
// CDATA, a ">" inside a quoted value, entities and line ends as XML reads
// them, prefixed names, cells and rows without a reference, shared
// formulas; the count the same as the rows read.
struct MarkupCase
{
    const char *nome;
    QByteArray foglio; // the part whole when it starts with "<?xml"
    QStringList lette;
};

// Lets gtest name a failing case by its nome instead of dumping the struct's bytes.
void PrintTo(const MarkupCase &c, std::ostream *os)
{
    *os << c.nome;
}

class MarkupDelFoglio : public Lettore, public ::testing::WithParamInterface<MarkupCase>
{ };

TEST_P(MarkupDelFoglio, isReadAsXmlReadsIt)
{
    const MarkupCase &c = GetParam();
    // The third field sets intero when the part starts with "<?xml", so such a case provides its
    // own worksheet element and prefixes.
    test::scriviXlsx(file("m.xlsx"), {{QStringLiteral("F"), c.foglio, c.foglio.startsWith("<?xml")}});
    LettoreFoglio l;
    ASSERT_TRUE(l.apri(file("m.xlsx"))) << qPrintable(l.errore());
    // The count is checked before the rows are read, and it must equal the number of rows read.
    EXPECT_EQ(l.contaRighe(), c.lette.size()) << qPrintable(l.errore());
    EXPECT_EQ(righe(l), c.lette);
    EXPECT_TRUE(l.errore().isEmpty()) << qPrintable(l.errore());
}

// A few cases depend on how rows and cells are placed. In the comment case, row 2 shows up as "2:
// " only because row 3 follows it; the commented row 9 is neither read nor counted. In the cases
// without a reference, rows take the next number and a cell follows the one before it, so after C3
// comes D3. An empty <v/> gives empty text for t="str", but no cell at all for a number.
INSTANTIATE_TEST_SUITE_P(
    Casi, MarkupDelFoglio,
    ::testing::Values(
        MarkupCase{"a row inside a comment",
                   "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><!-- <row r=\"2\"><c r=\"A2\"><v>2</v></c></row> -->"
                   "<row r=\"3\"><c r=\"A3\"><v>3</v></c></row><!-- <row r=\"9\"><c r=\"A9\"><v>9</v></c></row> -->",
                   {"1: numero 1", "2: ", "3: numero 3"}},
        MarkupCase{"a comment and CDATA inside a text",
                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a<!-- x --><![CDATA[<b> & ]]>c</t></is></c>"
                   "<c r=\"B1\" t=\"str\"><f>A1</f><v><![CDATA[1 > 0]]></v></c></row>",
                   {"1: testo a<b> & c | testo 1 > 0"}},
        MarkupCase{"a > inside a quoted value",
                   "<row r=\"1\" x:nota='a > b'><c r=\"A1\" t=\"str\" x:nota=\"<c>\"><v>ok</v></c></row>",
                   {"1: testo ok"}},
        MarkupCase{"entities and line ends",
                   "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&lt;&amp;&#233;&#x20AC;&quot;&apos;&gt; &nbsp;</v></c>"
                   "<c r=\"B1\" t=\"inlineStr\"><is><t>a\r\nb\rc\nd</t></is></c></row>",
                   {"1: testo <&é€\"'> &nbsp; | testo a\nb\nc\nd"}},
        MarkupCase{"prefixed names",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<x:worksheet "
                   "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                   "<x:row r=\"1\"><x:c r=\"B1\"><x:v>5</x:v></x:c></x:row></x:sheetData></x:worksheet>",
                   {"1: vuota  | numero 5"}},
        MarkupCase{"rows and cells without a reference",
                   "<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>b</t></is></c></row><row/>"
                   "<row><c r=\"C3\"><v>3</v></c><c><v>4</v></c></row>",
                   {"1: numero 1 | testo b", "2: ", "3: vuota  | vuota  | numero 3 | numero 4"}},
        MarkupCase{"shared formulas and an empty value",
                   "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">B1*2</f><v>4</v></c></row>"
                   "<row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>6</v></c><c r=\"B2\" t=\"str\"><v/></c>"
                   "</row><row r=\"3\"><c r=\"A3\"><v></v></c></row>",
                   {"1: numero 4", "2: numero 6 | testo ", "3: "}}));

TEST_F(Lettore, choosesASheetByNameOrNumber)
{
    // Sheet "Clienti" starts at row 2, so row 1 is read as an empty row.
    test::scriviXlsx(file("due.xlsx"), {{QStringLiteral("Primo"), "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"},
                                        {QStringLiteral("Clienti"), "<row r=\"2\"><c r=\"B2\"><v>2</v></c></row>"}});
    LettoreFoglio l;
    // The name "clienti" finds "Clienti", so the match ignores case; nomeFoglio returns the
    // sheet's own spelling.
    ASSERT_TRUE(l.apri(file("due.xlsx"), QStringLiteral("clienti")));
    EXPECT_EQ(l.nomeFoglio(), QStringLiteral("Clienti"));
    EXPECT_EQ(righe(l), (QStringList{"1: ", "2: vuota  | numero 2"}));
    // The same reader is opened again, and "1" chooses the first sheet by its position.
    ASSERT_TRUE(l.apri(file("due.xlsx"), QStringLiteral("1")));
    EXPECT_EQ(righe(l), (QStringList{"1: numero 1"}));
    // There are only two sheets, so "3" is refused. The message names the file and lists the
    // sheets in workbook order.
    EXPECT_FALSE(l.apri(file("due.xlsx"), QStringLiteral("3")));
    EXPECT_EQ(l.errore(),
              QStringLiteral("Il foglio \"3\" non c'è nel file \"%1\" (fogli: Primo, Clienti)").arg(file("due.xlsx")));
}

TEST_F(Lettore, readsAnOdsWithItsRepetitions)
{
    // The ODS covers several rules. number-columns-repeated="2" gives two empty cells. The value
    // comes from office:value, not from the shown "1.500,50". <text:s text:c="2"/> gives two
    // spaces. Two <text:p> are joined by a newline. A covered cell reads as empty.
    test::scriviOds(
        file("p.ods"),
        {{QStringLiteral("Uno"),
          "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>007</text:p></table:table-cell>"
          "<table:table-cell table:number-columns-repeated=\"2\"/>"
          "<table:table-cell office:value-type=\"float\" "
          "office:value=\"1500.5\"><text:p>1.500,50</text:p></table:table-cell>"
          "</table:table-row>"
          "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
          "<table:table-row table:number-rows-repeated=\"2\">"
          "<table:table-cell office:value-type=\"date\" office:date-value=\"2021-06-12\"/>"
          "<table:table-cell office:value-type=\"date\" office:date-value=\"2021-06-12T10:30:00\"/>"
          "<table:table-cell office:value-type=\"time\" office:time-value=\"PT10H30M00S\"/>"
          "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>"
          "<table:covered-table-cell/>"
          "<table:table-cell office:value-type=\"string\"><text:p>a<text:s "
          "text:c=\"2\"/>b</text:p><text:p>c</text:p></table:table-cell>"
          "</table:table-row>"
          "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
          "table:number-columns-repeated=\"1024\"/></table:table-row>"},
         {QStringLiteral("Due"), "<table:table-row><table:table-cell office:value-type=\"percentage\" "
                                 "office:value=\"0.15\"/></table:table-row>"}});
    LettoreFoglio l;
    ASSERT_TRUE(l.apri(file("p.ods"))) << qPrintable(l.errore());
    EXPECT_EQ(l.fogli(), (QStringList{"Uno", "Due"}));
    const QString riga = QStringLiteral(
        "data 12/06/2021 | dataora 12/06/2021 10:30:00 | ora 10:30:00 | booleano 0 | vuota  | testo a  b\nc");
    // Rows 2 and 3 come from the first repeated row, and rows 4 and 5 are the second repeated row
    // twice over. The final 1048000 empty rows are neither read nor counted, so the count is 5.
    EXPECT_EQ(righe(l), (QStringList{"1: testo 007 | vuota  | vuota  | numero 1500,5", "2: ", "3: ", "4: " + riga,
                                     "5: " + riga}));
    EXPECT_EQ(l.contaRighe(), 5);
    ASSERT_TRUE(l.apri(file("p.ods"), QStringLiteral("Due")));
    EXPECT_EQ(righe(l), (QStringList{"1: numero 0,15"}));
}

TEST_F(Lettore, anEmptySheetHasNoRows)
{
    // An empty sheetData gives a count of 0 and no row at all, not even an empty one.
    test::scriviXlsx(file("vuoto.xlsx"), {{QStringLiteral("F"), ""}});
    LettoreFoglio l;
    ASSERT_TRUE(l.apri(file("vuoto.xlsx")));
    EXPECT_EQ(l.contaRighe(), 0);
    EXPECT_TRUE(righe(l).isEmpty());
}

// A sheet larger than the pieces its entry is inflated in: every row, in
// order, the count the same.
TEST_F(Lettore, readsASheetLargerThanOnePieceWhole)
{
    QByteArray r;
    for (int i = 1; i <= 20000; ++i)
        r += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>"
             + QByteArray::number(i) + "</v></c><c r=\"B" + QByteArray::number(i) + "\" t=\"inlineStr\"><is><t>riga "
             + QByteArray::number(i) + "</t></is></c></row>";
    test::scriviXlsx(file("grande.xlsx"), {{QStringLiteral("F"), r}});
    LettoreFoglio l;
    ASSERT_TRUE(l.apri(file("grande.xlsx")));
    EXPECT_EQ(l.contaRighe(), 20000);
    qint64 n = 0, attesa = 0;
    std::vector<Cella> celle;
    while (l.leggiRiga(n, celle)) {
        ++attesa;
        // Row numbers must run 1, 2, 3, … with no gap or repeat. ASSERT stops at the first row
        // that breaks this, rather than reporting thousands of failures.
        ASSERT_EQ(n, attesa);
        ASSERT_EQ(celle.size(), 2u);
        ASSERT_EQ(celle[0].testo, QString::number(attesa));
        ASSERT_EQ(celle[1].testo, QStringLiteral("riga ") + QString::number(attesa));
    }
    EXPECT_TRUE(l.errore().isEmpty()) << qPrintable(l.errore());
    EXPECT_EQ(attesa, 20000);
}

struct RifiutoCase
{
    const char *nome;
    const char *file;
    // scrivi writes the refused file at the path the test passes to it.
    std::function<void(const QString &)> scrivi;
    // Each message starts with "Il file \"<path>\" " followed by this text, and only that start is
    // compared.
    const char *inizio; // what errore() says after the file's name
};

void PrintTo(const RifiutoCase &c, std::ostream *os)
{
    *os << c.nome;
}

class Rifiutati : public Lettore, public ::testing::WithParamInterface<RifiutoCase>
{ };

QByteArray contenuto(const QString &percorso)
{
    QFile f(percorso);
    // If the file cannot be opened, readAll gives an empty array.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void sovrascrivi(const QString &percorso, const QByteArray &b)
{
    QFile f(percorso);
    // Truncate shortens a longer earlier file to exactly b.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(b);
}

// A workbook whose sheet is large enough to be read in several pieces.
void grande(const QString &percorso)
{
    QByteArray r;
    for (int i = 1; i <= 3000; ++i)
        r += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>"
             + QByteArray::number(i * 7919 % 1000003) + "</v></c></row>";
    test::scriviXlsx(percorso, {{QStringLiteral("F"), r}});
}

TEST_P(Rifiutati, areRefusedWhole)
{
    const RifiutoCase &c = GetParam();
    const QString percorso = file(c.file);
    c.scrivi(percorso);
    LettoreFoglio l;
    // apri alone may succeed on a file damaged deep inside. Only counting the whole sheet reaches
    // the damage, and a negative count is taken as a refusal too.
    bool letto = l.apri(percorso);
    if (letto)
        letto = l.contaRighe() >= 0; // a damage deep inside shows when the whole sheet is read
    EXPECT_FALSE(letto);
    EXPECT_TRUE(l.errore().startsWith(QStringLiteral("Il file \"%1\" %2").arg(percorso, QString::fromUtf8(c.inizio))))
        << qPrintable(l.errore());
}

INSTANTIATE_TEST_SUITE_P(
    Casi, Rifiutati,
    ::testing::Values(
        RifiutoCase{"a CSV named xlsx", "listino.xlsx",
                    [](const QString &p) { sovrascrivi(p, "CODICE;PREZZO\r\nA;1,50\r\n"); },
                    "non è un file XLSX: il contenuto non corrisponde all'estensione"},
        RifiutoCase{"an ODS named xlsx", "listino.xlsx",
                    [](const QString &p) {
                        // A real ODS under an .xlsx name must still be refused: the check is on
                        // the content, not only on whether the file is a zip.
                        test::scriviOds(p, {{"F", ""}});
                    },
                    "non è un file XLSX"},
        RifiutoCase{"an XLSX named ods", "listino.ods",
                    [](const QString &p) {
                        test::scriviXlsx(p, {{"F", ""}});
                    },
                    "non è un file ODS"},
        RifiutoCase{"an XLSX named xls", "listino.xls",
                    [](const QString &p) {
                        test::scriviXlsx(p, {{"F", ""}});
                    },
                    "non è un file XLS"},
        RifiutoCase{"an empty file", "listino.xlsx", [](const QString &p) { sovrascrivi(p, ""); }, "è vuoto"},
        RifiutoCase{"an encrypted XLSX", "listino.xlsx", [](const QString &p) { test::scriviCifrato(p); },
                    "è protetto da password"},
        RifiutoCase{"an encrypted ODS", "listino.ods",
                    [](const QString &p) {
                        test::scriviOds(p, {{"F", ""}}, true);
                    },
                    "è protetto da password"},
        RifiutoCase{"a zip cut short", "listino.xlsx",
                    [](const QString &p) {
                        grande(p);
                        // Only the first half of the bytes is kept, so the archive's closing
                        // directory at the end is lost.
                        sovrascrivi(p, contenuto(p).left(contenuto(p).size() / 2));
                    },
                    "è danneggiato o incompleto"},
        RifiutoCase{"a damaged sheet", "listino.xlsx",
                    [](const QString &p) {
                        grande(p);
                        QByteArray b = contenuto(p);
                        // Inside the sheet's compressed data: its check fails.
                        const qsizetype i = b.indexOf("xl/worksheets/sheet1.xml") + 200;
                        for (qsizetype k = i; k < i + 40; ++k)
                            b[k] = char(b[k] ^ 0x5A);
                        sovrascrivi(p, b);
                    },
                    "è danneggiato o incompleto"},
        RifiutoCase{"a sheet whose rows stop halfway", "listino.xlsx",
                    [](const QString &p) {
                        // The sheet stops inside row 2, and the message names row 2 as the last
                        // one begun.
                        test::scriviXlsx(p, {{"F",
                                              "<?xml version=\"1.0\"?><worksheet><sheetData>"
                                              "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\">"
                                              "<c r=\"A2\"><v>2</v>",
                                              true}});
                    },
                    "è danneggiato o incompleto: il foglio si interrompe dopo la riga 2"},
        RifiutoCase{"a sheet without the end of its rows", "listino.xlsx",
                    [](const QString &p) {
                        // Row 1 is complete but </sheetData> never comes, so the message names row
                        // 1.
                        test::scriviXlsx(p, {{"F",
                                              "<?xml version=\"1.0\"?><worksheet><sheetData>"
                                              "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>",
                                              true}});
                    },
                    "è danneggiato o incompleto: il foglio si interrompe dopo la riga 1"},
        RifiutoCase{"a sheet in UTF-16", "listino.xlsx",
                    [](const QString &p) {
                        // Only the encoding declaration says UTF-16. The refusal rests on that
                        // declaration and names the sheet "F".
                        test::scriviXlsx(p, {{"F", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><worksheet/>", true}});
                    },
                    "è danneggiato o incompleto: il foglio \"F\" non è scritto in UTF-8"}));

} // namespace
} // namespace vardof::sheets
