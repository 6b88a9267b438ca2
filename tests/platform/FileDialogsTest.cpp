/*
 * Checks the helpers that convert dialog filters and colour values into Qt form, and the scripted
 * dialog service that tests use in place of real dialogs. ScopedServices provides a
 * ScriptedFileDialogs whose queued answers fileDialogs() hands out in order, and whose requests()
 * keeps a record of each call and its arguments. The last test removes the service with
 * setFileDialogs(nullptr), checks that the fallback cancels, and then puts the previous service
 * back.
 */
#include "platform/FileDialogs.h"
#include "platform/ScriptedFileDialogs.h"
#include "platform/Services.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vardof::platform;

namespace {

// Pairs an input filter in the pipe-separated description|patterns form with the Qt filter
// expected from it.
struct FilterCase
{
    const char *delphi;
    const char *qt;
};

// Names a failing case by its input filter in gtest output instead of dumping the struct's bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << '"' << c.delphi << '"';
}

class FilterConversionTest : public testing::TestWithParam<FilterCase>
{ };

TEST_P(FilterConversionTest, converts)
{
    // In the first case each description|patterns pair becomes one entry, and the entries are
    // joined by ";;". Semicolons between patterns become spaces and "*.*" becomes "*". A trailing
    // description without patterns ("A|*.a|B") is dropped. An empty description leaves only the
    // pattern list. Text with no pipe at all gives an empty filter.
    EXPECT_EQ(qtFilterFromDelphi(QString::fromUtf8(GetParam().delphi)), QString::fromUtf8(GetParam().qt));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FilterConversionTest,
    testing::Values(FilterCase{"Archivi Interbase (*.gdb;*.fdb)|*.gdb;*.fdb|Tutti i file (*.*)|*.*",
                               "Archivi Interbase (*.gdb *.fdb);;Tutti i file (*)"},
                    FilterCase{"File CSV|*.csv", "File CSV (*.csv)"},
                    // A description in brackets that is not a pattern list stays.
                    FilterCase{"Testo (separato da tab)|*.txt", "Testo (separato da tab) (*.txt)"},
                    // The displayed list may disagree with the real one: the real one wins.
                    FilterCase{"Fogli (*.xls)|*.xls;*.xlsx", "Fogli (*.xls *.xlsx)"},
                    FilterCase{"A| *.a ; *.b ;|", "A (*.a *.b)"}, FilterCase{"A|*.a|B", "A (*.a)"},
                    FilterCase{"A||B|*.b", "B (*.b)"}, FilterCase{"|*.x", "*.x"}, FilterCase{"Solo descrizione", ""},
                    FilterCase{"", ""}, FilterCase{"Dati|DATI??.TXT", "Dati (DATI??.TXT)"}));

TEST(ColorRef, convertsBothWaysSwappingRedAndBlue)
{
    // ColorRef keeps red in the low byte. In 0x00123456 red is 0x56, green 0x34 and blue 0x12, so
    // the 0xAARRGGBB result is 0xFF563412, with opaque alpha added.
    EXPECT_EQ(rgbFromColorRef(0x000000FFu), 0xFFFF0000u); // clRed
    EXPECT_EQ(rgbFromColorRef(0x00FF0000u), 0xFF0000FFu); // clBlue
    EXPECT_EQ(rgbFromColorRef(0x00123456u), 0xFF563412u);
    EXPECT_EQ(colorRefFromRgb(0xFF563412u), 0x00123456u);
    // Converting back drops the alpha byte, so alpha 0x80 and alpha 0xFF give the same ColorRef.
    EXPECT_EQ(colorRefFromRgb(0x80563412u), 0x00123456u); // alpha is not stored
}

TEST(ScriptedFileDialogs, returnsQueuedChoicesInOrderThenCancels)
{
    // For this scope ScopedServices installs the scripted services, so fileDialogs() below reads
    // the same queue that services.fileDialogs() fills.
    ScopedServices services;
    services.fileDialogs().queueFile(QStringLiteral("C:\\dati\\a.fdb"));
    // A queued nullopt stands for the user cancelling the second dialog.
    services.fileDialogs().queueFile(std::nullopt);
    services.fileDialogs().queueFile(QStringLiteral("/tmp/out.csv"));

    IFileDialogs &dialogs = fileDialogs();
    EXPECT_EQ(dialogs.openFile(QStringLiteral("Apri"), QStringLiteral("C:\\dati"), QStringLiteral("Archivi|*.fdb")),
              QStringLiteral("C:\\dati\\a.fdb"));
    // Answers are taken first in, first out, and openFile and saveFile draw from one shared file
    // queue.
    EXPECT_EQ(dialogs.openFile(QStringLiteral("Apri"), {}, {}), std::nullopt);
    EXPECT_EQ(dialogs.saveFile(QStringLiteral("Salva"), {}, QStringLiteral("CSV|*.csv"), QStringLiteral("csv")),
              QStringLiteral("/tmp/out.csv"));
    // By now the queue is empty, so the fourth call cancels.
    EXPECT_EQ(dialogs.saveFile(QStringLiteral("Salva"), {}, {}), std::nullopt);

    // Cancelled calls are recorded too, which is why there are four requests.
    const auto requests = services.fileDialogs().requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].kind, FileDialogRequest::OpenFile);
    EXPECT_EQ(requests[0].caption, QStringLiteral("Apri"));
    EXPECT_EQ(requests[0].dir, QStringLiteral("C:\\dati"));
    EXPECT_EQ(requests[0].filter, QStringLiteral("Archivi|*.fdb"));
    EXPECT_EQ(requests[2].kind, FileDialogRequest::SaveFile);
    EXPECT_EQ(requests[2].defaultSuffix, QStringLiteral("csv"));
}

TEST(ScriptedFileDialogs, eachKindHasItsOwnQueue)
{
    // Used directly, without ScopedServices, so only this object's queues and records are
    // involved.
    ScriptedFileDialogs dialogs;
    const FontChoice font{QStringLiteral("Arial"), 10, true, false, false, false};
    dialogs.queueFont(font);
    dialogs.queueColor(0xFF00FF00u);
    dialogs.queueFiles(QStringList{QStringLiteral("a"), QStringLiteral("b")});

    // Queued fonts, colours and file lists do not feed openFile, so this call cancels.
    EXPECT_EQ(dialogs.openFile({}, {}, {}), std::nullopt);
    EXPECT_EQ(dialogs.chooseColor(0xFF000000u), Rgb(0xFF00FF00u));
    EXPECT_EQ(dialogs.chooseFont(FontChoice{QStringLiteral("Courier"), 9}), font);
    EXPECT_EQ(dialogs.openFiles({}, {}, {}), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    // The first chooseColor used the only queued colour, so this second one cancels.
    EXPECT_EQ(dialogs.chooseColor(0), std::nullopt);

    const auto requests = dialogs.requests();
    // Index 1 is the first chooseColor and index 2 is chooseFont; each request keeps the initial
    // value it was given.
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[1].initialColor, 0xFF000000u);
    EXPECT_EQ(requests[2].initialFont.family, QStringLiteral("Courier"));
}

TEST(DefaultFileDialogs, cancelWithoutAUserInterface)
{
    // setFileDialogs returns the service it replaces. Passing nullptr makes fileDialogs() fall
    // back to a default that cancels.
    const auto previous = setFileDialogs(nullptr);
    EXPECT_EQ(fileDialogs().openFile(QStringLiteral("Apri"), {}, {}), std::nullopt);
    EXPECT_EQ(fileDialogs().chooseColor(0), std::nullopt);
    // Putting the previous service back keeps later tests from running without it.
    setFileDialogs(previous);
}

} // namespace
