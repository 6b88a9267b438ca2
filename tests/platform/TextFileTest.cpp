/*
 * Exercises the text file layer by writing bytes into a per-test temporary directory and reading
 * them back through TextLineReader, scanTextFile and readTextLines, comparing lines, counts, byte
 * positions and the detected encoding. The parameterised suites cross every case with chunk sizes
 * from one byte up to a megabyte, so line ends and multi-byte sequences fall across read
 * boundaries. The writer tests go the other way: they write through TextLineWriter or
 * writeTextLines and compare the exact bytes on disk, including CP1252 output, CRLF endings,
 * append mode and the reports of characters that cannot be encoded.
 */
#include "platform/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FileSizeLimit.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vardof::platform;

namespace {

// Each test gets its own QTemporaryDir, so no file is left over from one test to the next; every
// helper works on the single file testo.txt inside it.
class TextFileTest : public testing::Test
{
protected:
    QString path() const { return m_dir.path() + QStringLiteral("/testo.txt"); }
    // Replaces the file with exactly these bytes. An ASSERT inside a void helper only returns from
    // put, so the calling test goes on running after a failed open.
    void put(const QByteArray &bytes) const
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The QFile closes when f goes out of scope at the end of put, so a reader opened
        // afterwards sees every byte.
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        // A file that cannot be opened gives an empty array, so a missing file compares equal to
        // an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
};

// One file as written on disk, paired with the lines a correct reader returns from it.
struct LinesCase
{
    const char *name;
    QByteArray bytes;
    QStringList lines;
};

// GoogleTest uses this to label a failing parameter by its case name instead of dumping its bytes.
void PrintTo(const LinesCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each case is read whole and through the streaming reader with chunk sizes
// that put chunk boundaries everywhere, CR LF pairs included.
class TextLinesTest : public TextFileTest, public testing::WithParamInterface<std::tuple<LinesCase, int>>
{ };

TEST_P(TextLinesTest, splitsLikeTheFileWasWritten)
{
    const auto &[c, chunk] = GetParam();
    put(c.bytes);

    // The constructor argument is the chunk size. With 1, the CR and the LF of every pair arrive
    // in separate reads.
    TextLineReader reader(chunk);
    ASSERT_TRUE(reader.open(path()));
    QStringList got;
    QString line;
    while (reader.readLine(line))
        got << line;
    // Once readLine returns false, failed() tells a read error apart from the normal end of the
    // file.
    EXPECT_FALSE(reader.failed());
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(reader.lineNumber(), c.lines.size());
    // The position equals the file size, so terminators are consumed, including the last one and a
    // final unterminated line.
    EXPECT_EQ(reader.position(), c.bytes.size());
    EXPECT_FALSE(reader.readLine(line)) << "keeps reporting the end";

    // The whole-file helper must split exactly like the streaming reader.
    EXPECT_EQ(readTextLines(path()), c.lines);

    // The count that comes before a reading gives the lines the reading finds.
    const TextFileScan scan = scanTextFile(path(), chunk);
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(scan.lines, c.lines.size());
}

// A final terminator does not add an empty line: "a\n\nb\r\n\r\n" gives a, "", b, "" (four lines,
// not five). "crs_before_a_lf" shows that only the CR right before the LF belongs to the line end,
// so "\r\r\r\n" leaves "\r\r" as data. A file with no LF at all ends its lines at each CR.
// "final_cr_without_lf" shows that a CR at the very end of the file also ends the last line.
const QList<LinesCase> kLineCases{
    {"empty", "", {}},
    {"one_line_no_terminator", "abc", {"abc"}},
    {"lf", "a\nb\n", {"a", "b"}},
    {"crlf", "a\r\nb\r\n", {"a", "b"}},
    {"crlf_no_final_terminator", "a\r\nbcd", {"a", "bcd"}},
    {"blank_lines_kept", "a\n\nb\r\n\r\n", {"a", "", "b", ""}},
    {"only_terminator", "\r\n", {""}},
    {"mixed_endings", "uno\r\ndue\ntre\r\n", {"uno", "due", "tre"}},
    // A file with a LF ends its lines with LF (a CR right before it is part
    // of the line end); a lone CR there is data of its line.
    {"lone_cr_of_a_lf_file_is_data", "a\rb\n", {"a\rb"}},
    {"lone_cr_of_a_crlf_file_is_data", "E5;A\rB;1,00\r\nE6;C;2\r\n", {"E5;A\rB;1,00", "E6;C;2"}},
    {"cr_only", "uno\rdue\rtre\r", {"uno", "due", "tre"}},
    {"cr_only_no_final_terminator", "uno\rdue", {"uno", "due"}},
    {"cr_only_blank_lines", "\r\ra\r", {"", "", "a"}},
    {"crs_of_a_lf_file_mixed", "a\r\nb\rc\nd\r\n\re", {"a", "b\rc", "d", "\re"}},
    {"cr_after_a_lf", "a\n\rb", {"a", "\rb"}},
    {"crs_before_a_lf", "\r\r\r\n", {"\r\r"}},
    {"final_cr_without_lf", "a\r\nb\r", {"a", "b"}},
    {"long_line", QByteArray(300, 'x') + "\r\ny", {QString(300, u'x'), "y"}},
    {"cp1252", "perch\xE9 \x80\r\n\x93x\x94", {QString::fromUtf16(u"perché €"), QString::fromUtf16(u"“x”")}},
};

// Every case runs with each of the five chunk sizes. 1 << 20 is larger than any case, so the whole
// file arrives in one read.
INSTANTIATE_TEST_SUITE_P(Cases, TextLinesTest,
                         testing::Combine(testing::ValuesIn(kLineCases), testing::Values(1, 2, 3, 7, 1 << 20)));

// A file's bytes, the encoding the scan must detect for it, and its lines decoded in that
// encoding.
struct EncodingCase
{
    const char *name;
    QByteArray bytes;
    TextEncoding encoding;
    QStringList lines; // as read in that encoding
};

void PrintTo(const EncodingCase &c, std::ostream *os)
{
    *os << c.name;
}

class TextEncodingTest : public TextFileTest, public testing::WithParamInterface<std::tuple<EncodingCase, int>>
{ };

// The encoding is the whole file's: a line that happens to be valid UTF-8
// in a CP1252 file is read as CP1252 like the others.
TEST_P(TextEncodingTest, decidedOnceForTheWholeFile)
{
    const auto &[c, chunk] = GetParam();
    put(c.bytes);
    const TextFileScan scan = scanTextFile(path(), chunk);
    ASSERT_TRUE(scan.ok);
    EXPECT_EQ(scan.encoding, c.encoding);
    EXPECT_EQ(scan.lines, c.lines.size());

    TextLineReader reader(chunk);
    ASSERT_TRUE(reader.open(path()));
    // The reader is given the encoding the scan found, which checks the scan-then-read sequence an
    // import would follow.
    reader.setEncoding(scan.encoding);
    QStringList got;
    QString line;
    while (reader.readLine(line))
        got << line;
    EXPECT_EQ(got, c.lines);
    // A whole file read at once (scripts, settings) decides the same way.
    EXPECT_EQ(readTextLines(path()), c.lines);
}

// The cases show the decision rule. ASCII alone counts as Cp1252. The file is Utf8 when all of it
// is valid UTF-8 with some non-ASCII bytes, or when it starts with a byte order mark. With a mark,
// an invalid byte becomes U+FFFD instead of switching encodings. A truncated, overlong or
// surrogate sequence makes the whole file Cp1252. "utf8_after_a_long_ascii_run" shows that 100
// ASCII bytes at the start do not settle the choice.
const QList<EncodingCase> kEncodingCases{
    {"ascii", "a;b\r\nc", TextEncoding::Cp1252, {"a;b", "c"}},
    {"cp1252_c3_a8_with_other_lines_not_utf8",
     "\xC3\xA8;x\r\ncitt\xE0\r\n",
     TextEncoding::Cp1252,
     {QString::fromUtf16(u"\u00C3\u00A8;x"), QString::fromUtf16(u"citt\u00E0")}},
    {"utf8",
     "\xE6\xBC\xA2\xE5\xAD\x97;x\r\n\xC3\xA8\r\n",
     TextEncoding::Utf8,
     {QString::fromUtf16(u"\u6F22\u5B57;x"), QString::fromUtf16(u"\u00E8")}},
    {"byte_order_mark_then_ascii",
     "\xEF\xBB\xBF"
     "a\nb",
     TextEncoding::Utf8,
     {"a", "b"}},
    {"byte_order_mark_with_bytes_not_utf8",
     "\xEF\xBB\xBF"
     "\xE8\n",
     TextEncoding::Utf8,
     {QString(QChar(0xFFFD))}},
    {"sequence_cut_at_the_end", "a\n\xC3", TextEncoding::Cp1252, {"a", QString::fromUtf16(u"\u00C3")}},
    {"overlong_form", "\xC0\xAF\n", TextEncoding::Cp1252, {QString::fromUtf16(u"\u00C0\u00AF")}},
    {"surrogate", "\xED\xA0\x80\n", TextEncoding::Cp1252, {QString::fromUtf16(u"\u00ED\u00A0\u20AC")}},
    {"utf8_after_a_long_ascii_run",
     QByteArray(100, 'x') + "\r\xC3\xA8",
     TextEncoding::Utf8,
     {QString(100, u'x'), QString::fromUtf16(u"\u00E8")}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TextEncodingTest,
                         testing::Combine(testing::ValuesIn(kEncodingCases), testing::Values(1, 2, 3, 7, 1 << 20)));

// Line ends at every position of the eight-byte words the count reads at once.
TEST_F(TextFileTest, scanCountsTheLinesTheReaderFinds)
{
    // The list includes "\n\r" and "\r\r\n", so the file contains LF and its lone CRs stay data.
    // This is the hardest mix for a fast counter to agree with.
    const QList<QByteArray> ends{"\r\n", "\n", "\r", "\r\n", "\n\r", "\r\r\n"};
    // The last line can be absent, unterminated text, or a trailing lone CR, which still ends a
    // line at the end of the file.
    for (const QByteArray &tail : {QByteArray(), QByteArray("x"), QByteArray("\r")}) {
        QByteArray bytes;
        // Line lengths cycle through 0 to 18 and endings through six forms, so the offsets of line
        // ends vary widely across the 600 lines.
        for (int i = 0; i < 600; ++i)
            bytes += QByteArray(i % 19, char('a' + i % 26)) + ends[i % ends.size()];
        bytes += tail;
        put(bytes);
        TextLineReader reader(7);
        ASSERT_TRUE(reader.open(path()));
        QByteArray line;
        qint64 n = 0;
        // Counting raw lines avoids decoding; this reader count is the reference the scan must
        // match.
        while (reader.readRawLine(line))
            ++n;
        // The chunk sizes are smaller than an eight-byte word, equal to one, not a multiple of
        // one, and larger than the whole file.
        for (int chunk : {5, 8, 13, 1 << 20}) {
            const TextFileScan scan = scanTextFile(path(), chunk);
            EXPECT_EQ(scan.lines, n) << "chunk " << chunk << " tail " << tail.size();
        }
    }
}

// A NUL byte anywhere, in a word read eight bytes at once or in the bytes
// after it, in ASCII or among UTF-8 sequences, marks a file as no text.
TEST_F(TextFileTest, scanFindsNulBytesWherever)
{
    // ASCII with one two-byte UTF-8 sequence per first line, repeated five times, so a NUL can
    // land in either kind of byte.
    const QByteArray testo = QByteArray("riga uno;citt\xc3\xa0\r\nriga due;abcdefgh\r\n").repeated(5);
    put(testo);
    // Baseline: the unaltered text must not be flagged.
    EXPECT_FALSE(scanTextFile(path()).nulBytes);
    // Positions cover the first byte, bytes inside both lines, and the very last byte, which falls
    // in the tail after the last full word.
    for (qsizetype at : {qsizetype(0), qsizetype(3), qsizetype(13), qsizetype(40), testo.size() - 1}) {
        QByteArray bytes = testo;
        // Each pass starts from a fresh copy, so only one NUL is present at a time.
        bytes[at] = '\0';
        put(bytes);
        for (int chunk : {5, 8, 1 << 20})
            EXPECT_TRUE(scanTextFile(path(), chunk).nulBytes) << "at " << at << " chunk " << chunk;
    }
}

TEST_F(TextFileTest, lineEndedTellsALastLineWithoutItsEnd)
{
    // With no LF in the file, the CR ends "a;b"; "c" is a last line with no terminator. A chunk
    // size of 2 splits the data between reads.
    put("a;b\rc");
    TextLineReader reader(2);
    ASSERT_TRUE(reader.open(path()));
    QString line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_TRUE(reader.lineEnded());
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_FALSE(reader.lineEnded());
}

TEST_F(TextFileTest, missingFileIsAnError)
{
    QString error;
    // A missing file gives nullopt, not an empty list, and fills the error text.
    EXPECT_EQ(readTextLines(m_dir.path() + QStringLiteral("/manca.txt"), &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
    TextLineReader reader;
    EXPECT_FALSE(reader.open(m_dir.path() + QStringLiteral("/manca.txt")));
    QString line;
    // A reader whose open failed reports the end at once instead of reading.
    EXPECT_FALSE(reader.readLine(line));
}

TEST_F(TextFileTest, rawLinesAreTheUndecodedBytes)
{
    // Raw and decoded reads share one position: the raw call takes the first line without decoding
    // its byte, and readLine then returns the second.
    put("a\xE8\r\nb");
    TextLineReader reader(2);
    ASSERT_TRUE(reader.open(path()));
    QByteArray raw;
    ASSERT_TRUE(reader.readRawLine(raw));
    EXPECT_EQ(raw, QByteArray("a\xE8"));
    QString line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QStringLiteral("b"));
    EXPECT_FALSE(reader.readRawLine(raw));
}

TEST_F(TextFileTest, writerWritesCp1252WithCrLf)
{
    // A default writer produces CP1252 bytes and ends each line with CR LF.
    TextLineWriter writer;
    ASSERT_TRUE(writer.open(path()));
    EXPECT_TRUE(writer.writeLine(QString::fromUtf16(u"città €")));
    // write appends to the current line without ending it. "a;" and "b" become one line, which the
    // empty writeLine then terminates.
    EXPECT_TRUE(writer.write(QStringLiteral("a;")));
    EXPECT_TRUE(writer.write(QStringLiteral("b")));
    EXPECT_TRUE(writer.writeLine(QString()));
    // A second empty writeLine writes a blank line, giving three lines in all.
    EXPECT_TRUE(writer.writeLine(QString()));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(bytes(), QByteArray("citt\xE0 \x80\r\na;b\r\n\r\n"));
    EXPECT_EQ(writer.linesWritten(), 3);
    EXPECT_EQ(writer.unencodableLines(), 0);
}

TEST_F(TextFileTest, writerReportsLinesWithUnencodableCharacters)
{
    TextLineWriter writer(4); // flushes often: reports must not depend on it
    QList<QPair<qint64, QString>> reported;
    writer.setUnencodableHandler([&](qint64 n, const QString &line) { reported.append({n, line}); });
    ASSERT_TRUE(writer.open(path()));
    writer.writeLine(QStringLiteral("ok"));
    writer.write(QString::fromUtf16(u"Ω"));
    writer.writeLine(QStringLiteral("-mega"));
    writer.writeLine(QString::fromUtf16(u"già"));
    writer.writeLine(QString::fromUtf16(u"中文"));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(bytes(), QByteArray("ok\r\n?-mega\r\ngi\xE0\r\n??\r\n"));
    EXPECT_EQ(writer.unencodableLines(), 2);
    const QList<QPair<qint64, QString>> expected{{2, QString::fromUtf16(u"Ω-mega")}, {4, QString::fromUtf16(u"中文")}};
    EXPECT_EQ(reported, expected);
}

TEST_F(TextFileTest, appendModeKeepsWhatIsThere)
{
    put("prima\r\n");
    TextLineWriter writer;
    // Append keeps the existing bytes and adds after them.
    ASSERT_TRUE(writer.open(path(), TextLineWriter::Append));
    writer.writeLine(QStringLiteral("dopo"));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(bytes(), QByteArray("prima\r\ndopo\r\n"));

    // Without a mode, open truncates. The same writer can be opened again after close.
    ASSERT_TRUE(writer.open(path()));
    writer.writeLine(QStringLiteral("nuovo"));
    ASSERT_TRUE(writer.close());
    EXPECT_EQ(bytes(), QByteArray("nuovo\r\n"));
}

TEST_F(TextFileTest, writerFailsWithoutAFile)
{
    TextLineWriter writer;
    // The parent directory does not exist, so open fails and a later writeLine returns false.
    EXPECT_FALSE(writer.open(m_dir.path() + QStringLiteral("/manca/x.txt")));
    EXPECT_FALSE(writer.writeLine(QStringLiteral("x")));
}

TEST_F(TextFileTest, writeTextLinesReportsLoss)
{
    // lossy starts true to prove the call clears it when nothing is lost.
    bool lossy = true;
    ASSERT_TRUE(writeTextLines(path(), {QStringLiteral("a"), QStringLiteral("b")}, &lossy));
    EXPECT_FALSE(lossy);
    EXPECT_EQ(bytes(), QByteArray("a\r\nb\r\n"));
    // Ω has no CP1252 byte, so the save succeeds but reports loss.
    ASSERT_TRUE(writeTextLines(path(), {QString::fromUtf16(u"Ω")}, &lossy));
    EXPECT_TRUE(lossy);
}

// A save that cannot be completed leaves the previous file as it was.
TEST_F(TextFileTest, writeTextLinesThatFailsKeepsThePreviousFile)
{
    ASSERT_TRUE(writeTextLines(path(), {QStringLiteral("[SCRIPT]"), QStringLiteral("TABELLADESTINAZIONE=CLIENTI")}));
    const QByteArray before = bytes();
    QString why;
    {
        // The limit only holds inside these braces, so the file is read back afterwards without
        // it.
        const vardof::test::FileSizeLimit limit(16);
        if (!limit.active())
            GTEST_SKIP() << "no file size limit on this system";
        // Two hundred characters are more than the limit allows, so the save must fail and give
        // its reason.
        EXPECT_FALSE(writeTextLines(path(), {QString(200, u'x')}, nullptr, &why));
    }
    EXPECT_TRUE(why.contains(vardof::test::FileSizeLimit::reason())) << why.toStdString();
    // The failed save must not have touched the earlier content.
    EXPECT_EQ(bytes(), before);
    why.clear();
    // A missing directory is a failure too, with a non-empty reason.
    EXPECT_FALSE(writeTextLines(m_dir.path() + QStringLiteral("/manca/x.txt"), {QStringLiteral("x")}, nullptr, &why));
    EXPECT_FALSE(why.isEmpty());
}

// An import file of about 100 MB: written and read back whole through the
// buffered classes, positions and sizes past what a 32-bit count holds in
// bytes of a line. Their speed is the import and conversion benchmarks'.
TEST_F(TextFileTest, hundredMegabytesWriteAndReadBack)
{
    // Each line holds the number, 16 characters of tail prefix and 60 x's, all one byte each in
    // CP1252, plus CR LF: about 84 bytes. Over 1.2 million lines that is roughly 100 MB.
    constexpr qint64 kLines = 1'200'000;
    const QString tail = QString::fromUtf16(u";città;1.234,50;") + QString(60, u'x');
    {
        TextLineWriter writer;
        ASSERT_TRUE(writer.open(path()));
        for (qint64 i = 0; i < kLines; ++i)
            writer.writeLine(QString::number(i) + tail);
        ASSERT_TRUE(writer.close());
    }
    const qint64 size = QFileInfo(path()).size();
    EXPECT_GT(size, 95'000'000);

    TextLineReader reader;
    ASSERT_TRUE(reader.open(path()));
    // size() reports the file's length before any line is read.
    EXPECT_EQ(reader.size(), size);
    QString line;
    qint64 count = 0;
    bool allMatch = true;
    while (reader.readLine(line)) {
        // Only every 100,000th line and the last are compared, which keeps the check cheap while
        // still covering the start, middle and end.
        if (count % 100'000 == 0 || count == kLines - 1)
            allMatch = allMatch && line == QString::number(count) + tail;
        ++count;
    }
    EXPECT_EQ(count, kLines);
    EXPECT_TRUE(allMatch);
    // The final position, about 100 MB, must survive as a 64-bit count.
    EXPECT_EQ(reader.position(), size);
}

} // namespace
