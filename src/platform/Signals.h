#pragma once

// Interruption by the operating system: SIGINT (Ctrl+C) and SIGTERM on
// POSIX; Ctrl+C, Ctrl+Break and the console's close on Windows.
//
// Only a program that owns its process (the launcher) installs this: the
// library never takes process-wide signals away from its host. Once
// installed, a signal records itself: long runs see it through their
// interruption request and stop at the next row along their ordinary
// interruption path (rollback, "interrotta" line), a statement running
// then is cancelled through setInterruptAction(), and windows are closed
// through onInterruptSignal(). A second signal ends the process at once
// with the same status.

#include <functional>

namespace vardof::platform {

// Call first thing in main(), before any thread exists. On POSIX the two
// signals are blocked in every thread and taken by one thread of ours with
// sigwait(): no handler ever interrupts a system call of the database
// engine (an interrupted engine once spun for ever inside its detach), and
// the embedded engine's own handlers, which would shut every connection
// down, never run. Child processes get the signals unblocked again
// (platform/Process.h).
void installInterruptSignals();

// Run at once on the thread that takes the first signal that interrupts
// the run, while the run's own thread may be inside one long statement
// that would not look at the request until it ends: the launcher cancels
// that statement here (db::cancelRunningStatements). The action must be
// safe from any thread. Set before installInterruptSignals().
void setInterruptAction(void (*action)());

// The signal that arrived (SIGINT, SIGTERM, ...), 0 when none did or when
// the run was settled before it came.
int interruptSignal();

// A run's point of no return. settleRun() is called right before the work
// is made permanent (the commit sent): false when a signal came first, and
// the run then undoes its work as after any interruption. runSettled() is
// called once the work is permanent whatever came before (a file renamed
// over its target cannot be taken back). From either on, a signal no
// longer interrupts: interruptSignal() reads 0 and the run reports what it
// did, so its status never contradicts the file or the rows it left. A
// second signal still ends the process at once.
bool settleRun();
void runSettled();

// Whether any signal arrived, one that came after the run was settled
// included (for the launcher's test points, which wait for their own).
bool signalArrived();

// The exit status for an interrupted process: 128 + the signal (130, 143).
int interruptExitCode();

// Calls `callback` on the application's main thread when the first signal
// arrives, as soon as an application object exists (it may be made later,
// by the library inside an entry). For window processes: the callback
// closes the windows, and a window mid-run treats that as its interruption.
void onInterruptSignal(std::function<void()> callback);

// The windows are being closed because the process was told to end: said
// by the launcher before it closes them, on the application object that it
// shares with the library (each has its own copy of this file's state).
// From then on a message box is not shown and a question takes the answer
// that stores nothing unmeant (platform/widgets/WidgetMessages.h).
void markClosingForSignal();
bool closingForSignal();

// For tests: forget a recorded signal and a settled run.
void resetInterruptSignal();

// Gives a child process the default handling of the two signals back (the
// blocked mask is inherited across exec). Called in the child.
void restoreSignalsInChild();

} // namespace vardof::platform
