/*
 * Runs Converti end to end. Each test writes a definition and a source into a temporary folder,
 * then checks the destination bytes, the anomalies collected by RecordingSink, the anomalies file
 * and the result flags. The Conversion fixture's convert() is the common path, and its file names
 * follow the rules Converti uses to find the definition and place the anomalies file. The cases
 * cover delimited and fixed-length definitions, line ends and code pages, and definitions that
 * stop the run without touching the previous destination. Output refused by a file size limit must
 * leave the previous files whole.
 */
#include "ConvertTestSupport.h"

#include "../platform/FileSizeLimit.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionTexts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

using namespace vardof::convert;
using namespace vardof::test;

namespace {

class Conversion : public ::testing::Test
{
protected:
    // The definition must share the source's base name with ".conf", and the anomalies file sits
    // in the source's folder; Converti finds both by these names.
    QString source() const { return m_dir.file(QStringLiteral("listino.txt")); }
    QString definition() const { return m_dir.file(QStringLiteral("listino.conf")); }
    QString destination() const { return m_dir.file(QStringLiteral("listino.dat")); }
    QString anomaliesFile() const { return m_dir.file(QStringLiteral("Anomalie.txt")); }

    // The definition lines are joined with CRLF. Only source and destination are reset here, so
    // options a test sets beforehand (replacement, header, skipFirstLine) reach the run.
    ConversionResult convert(const QList<QByteArray> &definitionLines, const QByteArray &sourceBytes)
    {
        writeBytes(definition(), crlf(definitionLines));
        writeBytes(source(), sourceBytes);
        m_options.source = source();
        m_options.destination = destination();
        return Converti(m_options, m_sink);
    }
    QByteArray output() const { return readBytes(destination()); }

    TempDir m_dir;
    // Kept across calls, so options set in a test persist into every convert() made by that test.
    ConversionOptions m_options;
    // One sink for the whole test; its anomalies and percents are what the assertions read.
    RecordingSink m_sink;
};

// ---- the two examples of the help window ---------------------------------------

TEST_F(Conversion, helpFixedLengthExample)
{
    const QByteArray line1 = "ART001        Vite M6x20      12,50extra";
    const QByteArray line2 = "ART002        Dado M6         12.50";
    // Fixed length: CODICE takes columns 1-14 and loses its trailing blanks. PRIMADES takes 15-27,
    // "Vite M6x20" plus blanks. PRLISINVAL takes 28-35, "   12,50" with the blanks removed, so
    // "extra" at 36 is never read.
    const auto result =
        convert({"[LUNGHEZZAFISSA]", "1;CODICE;1;14;A;", "2;CODICEFORN;Costante;'2061';A;", "3;PRIMADES;15;13;A;",
                 "4;SECONDADES;0;0;A;", "5;PRLISINVAL;28;8;N;", "6;CODICEVAL;0;0;N;"},
                line1 + "\r\n" + line2 + "\r\n");
    EXPECT_TRUE(result.completed) << result.error.toStdString();
    EXPECT_EQ(output(), crlf({"ART001;2061;Vite M6x20;;12,50;0;", "ART002;2061;Dado M6;;0;0;"}));
    EXPECT_EQ(result.anomalyCount, m_sink.anomalies.size());
    EXPECT_EQ(m_sink.anomalies,
              QStringList{QStringLiteral("Riga n. 2, Colonna PRLISINVAL, Il dato: \"12.50\" non è numerico")});
}

TEST_F(Conversion, helpDelimitedExample)
{
    // Field 4 cut at (1,25) is "Vite autofilettante inox " with its trailing blank trimmed, and
    // (26,25) gives the rest. NOTE starts at 'l' of "catalogo"; PPI moves back to the blank at 5,
    // giving " catalogo 2024". 1+' '+2 gives "12,50" + " " + "  AB123" = "12,50   AB123". The
    // numbers 13 and 20 leave no gaps: one value is written per definition line, in order.
    const auto result =
        convert({"[CSV]", "1;CODICE;2[NOBLANKINI];A;", "2;CODICEFORN;'2061';A;", "3;CODICEART2;0;A;",
                 "4;PRIMADESCRIZIONE;4(1,25);A;", "5;SECONDADESCRIZIONE;4(26,25);A;", "6;PREZZOLISTINOINVALUTA;1;N;",
                 "13;NOTE;7(10,50)PPI;A;", "20;CAMPI_CONCATENATI;1+' '+2;A;"},
                "12,50;  AB123 ;x;Vite autofilettante inox A2 testa svasata piana;;;Vedi catalogo 2024;\r\n"
                "1.234;X\n");
    EXPECT_TRUE(result.completed) << result.error.toStdString();
    EXPECT_EQ(output(),
              crlf({"AB123;2061;;Vite autofilettante inox;A2 testa svasata piana;12,50; catalogo 2024;12,50   AB123;",
                    "X;2061;;;;0;;1.234 X;"}));
    EXPECT_EQ(result.anomalyCount, m_sink.anomalies.size());
    EXPECT_EQ(m_sink.anomalies, QStringList{QStringLiteral(
                                    "Riga n. 2, Colonna PREZZOLISTINOINVALUTA, Il dato: \"1.234\" non è numerico")});
}

// ---- one definition applied to one source line -------------------------------

struct FieldCase
{
    // One definition line, one source line, and the single output line expected.
    const char *definitionLine;
    const char *sourceLine;
    const char *expected;
};

class DelimitedField : public Conversion, public ::testing::WithParamInterface<FieldCase>
{ };
TEST_P(DelimitedField, writesTheValueTheDefinitionAsksFor)
{
    // Each case uses a one-line definition and a one-line source ending in CRLF.
    const auto result = convert({"[CSV]", GetParam().definitionLine}, QByteArray(GetParam().sourceLine) + "\r\n");
    ASSERT_TRUE(result.completed) << result.error.toStdString();
    EXPECT_EQ(output(), crlf({GetParam().expected}));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, DelimitedField,
    ::testing::Values(
        // keep the first word whole: back to the blank before the word
        FieldCase{"1;F;1(6,3)PPI;A;", "ABC DEFGH", " DE;"},
        FieldCase{"1;F;1[NOBLANKINI](6,3)PPI;A;", "ABC DEFGH", "DE;"},
        FieldCase{"1;F;1(6,3)PPI[NOBLANKINI];A;", "ABC DEFGH", "DE;"}, FieldCase{"1;F;1(2,2)PPI;A;", "ABC DEF", "AB;"},
        FieldCase{"1;F;1(5,3)PPI;A;", "ABC DEFGH", "DEF;"},
        // keep the last word whole: the cut word goes, the blank before it is trimmed
        FieldCase{"1;F;1(1,8)UPI;A;", "HELLO WORLD FOO", "HELLO;"},
        FieldCase{"1;F;1(1,11)UPI;A;", "HELLO WORLD FOO", "HELLO WORLD;"},
        FieldCase{"1;F;1(1,40)UPI;A;", "HELLO WORLD FOO", "HELLO WORLD FOO;"},
        FieldCase{"1;F;1(1,3)UPI;A;", "ABCDEFGH", "A;"},
        // plain ranges
        FieldCase{"1;F;1(1,25);A;", "ABC DEFGH", "ABC DEFGH;"}, FieldCase{"1;F;1(3,3);A;", "ABC", "C;"},
        FieldCase{"1;F;1(5,3);A;", "ABC", ";"}, FieldCase{"1;F;1(x,3);A;", "ABC DEFGH", "ABC;"},
        FieldCase{"1;F;2(2,3);A;", "A;BCDEF", "CDE;"},
        // a range applies to text only: numbers and dates take the whole field
        FieldCase{"1;F;1(1,2);N;", "1234", "1234;"},
        // blanks: trailing always go, leading only with the tag
        FieldCase{"1;F;1;A;", "  ABC  ", "  ABC;"}, FieldCase{"1;F;1[NOBLANKINI];A;", "  ABC  ", "ABC;"},
        // concatenation stops at the first empty term
        FieldCase{"1;F;1+'-'+2;A;", "A;B", "A-B;"}, FieldCase{"1;F;2+1+;A;", "A;B", "BA;"},
        FieldCase{"1;F;1+' '+2;A;", ";B", " B;"}, FieldCase{"1;F;'CO''ST';A;", "A", "COST;"},
        FieldCase{"1;F;'2061';N;", "A", "2061;"},
        // empty fields by type
        FieldCase{"1;F;0;A;", "A", ";"}, FieldCase{"1;F;0;N;", "A", "0;"}, FieldCase{"1;F;0;D;", "A", ";"},
        // numbers and dates: blanks out, then checked, written as they were
        FieldCase{"1;F;1;N;", "1 234,50", "1234,50;"}, FieldCase{"1;F;1;N;", "12.50", "0;"},
        FieldCase{"1;F;1;D;", " 25/03/2024 ", "25/03/2024;"}, FieldCase{"1;F;1;D;", "31/02/2024", ";"},
        // without its final ";" the type is lost: the value goes through untouched
        FieldCase{"5;X;1;N", " 12.5 ", " 12.5 ;"},
        // a field the line lacks but the definitions cover reads empty
        FieldCase{"1;F;1;A;", "", ";"},
        // bytes of the code page pass through unchanged
        FieldCase{"1;F;1;A;", "Caff\xe8 \x80 5", "Caff\xe8 \x80 5;"}));

class FixedField : public Conversion, public ::testing::WithParamInterface<FieldCase>
{ };
TEST_P(FixedField, writesTheValueTheDefinitionAsksFor)
{
    // Fixed-length lines read number;name;start;length;type;.
    const auto result =
        convert({"[LUNGHEZZAFISSA]", GetParam().definitionLine}, QByteArray(GetParam().sourceLine) + "\r\n");
    ASSERT_TRUE(result.completed) << result.error.toStdString();
    EXPECT_EQ(output(), crlf({GetParam().expected}));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, FixedField,
    ::testing::Values(FieldCase{"1;F;3;4;A;", "AB  CD  EF", "  CD;"},
                      FieldCase{"1;F;3;40;A;", "AB  CD  EF  ", "  CD  EF;"}, FieldCase{"1;F;30;4;A;", "AB", ";"},
                      FieldCase{"1;F;30;4;N;", "AB", "0;"}, FieldCase{"1;F;1;8;N;", "1 234,50", "1234,50;"},
                      FieldCase{"1;F;1;8;N;", "   12.50", "0;"}, FieldCase{"1;F;1;10;D;", "01/02/2024", "01/02/2024;"},
                      FieldCase{"1;F;COSTANTE;'X';A;", "AB", "X;"}, FieldCase{"1;F;costante;'X';N;", "AB", "X;"},
                      FieldCase{"1;F;0;0;N;", "AB", "0;"}, FieldCase{"1;F;0;0;D;", "AB", ";"},
                      // a type other than A, N and D still fills its place in the line
                      FieldCase{"1;F;0;0;X;", "AB", ";"}, FieldCase{"1;F;1;2;X;", "AB", "AB;"},
                      FieldCase{"5;X;1;3;N", " 1.", " 1.;"}));

// ---- anomalies, options and the anomalies file -----------------------------------

TEST_F(Conversion, semicolonInsideAFixedTextFieldIsReplacedAndReported)
{
    // DESCR takes columns 1-10, "ab;cd;e   ", trimmed to "ab;cd;e". Each ';' becomes the default
    // ':', with one anomaly for the field. PREZZO takes 11-15, "12,5".
    const auto result = convert({"[LUNGHEZZAFISSA]", "1;DESCR;1;10;A;", "2;PREZZO;11;5;N;"}, "ab;cd;e   12,5\r\n");
    EXPECT_EQ(output(), crlf({"ab:cd:e;12,5;"}));
    const QString expected = QStringLiteral("Riga n. 1, Colonna DESCR, Il dato: \"ab;cd;e\" contiente il "
                                            "carattere \";\". Verrà sostituito con \":\"");
    EXPECT_EQ(m_sink.anomalies, QStringList{expected});
    EXPECT_EQ(result.anomaliesFile, anomaliesFile());
    // The anomalies file holds each message in CP1252 followed by CRLF, and the result gives its
    // path.
    EXPECT_EQ(readBytes(anomaliesFile()), vardof::core::toCp1252(expected) + "\r\n");
}

struct ReplacementCase
{
    const char *replacement;
    const char *written;
    const char *named;
};
class Replacement : public Conversion, public ::testing::WithParamInterface<ReplacementCase>
{ };
TEST_P(Replacement, neverLetsASemicolonThrough)
{
    // Any ';' in the chosen replacement is dropped: ";" becomes nothing and "/;" becomes "/". The
    // message names the replacement after that removal.
    m_options.replacement = QString::fromUtf8(GetParam().replacement);
    convert({"[LUNGHEZZAFISSA]", "1;D;1;5;A;"}, "a;b;c\r\n");
    EXPECT_EQ(output(), crlf({GetParam().written}));
    ASSERT_EQ(m_sink.anomalies.size(), 1);
    EXPECT_TRUE(m_sink.anomalies[0].endsWith(
        QStringLiteral("Verrà sostituito con \"%1\"").arg(QString::fromUtf8(GetParam().named))));
}
INSTANTIATE_TEST_SUITE_P(Cases, Replacement,
                         ::testing::Values(ReplacementCase{":", "a:b:c;", ":"}, ReplacementCase{"", "abc;", ""},
                                           ReplacementCase{" - ", "a - b - c;", " - "},
                                           ReplacementCase{";", "abc;", ""}, ReplacementCase{"/;", "a/b/c;", "/"}));

TEST_F(Conversion, skippedFirstLineIsNotCountedInAnomalies)
{
    m_options.skipFirstLine = true;
    // The skipped heading is not counted: "abc" is the third line of the file but is reported as
    // "Riga n. 2".
    const auto result = convert({"[CSV]", "1;PREZZO;1;N;"}, "PREZZO;\r\n1,5\r\nabc\r\n");
    EXPECT_EQ(output(), crlf({"1,5;", "0;"}));
    EXPECT_EQ(result.anomalyCount, m_sink.anomalies.size());
    EXPECT_EQ(m_sink.anomalies,
              QStringList{QStringLiteral("Riga n. 2, Colonna PREZZO, Il dato: \"abc\" non è numerico")});
}

TEST_F(Conversion, headerLineNamesEveryField)
{
    m_options.header = true;
    // The header has one name per definition line, in order, whether the value comes from a field,
    // a constant or 0.
    convert({"[CSV]", "1;CODICE;1;A;", "2;FORN;'X';A;", "3;VUOTO;0;N;"}, "A1\r\n");
    EXPECT_EQ(output(), crlf({"CODICE;FORN;VUOTO;", "A1;X;0;"}));
}

TEST_F(Conversion, withoutAnomaliesNoAnomaliesFileIsWritten)
{
    // A run without anomalies writes no anomalies file, leaves an old one untouched and returns an
    // empty anomaliesFile.
    writeBytes(anomaliesFile(), "old");
    const auto result = convert({"[CSV]", "1;A;1;A;"}, "x\r\n");
    EXPECT_EQ(result.anomalyCount, 0);
    EXPECT_TRUE(result.anomaliesFile.isEmpty());
    EXPECT_EQ(readBytes(anomaliesFile()), "old");
}

TEST_F(Conversion, lastSourceLineWithoutLineEndAndLoneLineFeedsAreConverted)
{
    // A lone LF ends a line, and a last line without an end is still converted; the output always
    // uses CRLF.
    convert({"[CSV]", "1;A;1;A;"}, "a\nb\r\nc");
    EXPECT_EQ(output(), crlf({"a;", "b;", "c;"}));
}

// ---- source files as other programs write them ----------------------------------

struct SourceCase
{
    // The name labels the case; the rest holds the definition lines, the source bytes, the output
    // lines and the anomalies expected.
    const char *name;
    QList<QByteArray> definition;
    QByteArray source;
    QList<QByteArray> output;
    QStringList anomalies;
};

// Lets gtest print a case by its name instead of dumping its byte arrays.
void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

class SourceFiles : public Conversion, public ::testing::WithParamInterface<SourceCase>
{ };

TEST_P(SourceFiles, areConvertedLineByLineInTheFilesCodePage)
{
    const SourceCase &c = GetParam();
    const auto result = convert(c.definition, c.source);
    EXPECT_TRUE(result.completed) << result.error.toStdString();
    EXPECT_EQ(output(), crlf(c.output));
    EXPECT_EQ(m_sink.anomalies, c.anomalies);
    // Progress must reach 100 whatever the line ends or encoding.
    EXPECT_EQ(m_sink.percents.last(), 100);
}

// kCsv's second field is N; kFixed cuts two three-character fields.
const QList<QByteArray> kCsv{"[CSV]", "1;A;1;A;", "2;B;2;N;"};
const QList<QByteArray> kFixed{"[LUNGHEZZAFISSA]", "1;A;1;3;A;", "2;B;4;3;A;"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceFiles,
    ::testing::Values(
        SourceCase{"crOnly", kCsv, "a;1\rb;2\rc;3\r", {"a;1;", "b;2;", "c;3;"}, {}},
        // CR LF and LF mixed; a lone CR in such a file is data (LineReaderTest).
        SourceCase{"mixedLineEnds", kCsv, "a;1\r\nb;2\nc;3\r\nd;4", {"a;1;", "b;2;", "c;3;", "d;4;"}, {}},
        SourceCase{"fixedLengthCrOnly", kFixed, "aaabbb\rcccddd\r", {"aaa;bbb;", "ccc;ddd;"}, {}},
        SourceCase{"cp1252WhoseC3A8StandsForTwoCharacters",
                   kCsv,
                   "\xC3\xA8;1\r\ncitt\xE0;2\r\n",
                   {"\xC3\xA8;1;", "citt\xE0;2;"},
                   {}},
        SourceCase{"utf8WrittenInTheCodePage",
                   kFixed,
                   "\xEF\xBB\xBF"
                   "caff\xC3\xA8xy\r\n\xE2\x82\xAC"
                   "12345\r\n",
                   {"caf;f\xE8x;", "\x80"
                                   "12;345;"},
                   {}},
        SourceCase{"utf8CharacterTheCodePageCannotHold",
                   kCsv,
                   "caff\xC3\xA8;1\r\n\xE6\xBC\xA2\xE5\xAD\x97;2\r\n",
                   {"caff\xE8;1;", "??;2;"},
                   {QString::fromUtf8("Riga n. 2, Il dato contiene il carattere «漢» (U+6F22), che la codifica "
                                      "dell'archivio (CP1252) non può memorizzare: sostituito con \"?\"")}},
        SourceCase{"lastLineCutShort",
                   {"[CSV]", "1;A;1;A;", "2;B;2;A;", "3;C;3;A;"},
                   "a;1;x\r\nb",
                   {"a;1;x;"},
                   {QString::fromUtf8("Riga n. 2, riga incompleta: è l'ultima del file, non ha il fine riga e ha meno "
                                      "campi della precedente; la riga non è stata convertita")}},
        SourceCase{"fixedLengthLastLineCutShort",
                   kFixed,
                   "aaabbb\r\ncc",
                   {"aaa;bbb;"},
                   {QString::fromUtf8("Riga n. 2, riga incompleta: è l'ultima del file, non ha il fine riga ed è più "
                                      "corta della precedente; la riga non è stata convertita")}},
        SourceCase{"completeLastLineWithoutItsEnd", kCsv, "a;1\r\nb;2", {"a;1;", "b;2;"}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// A line left out is a failed line: the run is not "all converted", so the
// command ends with 1 and the window does not say the work is complete.
TEST_F(Conversion, linesLeftOutAreCountedAsNotConverted)
{
    // A definition, a source and how many lines it must leave out.
    struct Caso
    {
        QList<QByteArray> definition;
        QByteArray source;
        qint64 leftOut;
    };
    // "b;2" has fewer fields but ends with CRLF, and "cccddd" has no end but full length, so
    // neither is left out. Only a short last line without an end counts.
    for (const Caso &c :
         {Caso{kFixed, "aaabbb\r\ncc", 1}, Caso{kCsv, "a;1;x\r\nb;2\r\n", 0}, Caso{kFixed, "aaabbb\r\ncccddd", 0},
          Caso{{"[CSV]", "1;A;1;A;", "2;B;2;A;", "3;C;3;A;"}, "a;1;x\r\nb", 1}}) {
        const auto result = convert(c.definition, c.source);
        // Leaving lines out does not fail the run: succeeded() stays true while allConverted()
        // turns false.
        EXPECT_TRUE(result.succeeded()) << c.source.toStdString();
        EXPECT_EQ(result.linesNotConverted, c.leftOut) << c.source.toStdString();
        EXPECT_EQ(result.allConverted(), c.leftOut == 0) << c.source.toStdString();
    }
    EXPECT_EQ(texts::completedWithLinesLeftOut(1),
              QString::fromUtf8("Elaborazione terminata: 1 riga non è stata convertita (vedere le anomalie)"));
}

TEST_F(Conversion, definitionWithCrOnlyLineEndsIsRead)
{
    // The definition itself may use lone CRs as line ends.
    writeBytes(definition(), "[CSV]\r1;A;1;A;\r2;B;2;N;\r");
    writeBytes(source(), "a;1\r\n");
    m_options.source = source();
    m_options.destination = destination();
    const auto result = Converti(m_options, m_sink);
    EXPECT_TRUE(result.completed) << result.error.toStdString();
    EXPECT_EQ(output(), crlf({"a;1;"}));
}

TEST_F(Conversion, emptySourceGivesEmptyDestination)
{
    // An empty source replaces the old destination with an empty file.
    writeBytes(destination(), "old content");
    const auto result = convert({"[CSV]", "1;A;1;A;"}, "");
    EXPECT_TRUE(result.completed);
    EXPECT_EQ(output(), QByteArray());
}

TEST_F(Conversion, progressEndsAtOneHundred)
{
    // 2000 lines give more than one progress report; the reports must never go down and must end
    // at 100.
    QByteArray source;
    for (int i = 0; i < 2000; ++i)
        source += QByteArray::number(i) + "\r\n";
    convert({"[CSV]", "1;N;1;N;"}, source);
    ASSERT_FALSE(m_sink.percents.isEmpty());
    EXPECT_EQ(m_sink.percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(m_sink.percents.begin(), m_sink.percents.end()));
}

// ---- definitions that cannot be applied ---------------------------------------

struct BrokenCase
{
    // A mode line, a definition line that cannot be applied, and the full error message expected.
    const char *mode;
    const char *definitionLine;
    const char *message;
};
class BrokenDefinition : public Conversion, public ::testing::WithParamInterface<BrokenCase>
{ };
// A run that stops on an error writes nothing: the former conversion stays
// whole in the destination.
TEST_P(BrokenDefinition, stopsWithTheLineNamedAndTheFormerFileWhole)
{
    // The header is on, so even its line must not reach the destination when the run stops.
    m_options.header = true;
    writeBytes(destination(), "conversione precedente\r\n");
    // "1;PRIMO;1;1;A;" is valid in both modes, so the broken line is always the third line of the
    // definition, as the messages say.
    const auto result = convert({GetParam().mode, "1;PRIMO;1;1;A;", GetParam().definitionLine}, "abc\r\ndef\r\n");
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.error, QString::fromUtf8(GetParam().message));
    EXPECT_EQ(output(), QByteArray("conversione precedente\r\n"));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDefinition,
    ::testing::Values(BrokenCase{"[LUNGHEZZAFISSA]", "2;F;uno;3;A;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;uno;3;A;\"): la posizione "
                                 "iniziale \"uno\" non è un numero valido"},
                      BrokenCase{"[LUNGHEZZAFISSA]", "2;F;1;tre;N;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;1;tre;N;\"): la lunghezza del "
                                 "campo \"tre\" non è un numero valido"},
                      BrokenCase{"[LUNGHEZZAFISSA]", "2;F;0;3;A;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;0;3;A;\"): la posizione iniziale "
                                 "\"0\" non è un valore valido"},
                      BrokenCase{"[LUNGHEZZAFISSA]", "2;F;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;\"): la posizione iniziale \"\" "
                                 "non è un numero valido"},
                      BrokenCase{"[CSV]", "2;F;due;A;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;due;A;\"): il numero di campo "
                                 "\"due\" non è un numero valido"},
                      BrokenCase{"[CSV]", "2;F;x(1,3);A;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;x(1,3);A;\"): il numero di campo "
                                 "\"x\" non è un numero valido"},
                      BrokenCase{"[CSV]", "2;F;0(1,3);A;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;0(1,3);A;\"): il numero di campo "
                                 "\"0\" non è un valore valido"},
                      BrokenCase{"[CSV]", "2;F;9;A;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;9;A;\"): il campo 9 non esiste "
                                 "nella riga n. 1 del file origine, che ha 1 campi"},
                      BrokenCase{"[CSV]", "2;F;1+' '+9;A;",
                                 "Errore nella riga 3 del file di definizione (\"2;F;1+' '+9;A;\"): il campo 9 non "
                                 "esiste nella riga n. 1 del file origine, che ha 1 campi"}));

TEST_F(Conversion, fieldBeyondALaterLineLeavesTheFormerFileWhole)
{
    writeBytes(destination(), "x;y;\r\n");
    const auto result = convert({"[CSV]", "1;A;1;A;", "2;B;3;A;"}, "a;b;c\r\nd;e;f\r\ng\r\n");
    // Line 3 has one field and there are two definitions: field 3 is beyond both.
    EXPECT_FALSE(result.completed);
    // Converted lines before the error are not written either.
    EXPECT_EQ(output(), crlf({"x;y;"})) << "the lines before the error would pass for the whole file";
    EXPECT_TRUE(result.error.contains(QStringLiteral("riga n. 3 del file origine"))) << result.error.toStdString();
}

TEST_F(Conversion, missingDefinitionStopsBeforeTouchingTheDestination)
{
    // No listino.conf is written, so the run must fail on the missing definition.
    writeBytes(source(), "a\r\n");
    writeBytes(destination(), "old");
    m_options.source = source();
    m_options.destination = destination();
    const auto result = Converti(m_options, m_sink);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.error, texts::definitionMissing(definition()));
    EXPECT_EQ(output(), "old");
}

TEST_F(Conversion, anomaliesFoundBeforeAStopAreStillWrittenToTheFile)
{
    const auto result = convert({"[CSV]", "1;P;1;N;", "2;B;5;A;"}, "x\r\nx;y;z;w;v;u\r\n");
    EXPECT_FALSE(result.completed);
    EXPECT_FALSE(QFileInfo::exists(destination())) << "a stopped run writes no destination";
    EXPECT_EQ(result.anomalyCount, 1);
    // The anomaly found before the stop still reaches the file, even though no destination is
    // written.
    EXPECT_EQ(readBytes(anomaliesFile()),
              vardof::core::toCp1252(QStringLiteral("Riga n. 1, Colonna P, Il dato: \"x\" non è numerico")) + "\r\n");
}

// A stop asked for keeps nothing: the destination as it was, and not even
// the anomalies found so far.
TEST_F(Conversion, anInterruptedRunLeavesTheDestinationAsItWas)
{
    QByteArray sorgente;
    for (int i = 0; i < 3000; ++i)
        sorgente += "x;" + QByteArray::number(i) + "\r\n";
    writeBytes(destination(), "old");
    // The sink asks to stop at its first check.
    m_sink.interruption = [] { return true; };
    const auto result = convert({"[CSV]", "1;P;1;N;", "2;B;2;A;"}, sorgente);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.error, texts::interrupted());
    EXPECT_GT(result.anomalyCount, 0);
    EXPECT_EQ(output(), "old");
    EXPECT_FALSE(QFileInfo::exists(anomaliesFile()));
}

// ---- output files that cannot be written ------------------------------------------

// The system refuses a write half way, as on a full disk: the file it was
// writing keeps its previous content, no temporary file stays, the message
// gives the system's reason, and the run does not count as done.
struct RefusedCase
{
    const char *name;
    // One source line; the definition; and which of destination and anomalies file the size limit
    // refuses.
    QByteArray sourceLine; // repeated 3000 times
    QList<QByteArray> definition;
    bool destinationRefused;
    bool anomaliesRefused;
};
void PrintTo(const RefusedCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedOutput : public Conversion, public ::testing::WithParamInterface<RefusedCase>
{ };
TEST_P(RefusedOutput, keepsThePreviousFilesAndSaysWhy)
{
    const RefusedCase &c = GetParam();
    QByteArray sourceBytes;
    // 3000 lines of 40 bytes plus CRLF make about 126000 bytes, past the 64 KiB limit set below.
    for (int i = 0; i < 3000; ++i)
        sourceBytes += c.sourceLine + "\r\n";
    writeBytes(definition(), crlf(c.definition));
    writeBytes(source(), sourceBytes);
    writeBytes(destination(), "vecchia destinazione\r\n");
    writeBytes(anomaliesFile(), "vecchie anomalie\r\n");
    m_options.source = source();
    m_options.destination = destination();
    // Listed before the run so the final comparison shows no temporary file left behind.
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);

    ConversionResult result;
    {
        // The limit applies only inside this block, and the test is skipped where the system
        // offers none.
        FileSizeLimit limit(64 * 1024);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit on this system";
        result = Converti(m_options, m_sink);
    }
    // The system's reason for the refusal, which the messages must quote.
    const QString reason = FileSizeLimit::reason();
    EXPECT_FALSE(result.succeeded());
    // When only the anomalies file is refused, the run still completes but does not succeed.
    EXPECT_EQ(result.completed, !c.destinationRefused);
    if (c.destinationRefused) {
        EXPECT_EQ(result.error, texts::destinationUnwritable(destination(), reason));
        EXPECT_EQ(output(), "vecchia destinazione\r\n");
    } else {
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_EQ(output().count("\r\n"), 3000);
    }
    if (c.anomaliesRefused) {
        EXPECT_EQ(result.anomaliesFileError, texts::anomaliesUnwritable(anomaliesFile(), reason));
        EXPECT_EQ(readBytes(anomaliesFile()), "vecchie anomalie\r\n");
    } else {
        EXPECT_TRUE(result.anomaliesFileError.isEmpty()) << result.anomaliesFileError.toStdString();
    }
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedOutput,
    ::testing::Values(
        RefusedCase{"destinationWithoutAnomalies", QByteArray(40, 'a'), {"[CSV]", "1;A;1;A;"}, true, false},
        RefusedCase{
            "destinationAndAnomalies", QByteArray(40, 'a') + ";x", {"[CSV]", "1;A;1;A;", "2;N;2;N;"}, true, true},
        RefusedCase{"onlyTheAnomalies", "x", {"[CSV]", "1;N;1;N;"}, false, true},
        RefusedCase{"fixedLengthDestination", QByteArray(40, 'a'), {"[LUNGHEZZAFISSA]", "1;A;1;40;A;"}, true, false}));

TEST_F(Conversion, anomaliesFileThatCannotBeCreatedFailsTheRun)
{
    // A folder named Anomalie.txt stops the anomalies file from being created.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("Anomalie.txt")));
    const auto result = convert({"[CSV]", "1;N;1;N;"}, "x\r\n1\r\n");
    EXPECT_TRUE(result.completed);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(output(), crlf({"0;", "1;"}));
    const QString lead = texts::anomaliesUnwritable(anomaliesFile(), QString());
    EXPECT_TRUE(result.anomaliesFileError.startsWith(lead)) << result.anomaliesFileError.toStdString();
    // The message starts with the fixed text and then adds the system's reason, so it is longer
    // than the lead alone.
    EXPECT_GT(result.anomaliesFileError.size(), lead.size());
}

TEST_F(Conversion, completeRunSucceeds)
{
    // One anomaly is written to its file and the run still counts as succeeded.
    const auto result = convert({"[CSV]", "1;N;1;N;"}, "x\r\n");
    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(result.anomaliesFile, anomaliesFile());
}

// Whatever the bytes, the engines finish or stop with a message.
TEST_F(Conversion, arbitraryBytesNeverBreakTheEngines)
{
    auto *random = QRandomGenerator::global();
    static const char raw[] = "0123456789;;;(,)+'ANDPIU[NOBLANKINI]COSTANTE \t\r\n\xe8\x00";
    // sizeof minus one keeps the embedded zero byte but drops the terminator.
    const QByteArray alphabet(raw, sizeof(raw) - 1);
    for (int round = 0; round < 300; ++round) {
        auto noise = [&](int size) {
            QByteArray bytes;
            for (int i = 0; i < size; ++i)
                bytes += random->bounded(4) == 0 ? char(random->bounded(256))
                                                 : alphabet.at(random->bounded(alphabet.size()));
            return bytes;
        };
        // Odd rounds use fixed length, even rounds delimited.
        const QByteArray mode = round % 2 ? "[LUNGHEZZAFISSA]" : "[CSV]";
        const auto result = convert({mode, noise(30), noise(30), noise(20)}, noise(200));
        EXPECT_TRUE(result.completed || !result.error.isEmpty());
    }
}

// ---- checks before a run --------------------------------------------------------

TEST_F(Conversion, pathChecksGiveTheWarningOfTheFirstFailure)
{
    writeBytes(source(), "a\r\n");
    auto check = [&](const QString &src, const QString &dst) {
        ConversionOptions o;
        o.source = src;
        o.destination = dst;
        return checkPaths(o);
    };
    // Checked in order: a source that is empty or missing, an empty destination, a missing
    // destination folder, then a destination that is the source, its definition or its anomalies
    // file. A folder, even one named with ".dat", is refused too, and a valid pair gives an empty
    // string.
    EXPECT_EQ(check(QString(), destination()), texts::sourceMissing());
    EXPECT_EQ(check(m_dir.file(QStringLiteral("nessuno.txt")), destination()), texts::sourceMissing());
    EXPECT_EQ(check(source(), QString()), texts::destinationMissing());
    EXPECT_EQ(check(source(), m_dir.file(QStringLiteral("manca/out.dat"))), texts::destinationFolderMissing());
    EXPECT_EQ(check(source(), source()), texts::destinationClashes());
    EXPECT_EQ(check(source(), definition()), texts::destinationClashes());
    EXPECT_EQ(check(source(), anomaliesFile()), texts::destinationClashes());
    EXPECT_EQ(check(source(), m_dir.path()), texts::destinationIsFolder());
    QDir(m_dir.path()).mkdir(QStringLiteral("cartella.dat"));
    EXPECT_EQ(check(source(), m_dir.file(QStringLiteral("cartella.dat"))), texts::destinationIsFolder());
    EXPECT_EQ(check(source(), destination()), QString());
}

} // namespace
