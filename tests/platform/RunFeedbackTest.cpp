/*
 * Tests the progress and dialog pieces of the run feedback layer. percentOf is checked against
 * boundary cases. ProgressThrottle and the step and report calls run against a clock moved by
 * hand, so each interval edge is hit exactly without waiting. RecordingFeedback is checked against
 * its queue of answers and its interruption hook.
 */
#include "platform/RunFeedback.h"

#include <gtest/gtest.h>

using namespace vardof::platform;

namespace {

struct PercentCase
{
    qint64 done;
    qint64 total;
    int percent;
};

class PercentOf : public ::testing::TestWithParam<PercentCase>
{ };

TEST_P(PercentOf, roundsHalfUpWithinTheScale)
{
    EXPECT_EQ(percentOf(GetParam().done, GetParam().total), GetParam().percent);
}

// Half rounds up: 1 of 200 is 0.5 and gives 1, 1 of 201 falls short and gives 0, and 2 of 3 gives
// 67. A zero or negative total gives 0, and anything from 99.5 percent up, 11 of 10 included,
// gives 100.
INSTANTIATE_TEST_SUITE_P(Cases, PercentOf,
                         ::testing::Values(PercentCase{0, 0, 0}, PercentCase{5, 0, 0}, PercentCase{3, -1, 0},
                                           PercentCase{0, 10, 0}, PercentCase{1, 200, 1}, PercentCase{1, 201, 0},
                                           PercentCase{1, 3, 33}, PercentCase{2, 3, 67}, PercentCase{10, 10, 100},
                                           PercentCase{11, 10, 100}, PercentCase{199, 200, 100},
                                           PercentCase{397, 400, 99},
                                           // Row counts past 2^31 must not overflow the arithmetic.
                                           PercentCase{3'000'000'000LL, 6'000'000'000LL, 50}));

// A clock the test moves by hand.
struct HandClock
{
    qint64 now = 1'000;
    ProgressThrottle::Clock clock()
    {
        // The clock captures this, so a HandClock must outlive whatever it is given to, and each
        // change to now shows at the next reading.
        return [this] { return now; };
    }
};

TEST(ProgressThrottle, isDueOncePerInterval)
{
    HandClock hand;
    ProgressThrottle throttle(hand.clock());
    // Nothing is due right after construction; one millisecond short of the interval is still not
    // due, the exact interval is, and a due answer restarts the count.
    EXPECT_FALSE(throttle.due());
    hand.now += ProgressThrottle::kIntervalMs - 1;
    EXPECT_FALSE(throttle.due());
    hand.now += 1;
    EXPECT_TRUE(throttle.due());
    EXPECT_FALSE(throttle.due());
    hand.now += ProgressThrottle::kIntervalMs;
    EXPECT_TRUE(throttle.due());
}

TEST(ProgressThrottle, theSteadyClockNeverGoesBack)
{
    const ProgressThrottle::Clock clock = ProgressThrottle::steadyClock();
    const qint64 first = clock();
    EXPECT_GE(clock(), first);
}

TEST(RunFeedbackStep, reportsProgressAndKeepsAliveOnlyWhenDue)
{
    HandClock hand;
    RecordingFeedback f;
    f.setThrottleClock(hand.clock());
    for (int i = 1; i <= 1000; ++i)
        f.step(i, 1000);
    // A thousand rows within the interval: nothing painted.
    EXPECT_TRUE(f.percents.isEmpty());
    EXPECT_EQ(f.keepAlives, 0);

    // Once an interval has passed, the first step reports 25 with one keep-alive and returns true;
    // the next step falls into the new interval and returns false.
    hand.now += ProgressThrottle::kIntervalMs;
    EXPECT_TRUE(f.step(250, 1000));
    EXPECT_FALSE(f.step(251, 1000));
    EXPECT_EQ(f.percents, QList<int>{25});
    EXPECT_EQ(f.keepAlives, 1);
}

TEST(RunFeedbackStep, reportIsImmediateAndRestartsTheInterval)
{
    HandClock hand;
    RecordingFeedback f;
    f.setThrottleClock(hand.clock());
    hand.now += ProgressThrottle::kIntervalMs;
    // report paints at once and restarts the interval, so the step right after it is not due, yet
    // the second report still paints.
    f.report(0, 10);
    EXPECT_FALSE(f.step(5, 10));
    f.report(10, 10);
    EXPECT_EQ(f.percents, (QList<int>{0, 100}));
    EXPECT_EQ(f.keepAlives, 2);
}

TEST(RecordingFeedback, answersFromItsQueueFittedToTheButtons)
{
    RecordingFeedback f;
    // confirm and ask use the queue alike, in order: Cancel reads as false for confirm, and a No
    // given to an OkCancel question comes back as Cancel.
    f.answers = {Answer::No, Answer::Cancel, Answer::No};
    EXPECT_FALSE(f.confirm(QStringLiteral("Avviare?")));
    EXPECT_FALSE(f.confirm(QStringLiteral("Proseguire?"), Warning));
    EXPECT_EQ(f.ask(Confirmation, QStringLiteral("Salvare?"), Buttons::OkCancel), Answer::Cancel);
    // Empty queue: Yes, or what stands for it.
    EXPECT_TRUE(f.confirm(QStringLiteral("Ancora?")));
    EXPECT_EQ(f.ask(Confirmation, QStringLiteral("Ok?"), Buttons::OkCancel), Answer::Ok);
    f.tell(Error, QStringLiteral("Errore"));

    ASSERT_EQ(f.asked.size(), 6);
    EXPECT_EQ(f.asked[1].kind, Warning);
    EXPECT_EQ(f.asked[1].buttons, Buttons::YesNo);
    EXPECT_EQ(f.asked[2].text, QStringLiteral("Salvare?"));
    EXPECT_EQ(f.asked[5].kind, Error);
    EXPECT_EQ(f.asked[5].buttons, Buttons::Ok);
}

TEST(RecordingFeedback, recordsLinesAndReadsItsInterruption)
{
    RecordingFeedback f;
    EXPECT_FALSE(f.interruptRequested());
    QStringList seen;
    f.onLine = [&](const QString &l) { seen << l; };
    int asked = 0;
    // Answers true only on its second call, so the two reads below must give false, then true.
    f.interruption = [&] { return ++asked == 2; };
    f.line(QStringLiteral("uno"));
    f.line(QString());
    EXPECT_FALSE(f.interruptRequested());
    EXPECT_TRUE(f.interruptRequested());
    EXPECT_EQ(f.lines, (QStringList{QStringLiteral("uno"), QString()}));
    EXPECT_EQ(seen, f.lines);
}

} // namespace
