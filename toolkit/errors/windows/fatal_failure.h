// The one handling of the process: whatever fails, and however often, one entry is written and one
// stop message is shown, and the process ends with exit code 0. The path and the reason for each
// of its rules: docs/failure-path.md.
#pragma once

#include <windows.h>

namespace toolkit {

// Handles one failure from what its caller gathered: logs it, shows it, ends the process.
struct FatalFailure {
    virtual void make() const = 0;
    // The stop message's text once it is known: shown in its place should the handling itself
    // fail after that.
    static void stopTextIsReady(const char* text);

  protected:
    ~FatalFailure() = default;
};

// Once, at start-up: what every handling needs at hand, the memory it uses and the stack that a
// stack overflow is handled on (through the given routine, on the thread that overflowed).
using StackOverflowHandling = void (*)();
void prepareFailureHandling(StackOverflowHandling onStackOverflow);
// The thread that watches a handling, made by prepareFailureHandling; a later call makes it only
// should that have failed. Should a handling not have its stop message on screen in time (blocked
// by a failing thread that holds a lock the handling needs, or inside a system call), it ends the
// process; it also shows the stop message of a handling that failed before its message was there.
void startTheFailureWatch();

// First on every way in that always ends in a handling, before anything is allocated for it: the
// first failure of the process claims the handling, and from then on its thread allocates from the
// memory set aside; a later one waits here, as handleThenEnd says. It returns once more for the
// first failure of the handling thread while it made its record: that failure is recorded.
void claimTheHandling();
// Around the making of the claimed failure's record, on the handling thread: only a failure
// within it takes the record's place; any later one of that thread is a failure inside the
// handling.
void theRecordIsBeingMade(bool underWay);
// The first failure of the process is handled here, on this thread. Any other failure,
// on another thread or inside the handling, waits here until the first handling has ended the
// process; where the handling itself fails, its stop message (or a fixed one) is shown elsewhere.
[[noreturn]] void handleThenEnd(const FatalFailure& handling);
// As handleThenEnd for a thread whose stack has run out: the failure is handled on this thread, on
// a stack set aside for it.
[[noreturn]] void handleStackOverflowThenEnd();
// This thread has claimed the handling: its windows' actions no longer run.
bool failureIsHandledOnThisThread();
// Around the failure's log operations, on the handling thread, its windows disabled first. Should
// they block (a log on a share that went away), the watch cancels them, and then has the stop
// message shown in the failure's place; once back, the thread then only waits for the end.
void theLogIsBeingWritten();
void theLogIsWritten();
// Shows the stop message (showStopMessage) and ends the process once it is dismissed. A box that
// cannot be made is tried again every stopMessageRetryMs, as long as the watch's rule lets the
// handling go on: the patience after the claim bounds the tries.
[[noreturn]] void showStopMessageThenEnd(HWND owner, const char* text);
// Ends the process with exit code 0 at once: nothing of the process runs any more.
[[noreturn]] void endAtOnce();

} // namespace toolkit
