/*
 * Implements the shared per-cent arithmetic and throttled reporting of RunFeedback, and its
 * command-line, message-box and recording faces. step() and report() both turn done/total into a
 * per cent and then call progress() and keepAlive(). step() does so only when the throttle is due;
 * report() always does, and restarts the interval. The command-line face keeps m_shown, the per
 * cent on screen or -1 for none, so that each log line or question first erases the progress line.
 */
#include "platform/RunFeedback.h"

#include "platform/Services.h"
#include "platform/Signals.h"

#include <chrono>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define VARDOF_ISATTY _isatty
#define VARDOF_FILENO _fileno
#else
#include <unistd.h>
#define VARDOF_ISATTY isatty
#define VARDOF_FILENO fileno
#endif

namespace vardof::platform {

int percentOf(qint64 done, qint64 total)
{
    if (total <= 0 || done <= 0)
        return 0;
    if (done >= total)
        return 100;
    // Doubling and adding total rounds half up in integers. For 1 of 3, (200+3)/6 gives 33. For 1
    // of 200, (200+200)/400 gives 1, so 0.5% shows as 1.
    return int((done * 200 + total) / (2 * total));
}

ProgressThrottle::Clock ProgressThrottle::steadyClock()
{
    return [] {
        using namespace std::chrono;
        return qint64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    };
}

bool RunFeedback::confirm(const QString &text, MessageKind kind)
{
    const Answer a = ask(kind, text, Buttons::YesNo);
    return a == Answer::Yes || a == Answer::Ok;
}

bool RunFeedback::step(qint64 done, qint64 total)
{
    // Not due: nothing is drawn, and the caller learns that through false.
    if (!m_throttle.due())
        return false;
    progress(percentOf(done, total));
    keepAlive();
    return true;
}

void RunFeedback::report(qint64 done, qint64 total)
{
    progress(percentOf(done, total));
    keepAlive();
    // Restarting after an unthrottled report makes the next step() wait a full interval.
    m_throttle.restart();
}

// ---- command line ----------------------------------------------------------------

CommandLineFeedback::CommandLineFeedback() : m_terminal(VARDOF_ISATTY(VARDOF_FILENO(stderr)) != 0) { }

CommandLineFeedback::~CommandLineFeedback()
{
    clearProgress();
}

void CommandLineFeedback::clearProgress()
{
    if (m_shown < 0)
        return;
    // The five spaces cover the at most four characters progress() prints for 0..100, for example
    // "100%".
    std::fputs("\r     \r", stderr);
    std::fflush(stderr);
    m_shown = -1;
}

void CommandLineFeedback::line(const QString &text)
{
    clearProgress();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void CommandLineFeedback::progress(int percent)
{
    // The same per cent is not printed again, so a run of step() calls within one per cent writes
    // nothing.
    if (!m_terminal || percent == m_shown)
        return;
    std::fprintf(stderr, "\r%3d%%", percent);
    std::fflush(stderr);
    m_shown = percent;
}

bool CommandLineFeedback::interruptRequested()
{
    return interruptSignal() != 0;
}

bool CommandLineFeedback::commitPoint()
{
    return settleRun();
}

Answer CommandLineFeedback::ask(MessageKind kind, const QString &text, Buttons buttons)
{
    clearProgress();
    return messages().show(kind, QString(), text, buttons);
}

Answer MessageBoxFeedback::ask(MessageKind kind, const QString &text, Buttons buttons)
{
    // Only Plain messages get the application title as caption; the other kinds get an empty
    // caption.
    return messages().show(kind, kind == Plain ? applicationTitle() : QString(), text, buttons);
}

RunFeedback &boxFeedback()
{
    // A single function-local instance, created on first call, serves every caller.
    static MessageBoxFeedback box;
    return box;
}

// ---- test recorder ---------------------------------------------------------------

void RecordingFeedback::line(const QString &text)
{
    lines << text;
    if (onLine)
        onLine(text);
}

bool RecordingFeedback::interruptRequested()
{
    return interruption && interruption();
}

Answer RecordingFeedback::ask(MessageKind kind, const QString &text, Buttons buttons)
{
    asked << Question{kind, text, buttons};
    Answer a = Answer::Yes;
    // An empty queue answers Yes; either way the answer passes through fitAnswer with the buttons
    // asked.
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    }
    return fitAnswer(buttons, a);
}

} // namespace vardof::platform
