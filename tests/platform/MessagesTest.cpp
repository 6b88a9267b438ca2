/*
 * Checks the message helpers through ScriptedMessages, which records each box shown and answers
 * questions from queues instead of waiting for a user. ScopedServices installs its own scripted
 * messages and memory clipboard for its scope and puts back what was installed before, so scopes
 * nest. fitAnswer maps an answer onto the buttons a box shows, and the scripted answers pass
 * through it, as the confirm results show. With nothing installed, messages go to a stderr printer
 * that answers at once and the clipboard keeps text in memory.
 */
#include "platform/Messages.h"
#include "platform/Clipboard.h"
#include "platform/ScriptedMessages.h"
#include "platform/Services.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace vardof::platform;

namespace {

TEST(ScriptedMessages, recordsWhatEachConvenienceCallShows)
{
    ScopedServices services;
    // Only showMessage records a caption of its own; the other helpers record an empty caption and
    // differ by kind and buttons.
    showMessage(QStringLiteral("ciao"));
    information(QStringLiteral("fatto"));
    warning(QStringLiteral("attento"));
    error(QStringLiteral("rotto"));
    // confirm shows Yes/No, confirmOkCancel Ok/Cancel and confirmYesNoCancel all three.
    confirm(QStringLiteral("procedo?"));
    confirmOkCancel(QStringLiteral("ok?"));
    confirmYesNoCancel(QStringLiteral("salvo?"));

    const QList<RecordedMessage> expected{
        {Plain, QStringLiteral("VardoF"), QStringLiteral("ciao"), Buttons::Ok},
        {Information, QString(), QStringLiteral("fatto"), Buttons::Ok},
        {Warning, QString(), QStringLiteral("attento"), Buttons::Ok},
        {Error, QString(), QStringLiteral("rotto"), Buttons::Ok},
        {Confirmation, QString(), QStringLiteral("procedo?"), Buttons::YesNo},
        {Confirmation, QString(), QStringLiteral("ok?"), Buttons::OkCancel},
        {Confirmation, QString(), QStringLiteral("salvo?"), Buttons::YesNoCancel},
    };
    EXPECT_EQ(services.messages().messages(), expected);
    // texts() is just the text of each recorded box, in the order shown.
    EXPECT_EQ(services.messages().texts(),
              (QStringList{"ciao", "fatto", "attento", "rotto", "procedo?", "ok?", "salvo?"}));
}

TEST(ScriptedMessages, questionsTakeQueuedAnswersInOrder)
{
    ScopedServices services;
    // Answers are taken one per question, first queued first used.
    services.messages().queueAnswer(Answer::No);
    services.messages().queueAnswer(Answer::Yes);
    services.messages().queueAnswer(Answer::Cancel);
    // confirm turns No into false and Yes into true.
    EXPECT_FALSE(confirm(QStringLiteral("1")));
    EXPECT_TRUE(confirm(QStringLiteral("2")));
    EXPECT_EQ(confirmYesNoCancel(QStringLiteral("3")), Answer::Cancel);
    // All three answers were used, so none is left.
    EXPECT_EQ(services.messages().pendingAnswers(), 0);
}

TEST(ScriptedMessages, plainMessagesLeaveTheQueueToTheNextQuestion)
{
    ScopedServices services;
    services.messages().queueAnswer(Answer::No);
    // Boxes that ask nothing take no answer from the queue.
    information(QStringLiteral("prima"));
    error(QStringLiteral("poi"));
    EXPECT_EQ(services.messages().pendingAnswers(), 1);
    // The answer queued before the two plain boxes is still there for this question.
    EXPECT_FALSE(confirm(QStringLiteral("e ora?")));
}

TEST(ScriptedMessages, emptyQueueAnswersTheDefault)
{
    ScopedServices services;
    // With the queue empty the default is Yes, which on Ok/Cancel becomes Ok, so confirmOkCancel
    // is true.
    EXPECT_TRUE(confirm(QStringLiteral("a")));
    EXPECT_TRUE(confirmOkCancel(QStringLiteral("b")));
    EXPECT_EQ(confirmYesNoCancel(QStringLiteral("c")), Answer::Yes);
    // After the default becomes No, it is fitted as Cancel on Ok/Cancel and stays No on the other
    // boxes.
    services.messages().setDefaultAnswer(Answer::No);
    EXPECT_FALSE(confirm(QStringLiteral("d")));
    EXPECT_FALSE(confirmOkCancel(QStringLiteral("e")));
    EXPECT_EQ(confirmYesNoCancel(QStringLiteral("f")), Answer::No);
}

TEST(ScriptedMessages, inputsComeFromTheQueueThenAcceptTheDefault)
{
    ScopedServices services;
    services.messages().queueInput(QStringLiteral("Rossi"));
    // A queued nullopt stands for the user cancelling the input box.
    services.messages().queueInput(std::nullopt);
    EXPECT_EQ(inputBox(QStringLiteral("Cliente"), QStringLiteral("Nome:"), QStringLiteral("x")),
              QStringLiteral("Rossi"));
    EXPECT_EQ(inputBox(QStringLiteral("Cliente"), QStringLiteral("Nome:")), std::nullopt);
    // Once the input queue is empty the box gives back its own default text, "2024" here.
    EXPECT_EQ(inputBox(QStringLiteral("Cliente"), QStringLiteral("Anno:"), QStringLiteral("2024")),
              QStringLiteral("2024"));
    const QList<RecordedInput> expected{
        {QStringLiteral("Cliente"), QStringLiteral("Nome:"), QStringLiteral("x")},
        {QStringLiteral("Cliente"), QStringLiteral("Nome:"), QString()},
        {QStringLiteral("Cliente"), QStringLiteral("Anno:"), QStringLiteral("2024")},
    };
    // A call with no default text records an empty QString as its default.
    EXPECT_EQ(services.messages().inputs(), expected);
    // Inputs and answers are separate queues.
    EXPECT_TRUE(services.messages().messages().isEmpty());
}

TEST(ScriptedMessages, clearForgetsRecordsAndQueues)
{
    ScriptedMessages m;
    m.queueAnswer(Answer::No);
    m.queueInput(QStringLiteral("v"));
    // show() is the single entry every helper goes through; here it is called directly.
    m.show(Warning, {}, QStringLiteral("t"), Buttons::Ok);
    // clear() forgets the recorded boxes and empties both queues at once.
    m.clear();
    EXPECT_TRUE(m.messages().isEmpty());
    EXPECT_EQ(m.pendingAnswers(), 0);
    EXPECT_EQ(m.pendingInputs(), 0);
}

struct FitCase
{
    Buttons buttons;
    Answer given;
    Answer expected;
};

class FitAnswerTest : public testing::TestWithParam<FitCase>
{ };

TEST_P(FitAnswerTest, mapsOntoTheButtonsShown)
{
    const FitCase &c = GetParam();
    EXPECT_EQ(fitAnswer(c.buttons, c.given), c.expected);
    // Whatever the mapping, the result is always one the shown buttons allow.
    EXPECT_TRUE(buttonsAllow(c.buttons, fitAnswer(c.buttons, c.given)));
}

// Ok alone always gives Ok; Yes/No turns Ok into Yes and Cancel into No; Ok/Cancel turns Yes into
// Ok and No into Cancel; Yes/No/Cancel turns Ok into Yes and keeps Cancel.
INSTANTIATE_TEST_SUITE_P(Cases, FitAnswerTest,
                         testing::Values(FitCase{Buttons::Ok, Answer::Yes, Answer::Ok},
                                         FitCase{Buttons::Ok, Answer::Cancel, Answer::Ok},
                                         FitCase{Buttons::YesNo, Answer::Ok, Answer::Yes},
                                         FitCase{Buttons::YesNo, Answer::Cancel, Answer::No},
                                         FitCase{Buttons::YesNo, Answer::No, Answer::No},
                                         FitCase{Buttons::OkCancel, Answer::Yes, Answer::Ok},
                                         FitCase{Buttons::OkCancel, Answer::No, Answer::Cancel},
                                         FitCase{Buttons::OkCancel, Answer::Cancel, Answer::Cancel},
                                         FitCase{Buttons::YesNoCancel, Answer::Ok, Answer::Yes},
                                         FitCase{Buttons::YesNoCancel, Answer::Cancel, Answer::Cancel},
                                         FitCase{Buttons::YesNoCancel, Answer::No, Answer::No}));

TEST(DefaultCaption, italianPerKind)
{
    // Only Plain has a non-empty caption when recorded, which matches the recording test above.
    EXPECT_EQ(defaultCaption(Plain), QStringLiteral("VardoF"));
    EXPECT_EQ(defaultCaption(Information), QStringLiteral("Informazione"));
    EXPECT_EQ(defaultCaption(Warning), QStringLiteral("Attenzione"));
    EXPECT_EQ(defaultCaption(Error), QStringLiteral("Errore"));
    EXPECT_EQ(defaultCaption(Confirmation), QStringLiteral("Conferma"));
}

TEST(Services, scopedServicesPutsBackWhatWasInstalled)
{
    auto mine = std::make_shared<ScriptedMessages>();
    auto clip = std::make_shared<MemoryClipboard>();
    // setMessages and setClipboard return what was installed before, so the test can restore it at
    // the end.
    const auto before = setMessages(mine);
    const auto beforeClip = setClipboard(clip);
    {
        ScopedServices outer;
        EXPECT_EQ(&messages(), static_cast<IMessages *>(&outer.messages()));
        {
            ScopedServices inner;
            EXPECT_EQ(&messages(), static_cast<IMessages *>(&inner.messages()));
            // The global clipboard during the inner scope is the inner scope's own memory
            // clipboard.
            clipboard().setText(QStringLiteral("interno"));
            EXPECT_EQ(inner.clipboard().text(), QStringLiteral("interno"));
        }
        EXPECT_EQ(&messages(), static_cast<IMessages *>(&outer.messages()));
        // The outer scope has a clipboard of its own, so the inner text never reached it.
        EXPECT_EQ(outer.clipboard().text(), QString());
    }
    // After both scopes the objects this test installed are back, not the defaults.
    EXPECT_EQ(&messages(), static_cast<IMessages *>(mine.get()));
    EXPECT_EQ(&clipboard(), static_cast<IClipboard *>(clip.get()));
    setMessages(before);
    setClipboard(beforeClip);
}

TEST(Services, defaultMessagesAnswerWithoutWaiting)
{
    // Installing nullptr brings back the default, a StderrMessages.
    const auto previous = setMessages(nullptr);
    ASSERT_NE(dynamic_cast<StderrMessages *>(&messages()), nullptr);
    testing::internal::CaptureStderr();
    // The default answers questions without waiting, confirming as if Yes were pressed.
    EXPECT_TRUE(confirm(QStringLiteral("Cancellare la tabella?")));
    EXPECT_TRUE(confirmOkCancel(QStringLiteral("Continuare?")));
    // The input box accepts its default text.
    EXPECT_EQ(inputBox(QStringLiteral("Anno"), QStringLiteral("Anno:"), QStringLiteral("2024")),
              QStringLiteral("2024"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Cancellare la tabella?"), std::string::npos);
    // The printed form carries the default caption of a question as well as its text.
    EXPECT_NE(printed.find("Conferma"), std::string::npos);
    setMessages(previous);
}

TEST(Services, defaultClipboardKeepsTextInMemory)
{
    // nullptr again selects the default, here a clipboard that keeps text in memory.
    const auto previous = setClipboard(nullptr);
    clipboard().setText(QStringLiteral("copiato"));
    EXPECT_EQ(clipboard().text(), QStringLiteral("copiato"));
    setClipboard(previous);
}

} // namespace
