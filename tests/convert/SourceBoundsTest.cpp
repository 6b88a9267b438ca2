// What the conversion does with input no definition was written for: lines
// longer than any definition can use, control characters in values that a
// message shows, and definitions saved by an editor in a Unicode encoding.

#include "ConvertTestSupport.h"

#include "convert/ConfWizard.h"
#include "convert/ConversionDefinition.h"
#include "convert/ConversionRun.h"
#include "convert/ConversionTexts.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace vardof::convert;
using namespace vardof::test;

namespace {

// Fixture for the converter's bounds. Every test gets its own temporary directory, which holds the
// source, the definition and the destination. All three share the base name "listino". The tests
// expect Converti to find the definition there, because run puts only the source and destination
// paths into the options.
class Bounds : public ::testing::Test
{
protected:
    QString source() const { return m_dir.file(QStringLiteral("listino.txt")); }
    QString definition() const { return m_dir.file(QStringLiteral("listino.conf")); }
    QString destination() const { return m_dir.file(QStringLiteral("listino.dat")); }

    // Rewrites both files on every call, so a test may run again with new bytes. m_options keeps
    // whatever the test set before the call, such as skipFirstLine. The result is returned
    // untouched, so each test checks completed, succeeded() and error itself.
    ConversionResult run(const QByteArray &definitionBytes, const QByteArray &sourceBytes)
    {
        writeBytes(definition(), definitionBytes);
        writeBytes(source(), sourceBytes);
        m_options.source = source();
        m_options.destination = destination();
        return Converti(m_options, m_sink);
    }
    // Raw bytes, so the expected destinations spell out every CR LF that the engines write.
    QByteArray output() const { return readBytes(destination()); }

    TempDir m_dir;
    ConversionOptions m_options;
    // Collects the anomalies and progress percents of every run in the test, in the order the run
    // reports them.
    RecordingSink m_sink;
};

// ---- lines longer than the engines read ------------------------------------------

const qint64 kLimit = kLongestSourceLine;

// One long-line scenario: what goes in, whether the header is skipped, the destination bytes
// expected and the anomalies expected.
struct LongLineCase
{
    const char *name;
    QByteArray definition;
    QByteArray source;
    bool skipFirstLine;
    QByteArray expected; // the destination
    // Compared in order with the sink's list, and by count with result.anomalyCount.
    QStringList anomalies;
};
void PrintTo(const LongLineCase &c, std::ostream *os)
{
    *os << c.name;
}

// Builds the expected text with the same texts function and limit the run uses. A case therefore
// pins down only the row and the length, not the wording.
QString tooLong(qint64 row, qint64 length)
{
    return texts::lineTooLong(row, length, kLimit);
}

// Two CSV fields, a text and a number. Each comes out followed by ";" and each line by CR LF, so
// the source "a;1" becomes "a;1;\r\n".
const QByteArray kCsv("[CSV]\r\n1;A;1;A;\r\n2;N;2;N;\r\n");
// Fixed columns: the text field takes bytes 1 to 3 and the number takes 4 and 5, so "abc12"
// becomes "abc;12;\r\n".
const QByteArray kFixed("[LUNGHEZZAFISSA]\r\n1;A;1;3;A;\r\n2;N;4;2;N;\r\n");

class LongLine : public Bounds, public ::testing::WithParamInterface<LongLineCase>
{ };
// A line past the limit is reported and dropped. The run still succeeds, and the lines around it
// are converted as usual.
TEST_P(LongLine, isAnAnomalyAndTheOtherLinesAreConverted)
{
    const LongLineCase &c = GetParam();
    // Set before run, because run copies only the paths into the options.
    m_options.skipFirstLine = c.skipFirstLine;
    const auto result = run(c.definition, c.source);
    EXPECT_TRUE(result.succeeded()) << result.error.toStdString();
    EXPECT_EQ(output(), c.expected);
    EXPECT_EQ(m_sink.anomalies, c.anomalies);
    EXPECT_EQ(result.anomalyCount, c.anomalies.size());
}
// Rows count every source line, long ones included, so in the first case the long line is row 2.
// Its length excludes its line end: kLimit + 5 'z' bytes followed by CR LF are reported as kLimit
// + 5. A file of 2 * kLimit + 7 semicolons with no line end is a single row 1 and writes nothing.
// A long header skipped by skipFirstLine gives no anomaly.
INSTANTIATE_TEST_SUITE_P(Cases, LongLine,
                         ::testing::Values(LongLineCase{"delimitedInTheMiddle",
                                                        kCsv,
                                                        "a;1\r\n" + QByteArray(kLimit + 1, 'x') + "\r\nb;2\r\n",
                                                        false,
                                                        "a;1;\r\nb;2;\r\n",
                                                        {tooLong(2, kLimit + 1)}},
                                           LongLineCase{"fixedLengthInTheMiddle",
                                                        kFixed,
                                                        "abc12\r\n" + QByteArray(3 * kLimit, 'y') + "\nxyz34",
                                                        false,
                                                        "abc;12;\r\nxyz;34;\r\n",
                                                        {tooLong(2, 3 * kLimit)}},
                                           LongLineCase{"aFileWithoutLineEnds",
                                                        kCsv,
                                                        QByteArray(2 * kLimit + 7, ';'),
                                                        false,
                                                        QByteArray(),
                                                        {tooLong(1, 2 * kLimit + 7)}},
                                           LongLineCase{"endingWithCrLfOnlyTheCharactersCount",
                                                        kCsv,
                                                        QByteArray(kLimit + 5, 'z') + "\r\n",
                                                        false,
                                                        QByteArray(),
                                                        {tooLong(1, kLimit + 5)}},
                                           LongLineCase{"lastLineWithoutLineEnd",
                                                        kCsv,
                                                        "a;1\n" + QByteArray(kLimit + 1, 'x'),
                                                        false,
                                                        "a;1;\r\n",
                                                        {tooLong(2, kLimit + 1)}},
                                           LongLineCase{"aTooLongHeaderIsSkippedAsAnyHeader",
                                                        kCsv,
                                                        QByteArray(kLimit * 2, 'h') + "\r\na;1\r\n",
                                                        true,
                                                        "a;1;\r\n",
                                                        {}},
                                           LongLineCase{"twoInARowAreTwoAnomalies",
                                                        kCsv,
                                                        QByteArray(kLimit + 1, 'x') + "\n" + QByteArray(kLimit + 2, 'x')
                                                            + "\na;1\n",
                                                        false,
                                                        "a;1;\r\n",
                                                        {tooLong(1, kLimit + 1), tooLong(2, kLimit + 2)}}));

// A line of exactly the limit is an ordinary line: nothing of it is cut.
struct LimitCase
{
    // Shown as the test's name.
    const char *name;
    // The bytes that end the line at the limit, CR LF or LF alone.
    QByteArray lineEnd;
};
void PrintTo(const LimitCase &c, std::ostream *os)
{
    *os << c.name;
}

// Runs the same line at the limit with each line end.
class LineAtTheLimit : public Bounds, public ::testing::WithParamInterface<LimitCase>
{ };
TEST_P(LineAtTheLimit, isConvertedWhole)
{
    // kLimit - 2 bytes plus ";7" is exactly kLimit bytes before the line end. The line end is not
    // counted, so CR LF and LF give the same length.
    const QByteArray value(kLimit - 2, 'v');
    // The same two CSV fields as kCsv, written out here.
    const auto result = run("[CSV]\r\n1;A;1;A;\r\n2;N;2;N;\r\n", value + ";7" + GetParam().lineEnd + "a;1");
    EXPECT_TRUE(result.succeeded()) << result.error.toStdString();
    // The whole value reaches the destination, with no bytes cut from its end.
    EXPECT_EQ(output(), value + ";7;\r\na;1;\r\n");
    EXPECT_TRUE(m_sink.anomalies.isEmpty());
}
INSTANTIATE_TEST_SUITE_P(Cases, LineAtTheLimit, ::testing::Values(LimitCase{"crLf", "\r\n"}, LimitCase{"lf", "\n"}));

// A dropped long line still moves the progress along, so the last percent reported is 100.
TEST_F(Bounds, longLinesCountInTheProgressAsLines)
{
    const auto result = run(kCsv, QByteArray(kLimit + 1, 'x') + "\na;1\n");
    EXPECT_TRUE(result.succeeded());
    // Asserted first, so last() is never called on an empty list.
    ASSERT_FALSE(m_sink.percents.isEmpty());
    EXPECT_EQ(m_sink.percents.last(), 100);
}

// The wizard names the source's fields from its first line: a line the
// engines would not read gives no names, and is not read whole either.
struct FirstLineCase
{
    // Shown as the test's name.
    const char *name;
    QByteArray source;
    // Empty when the wizard gets no names from the first line.
    QStringList names;
};
void PrintTo(const FirstLineCase &c, std::ostream *os)
{
    *os << c.name;
}

// Checks sourceFieldNames alone: no conversion runs, and only the source is written.
class WizardFirstLine : public Bounds, public ::testing::WithParamInterface<FirstLineCase>
{ };
// The wizard must read the first line under the same limit the engines use.
TEST_P(WizardFirstLine, namesOnlyALineTheEnginesRead)
{
    writeBytes(source(), GetParam().source);
    EXPECT_EQ(sourceFieldNames(source(), true), GetParam().names);
}
// kLimit - 2 bytes plus ";b" is exactly kLimit, so names come out, with CR LF after or at the end
// of the file. kLimit - 1 bytes plus ";b" is one byte over, so no names. A CR alone ends the first
// line. The same name "Città" comes from UTF-8 with or without its mark and from CP1252 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, WizardFirstLine,
                         ::testing::Values(FirstLineCase{"atTheLimitWithCrLf",
                                                         QByteArray(kLimit - 2, 'a') + ";b\r\nx;y\r\n",
                                                         {QString(kLimit - 2, QLatin1Char('a')), QStringLiteral("b")}},
                                           FirstLineCase{"atTheLimitAtTheEnd",
                                                         QByteArray(kLimit - 2, 'a') + ";b",
                                                         {QString(kLimit - 2, QLatin1Char('a')), QStringLiteral("b")}},
                                           FirstLineCase{
                                               "oneBeyondTheLimit", QByteArray(kLimit - 1, 'a') + ";b\r\nx;y\r\n", {}},
                                           FirstLineCase{"aFileWithoutLineEnds", QByteArray(3 * kLimit, ';'), {}},
                                           FirstLineCase{"crOnly",
                                                         "Codice;Prezzo\rA1;1,50\rA2;2,50\r",
                                                         {QStringLiteral("Codice"), QStringLiteral("Prezzo")}},
                                           FirstLineCase{"utf8WithItsMark",
                                                         "\xEF\xBB\xBF"
                                                         "Codice;Citt\xC3\xA0\r\nA1;Roma\r\n",
                                                         {QStringLiteral("Codice"), QString::fromUtf8("Città")}},
                                           FirstLineCase{"utf8WithoutAMark",
                                                         "Codice;Citt\xC3\xA0\r\nA1;Roma\r\n",
                                                         {QStringLiteral("Codice"), QString::fromUtf8("Città")}},
                                           FirstLineCase{"cp1252",
                                                         "Codice;Citt\xE0\r\nA1;Roma\r\n",
                                                         {QStringLiteral("Codice"), QString::fromUtf8("Città")}}));

// ---- control characters in what a message shows ----------------------------------

struct ShownCase
{
    // Shown as the test's name.
    const char *name;
    QByteArray definition;
    QByteArray source;
    // The exact anomaly expected: control characters appear escaped in it, a tab does not.
    QString anomaly;
};
void PrintTo(const ShownCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each case produces exactly one anomaly.
class ControlCharacters : public Bounds, public ::testing::WithParamInterface<ShownCase>
{ };
// The run's result is ignored: only the anomaly's text is checked.
TEST_P(ControlCharacters, areShownEscapedInTheAnomaly)
{
    const ShownCase &c = GetParam();
    run(c.definition, c.source);
    // Asserted first, so first() always has an entry to read.
    ASSERT_EQ(m_sink.anomalies.size(), 1);
    EXPECT_EQ(m_sink.anomalies.first(), c.anomaly);
}
// The NUL case builds its source with an explicit length of 5, since a plain C string would end at
// the NUL. Escapes use two uppercase hex digits: NUL shows as \x00, ESC as \x1B and a form feed as
// \x0C. A tab is kept as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, ControlCharacters,
    ::testing::Values(
        ShownCase{"nulInANumber", "[CSV]\r\n1;N;1;N;\r\n", QByteArray("1\0002\r\n", 5),
                  QStringLiteral("Riga n. 1, Colonna N, Il dato: \"1\\x002\" non è numerico")},
        ShownCase{"escapeInADate", "[CSV]\r\n1;D;1;D;\r\n", "\x1b[2J\r\n",
                  QStringLiteral("Riga n. 1, Colonna D, Il dato: \"\\x1B[2J\" non è una data")},
        // (A CR alone ends the line: a form feed stands for the control characters a line may hold.)
        ShownCase{"formFeedInsideAFixedTextWithSemicolon", "[LUNGHEZZAFISSA]\r\n1;T;1;5;A;\r\n", "a\fb;c\r\n",
                  texts::holdsSemicolon(1, QStringLiteral("T"), QStringLiteral("a\\x0Cb;c"), QStringLiteral(":"))},
        ShownCase{"tabStaysATab", "[CSV]\r\n1;N;1;N;\r\n", "1\t2\r\n",
                  QStringLiteral("Riga n. 1, Colonna N, Il dato: \"1\t2\" non è numerico")}));

// A bad byte in a definition line stops the run. The error quotes the whole definition line and
// the bad field with the byte escaped.
TEST_F(Bounds, definitionErrorShowsTheLineWithItsControlCharacters)
{
    const auto result = run(QByteArray("[LUNGHEZZAFISSA]\r\n1;X;a\x01;2;A;\r\n"), "abc\r\n");
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.error,
              texts::definitionError(2, QStringLiteral("1;X;a\\x01;2;A;"),
                                     texts::notANumber(texts::startPosition(), QStringLiteral("a\\x01"))));
}

// ---- definitions saved in another encoding ---------------------------------------

QByteArray encoded(QStringConverter::Encoding encoding, const QString &text)
{
    // WriteBom puts the byte-order mark before the text in every encoding used here, UTF-8
    // included.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

struct EncodingCase
{
    // Shown as the test's name.
    const char *name;
    // The definition's bytes, mark included.
    QByteArray definition;
};
void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

// The byte-order mark tells the encoding; the text is the one the user wrote.
class MarkedDefinition : public Bounds, public ::testing::WithParamInterface<EncodingCase>
{ };
// A definition saved with a mark is decoded by that mark. The destination is still written in
// CP1252.
TEST_P(MarkedDefinition, isReadInItsEncoding)
{
    // "abc12" fills the two fixed fields.
    const auto result = run(GetParam().definition, "abc12\r\n");
    EXPECT_TRUE(result.succeeded()) << result.error.toStdString();
    // The constant 'città' leads each output line, so the à must survive decoding from the marked
    // encoding and encoding to CP1252.
    EXPECT_EQ(output(), vardof::core::toCp1252(QStringLiteral("città;abc;12;\r\n")));
}
// A constant text field first, then two fixed columns at 1 to 3 and 4 to 5.
const QString kFixedText =
    QStringLiteral("[LUNGHEZZAFISSA]\r\n1;K;Costante;'città';A;\r\n2;A;1;3;A;\r\n3;N;4;2;N;\r\n");
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkedDefinition,
    ::testing::Values(EncodingCase{"utf16LittleEndian", encoded(QStringConverter::Utf16LE, kFixedText)},
                      EncodingCase{"utf16BigEndian", encoded(QStringConverter::Utf16BE, kFixedText)},
                      EncodingCase{"utf8WithMark", encoded(QStringConverter::Utf8, kFixedText)}));

// One definition the run must refuse, and why.
struct RefusedEncodingCase
{
    const char *name;
    QByteArray definition;
    QString error; // %1: the definition's path
};
void PrintTo(const RefusedEncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

// Refused with the reason, whole: never a message that stops at a NUL.
class UnusableDefinition : public Bounds, public ::testing::WithParamInterface<RefusedEncodingCase>
{ };
// Fills the destination with "vecchia" first, so the test can show that a refused definition
// leaves the earlier output alone.
TEST_P(UnusableDefinition, stopsTheRunWithTheReason)
{
    writeBytes(destination(), "vecchia\r\n");
    const auto result = run(GetParam().definition, "abc12\r\n");
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.error, GetParam().error.arg(definition()));
    // The error must not contain a NUL, so the reason cannot be cut short at one.
    EXPECT_FALSE(result.error.contains(QChar(0)));
    EXPECT_EQ(output(), "vecchia\r\n");
}
// mid(2) drops the two-byte mark, leaving UTF-16 with no mark, which is refused as not text, like
// the binary-file case. With a mark, UTF-16 text holding Ω or a NUL is refused as not CP1252. So
// is UTF-8 whose mark is followed by a \xC3 lead byte with no continuation byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnusableDefinition,
    ::testing::Values(
        RefusedEncodingCase{"utf16WithoutMark", encoded(QStringConverter::Utf16LE, kFixedText).mid(2),
                            texts::definitionNotText(QStringLiteral("%1"))},
        RefusedEncodingCase{"binaryFile",
                            QByteArray("\x7f"
                                       "ELF\x02\x01\x01\0\0\0",
                                       10),
                            texts::definitionNotText(QStringLiteral("%1"))},
        RefusedEncodingCase{"utf16WithCharactersOutsideTheCodePage",
                            encoded(QStringConverter::Utf16LE, QStringLiteral("[CSV]\r\n1;K;'Ω';A;\r\n")),
                            texts::definitionNotCp1252(QStringLiteral("%1"), QStringLiteral("UTF-16"))},
        RefusedEncodingCase{"utf16HoldingANul",
                            encoded(QStringConverter::Utf16LE,
                                    QStringLiteral("[CSV]\r\n1;K;'a") + QChar(0) + QStringLiteral("';A;\r\n")),
                            texts::definitionNotCp1252(QStringLiteral("%1"), QStringLiteral("UTF-16"))},
        RefusedEncodingCase{"utf8MarkWithBrokenSequence", QByteArray("\xEF\xBB\xBF[CSV]\r\n1;K;'\xC3';A;\r\n"),
                            texts::definitionNotCp1252(QStringLiteral("%1"), QStringLiteral("UTF-8"))}));

// The definition reader gives the same answer to the engines and to the
// choice of engine: a Unicode definition of a fixed-length file is one.
TEST_F(Bounds, modeOfAUtf16DefinitionIsRead)
{
    // Reads the definition directly, as the choice of engine does, with no conversion run.
    writeBytes(definition(), encoded(QStringConverter::Utf16LE, kFixedText));
    QString error;
    // Empty on failure, with the reason in error.
    const auto parsed = readDefinitionFile(definition(), &error);
    ASSERT_TRUE(parsed.has_value()) << error.toStdString();
    EXPECT_EQ(parsed->mode, ConversionMode::FixedLength);
    // Three entries for the three field lines: the [LUNGHEZZAFISSA] header sets mode instead of
    // becoming a line.
    ASSERT_EQ(parsed->lines.size(), 3u);
    // lines[1] is "2;A;1;3;A;", whose third value is its start position "1".
    EXPECT_EQ(parsed->lines[1].value(2), "1");
}

} // namespace
