#pragma once

// How a long run talks back to whoever started it: the lines of its log, its
// progress, a chance for the window to stay alive, the interruption request
// and the questions it must ask. Engines take a RunFeedback and never open a
// box or touch a widget; each face implements it once: the window
// (widgets/WindowRunFeedback.h), the command line and the test recorder
// (both here). What a tool says stays in the tool; only the channel is
// shared.
//
// Progress and keep-alive are throttled here, once for every engine: an
// engine calls step() per row, and the implementation sees progress() and
// keepAlive() at most every ~50 ms, as painting per row would cost more
// than the row itself.

#include "platform/Messages.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

namespace vardof::platform {

// Per cent of `done` over `total`, rounded half up and kept within 0..100;
// 0 when total is not positive.
int percentOf(qint64 done, qint64 total);

// True at most once per interval: the shared rhythm of progress reports.
// It reads a monotonic clock in milliseconds; tests give it one they move
// by hand, so that no test waits for the interval to pass.
class ProgressThrottle
{
public:
    using Clock = std::function<qint64()>;
    static constexpr qint64 kIntervalMs = 50;

    // The system's monotonic clock.
    static Clock steadyClock();

    explicit ProgressThrottle(Clock clock = steadyClock()) : m_clock(std::move(clock)), m_start(m_clock()) { }
    // True when the interval has passed since the start or the last true;
    // the interval then starts again.
    bool due()
    {
        const qint64 now = m_clock();
        if (now - m_start < kIntervalMs)
            return false;
        m_start = now;
        return true;
    }
    void restart() { m_start = m_clock(); }
    // Another clock from now on; the interval starts again on it.
    void setClock(Clock clock)
    {
        m_clock = std::move(clock);
        restart();
    }

private:
    Clock m_clock;
    qint64 m_start;
};

class RunFeedback
{
public:
    virtual ~RunFeedback() = default;

    // One line of the run's log, in order.
    virtual void line(const QString &text) = 0;
    // Per cent of the current run, as it is to be shown now.
    virtual void progress(int percent) = 0;
    // Lets pending input through (painting, the stop button).
    virtual void keepAlive() { }
    // True when someone asked the run to stop.
    virtual bool interruptRequested() = 0;
    // Asked right before a run that undoes an interrupted run's work makes
    // that work permanent (its commit): false when it is to stop instead.
    // Once it has said true the run is past its point of no return: a
    // later request no longer undoes anything, and the run reports what it
    // did (the command line settles the run here, platform/Signals.h).
    virtual bool commitPoint() { return !interruptRequested(); }
    // A box of `kind`; the answer is one `buttons` allows. Plain messages
    // ask with Buttons::Ok and ignore the answer.
    virtual Answer ask(MessageKind kind, const QString &text, Buttons buttons) = 0;

    void tell(MessageKind kind, const QString &text) { (void)ask(kind, text, Buttons::Ok); }
    // A Yes/No question (a confirmation, or a warning with its icon): true on Yes.
    bool confirm(const QString &text, MessageKind kind = Confirmation);

    // Between rows: progress(percentOf(done, total)) and keepAlive() when
    // the throttle is due; true when they were called.
    bool step(qint64 done, qint64 total);
    // The same now, whatever the throttle says (the start and end of a
    // pass); the interval starts again.
    void report(qint64 done, qint64 total);
    // A new pass starts its interval afresh.
    void restartThrottle() { m_throttle.restart(); }
    // The clock of the throttle (tests move one by hand).
    void setThrottleClock(ProgressThrottle::Clock clock) { m_throttle.setClock(std::move(clock)); }

private:
    ProgressThrottle m_throttle;
};

// The command line: log lines on standard output, boxes through the
// installed platform messages (standard error from the launcher), progress
// as one line rewritten on standard error when that is a terminal and not
// at all otherwise, and interruption by SIGINT/SIGTERM (platform/Signals.h).
class CommandLineFeedback : public RunFeedback
{
public:
    CommandLineFeedback();
    ~CommandLineFeedback() override;

    void line(const QString &text) override;
    void progress(int percent) override;
    bool interruptRequested() override;
    bool commitPoint() override;
    Answer ask(MessageKind kind, const QString &text, Buttons buttons) override;

protected:
    // Removes the progress line before anything else is written.
    void clearProgress();

private:
    bool m_terminal = false;
    int m_shown = -1;
};

// Boxes only, through the installed platform messages: for engines that
// work inside one handler of a window and have no log of their own (the
// query engine, the stored-query tables). A plain message carries the
// application's title, as platform::showMessage() does.
class MessageBoxFeedback : public RunFeedback
{
public:
    void line(const QString &) override { }
    void progress(int) override { }
    bool interruptRequested() override { return false; }
    Answer ask(MessageKind kind, const QString &text, Buttons buttons) override;
};

// The one box feedback of the windows: for what a window's handler lends its
// channel to (the parameter store, an opener). It keeps nothing between
// calls, so one serves every window.
RunFeedback &boxFeedback();

// The test recorder: remembers everything and answers the questions from a
// queue (Yes when it is empty, fitted to the buttons).
class RecordingFeedback : public RunFeedback
{
public:
    struct Question
    {
        MessageKind kind;
        QString text;
        Buttons buttons;
    };

    void line(const QString &text) override;
    void progress(int percent) override { percents << percent; }
    void keepAlive() override { ++keepAlives; }
    bool interruptRequested() override;
    Answer ask(MessageKind kind, const QString &text, Buttons buttons) override;

    QStringList lines;
    QList<Question> asked;
    QList<int> percents;
    int keepAlives = 0;
    std::deque<Answer> answers;
    // Asked on every interruptRequested(); none: never.
    std::function<bool()> interruption;
    // Called with every line, after it is recorded.
    std::function<void(const QString &)> onLine;
};

} // namespace vardof::platform
