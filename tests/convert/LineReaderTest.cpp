// The source's lines as the engines get them: every kind of line end, also
// split between two reads of the file, and lines past the limit given only
// by their length.

#include "ConvertTestSupport.h"

#include "convert/LineReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace vardof::convert;
using namespace vardof::test;

namespace {

constexpr qint64 kChunk = LineReader::kChunk;

// What the reader handed out, one entry a line: "abc", "abc (no end)", a
// long kept line by its length ("#1048575"), a line past the limit as
// "too long 12".
QStringList readAll(const QString &path, qint64 longest, std::optional<vardof::platform::LineEnd> lineEnd = {})
{
    LineReader reader(longest);
    EXPECT_TRUE(reader.open(path));
    if (lineEnd)
        reader.setLineEnd(*lineEnd);
    QStringList got;
    std::string_view line;
    qint64 length = 0;
    for (LineReader::Result r; (r = reader.next(&line, &length)) != LineReader::End;) {
        QString entry;
        if (r == LineReader::Line && line.find('\r') != std::string_view::npos)
            entry = QString::fromLatin1(line.data(), qsizetype(line.size()))
                        .replace(QLatin1Char('\r'), QStringLiteral("<CR>"));
        else if (r == LineReader::TooLong)
            entry = QStringLiteral("too long %1").arg(length);
        else if (length > 16)
            entry = QStringLiteral("#%1").arg(length);
        else
            entry = QString::fromLatin1(line.data(), qsizetype(line.size()));
        EXPECT_TRUE(r == LineReader::TooLong || qint64(line.size()) == length) << entry.toStdString();
        if (!reader.lineEnded())
            entry += QStringLiteral(" (no end)");
        got << entry;
    }
    EXPECT_FALSE(reader.failed());
    return got;
}

struct ReaderCase
{
    const char *name;
    QByteArray content;
    qint64 longest;
    QStringList lines;
};
void PrintTo(const ReaderCase &c, std::ostream *os)
{
    *os << c.name;
}

// A file whose first read ends right after `tail`.
QByteArray endingAChunk(const char *tail)
{
    const QByteArray end(tail);
    return QByteArray(kChunk - end.size(), 'a') + end;
}
QString filler(qint64 lessThanAChunk)
{
    return QStringLiteral("#%1").arg(kChunk - lessThanAChunk);
}

class Lines : public ::testing::TestWithParam<ReaderCase>
{ };
TEST_P(Lines, comeOutWithoutTheirLineEnds)
{
    const TempDir dir;
    const QString path = dir.file(QStringLiteral("origine.txt"));
    writeBytes(path, GetParam().content);
    EXPECT_EQ(readAll(path, GetParam().longest), GetParam().lines);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    ::testing::Values(
        ReaderCase{"empty", "", 10, {}}, ReaderCase{"crLf", "a\r\nb\r\n", 10, {"a", "b"}},
        ReaderCase{"lfAndCrAlone", "a\nb\rc", 10, {"a", "b", "c (no end)"}},
        ReaderCase{"lfCrIsTwoLineEnds", "a\n\rb", 10, {"a", "", "b (no end)"}},
        ReaderCase{"emptyLinesKept", "\r\n\n\r", 10, {"", "", ""}},
        ReaderCase{"crLfSplitBetweenReads", endingAChunk("\r") + "\nb", kChunk, {filler(1), "b (no end)"}},
        ReaderCase{"crThenCrBetweenReads", endingAChunk("\r") + "\rb\n", kChunk, {filler(1), "", "b"}},
        ReaderCase{"crLastByteOfTheFirstRead", endingAChunk("\r"), kChunk, {filler(1)}},
        ReaderCase{"lineEndingPastTheFirstRead", endingAChunk("") + "bc\r\nd", 2 * kChunk, {filler(-2), "d (no end)"}},
        ReaderCase{"atTheLimitKept", "abcd\nabcde\n", 4, {"abcd", "too long 5"}},
        ReaderCase{"tooLongWithoutEnd", "ab\nabcdefg", 4, {"ab", "too long 7 (no end)"}},
        ReaderCase{"tooLongAcrossReads",
                   endingAChunk("") + "bc\r\nd\r\n",
                   10,
                   {"too long " + QString::number(kChunk + 2), "d"}},
        ReaderCase{"tooLongThenCrLfSplitBetweenReads",
                   endingAChunk("\r") + "\nd",
                   10,
                   {"too long " + QString::number(kChunk - 1), "d (no end)"}}),
    [](const auto &info) { return std::string(info.param.name); });

// The line end decided for the file, as the conversion decides it from its
// pass over the source: a LF file keeps a lone CR inside its line, a CR file
// ends its lines there.
struct DecidedCase
{
    const char *name;
    QByteArray content;
    vardof::platform::LineEnd lineEnd;
    QStringList lines;
};
void PrintTo(const DecidedCase &c, std::ostream *os)
{
    *os << c.name;
}

class DecidedLines : public ::testing::TestWithParam<DecidedCase>
{ };
TEST_P(DecidedLines, followTheFilesLineEnd)
{
    const TempDir dir;
    const QString path = dir.file(QStringLiteral("origine.txt"));
    writeBytes(path, GetParam().content);
    EXPECT_EQ(readAll(path, kChunk, GetParam().lineEnd), GetParam().lines);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, DecidedLines,
    ::testing::Values(DecidedCase{"loneCrOfACrLfFile",
                                  "E5;A\rB;1\r\nE6;C\r\n",
                                  vardof::platform::LineEnd::Lf,
                                  {"E5;A<CR>B;1", "E6;C"}},
                      DecidedCase{"crLeftAtTheEndOfALfFile", "a\r\nb\r", vardof::platform::LineEnd::Lf, {"a", "b"}},
                      DecidedCase{"crLfSplitBetweenReads",
                                  endingAChunk("\r") + "\nb",
                                  vardof::platform::LineEnd::Lf,
                                  {filler(1), "b (no end)"}},
                      DecidedCase{"crFile", "a\rb\r\rc", vardof::platform::LineEnd::Cr, {"a", "b", "", "c (no end)"}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
