#include "fatal_failure.h"

#include "exception_guard.h"
#include "failure_limits.h"
#include "failure_memory.h"
#include "failure_state.h"
#include "spare_stack.h"
#include "stop_message.h"

#include <atomic>
#include <windows.h>

namespace toolkit {

namespace {

StackOverflowHandling stackOverflowHandling = nullptr;

constexpr char fixedStopText[] = "The program has failed, and the failure could not be reported.";
// How often a watching thread looks at the handling.
constexpr DWORD lookEveryMs = 50;

// Waits for the event, where there is one, for at most the time; else simply that time.
void pause(HANDLE event, DWORD ms) {
    if (!event || WaitForSingleObject(event, ms) == WAIT_FAILED)
        Sleep(ms);
}

// The watch's rule: ends the process once its OK was pressed, where the stop message is not on
// screen by the deadline, or where its thread has not come back to its loop for the
// patience (blocked, as in a box's teardown that waits for a lock). Nothing here needs the heap
// or a lock.
void endWhereTheHandlingCannotGoOn() {
    if (failure.dismissed)
        endAtOnce();
    const ULONGLONG beat = failure.lastBeat;
    const ULONGLONG deadline = failure.deadline;
    const ULONGLONG now = GetTickCount64(); // after the beat: never before it
    if (beat != 0 ? now - beat >= stopMessagePatienceMs : deadline != 0 && now >= deadline)
        endAtOnce();
}

// A thread that has failed while another's failure is handled, or that cannot handle its failure
// itself, waits here for the end, and watches the handling meanwhile as the watch does.
[[noreturn]] void waitForTheEnd() {
    for (;;) {
        endWhereTheHandlingCannotGoOn();
        Sleep(lookEveryMs);
    }
}

// The stop message of a handling that could not be finished: no owner, since the window's thread
// is the one that failed.
[[noreturn]] void showLastWords() {
    failure.lastWordsThread = GetCurrentThreadId();
    const char* text = failure.stopText.load();
    showStopMessageThenEnd(nullptr, text ? text : fixedStopText);
}

DWORD WINAPI lastWordsOnThreadOfItsOwn(void*) {
    showLastWords();
}

// The watch's rule for a log operation that blocks: past logOverdueMs the handling thread's
// synchronous I/O is cancelled, once; should it still be in the log at logTakenOverMs, a thread of
// its own shows the stop message, and the watch goes on watching (docs/failure-path.md).
void unblockTheLog(bool& cancelled) {
    ULONGLONG since = failure.logSince;
    if (since == 0 || since == logTakenOver)
        return;
    const ULONGLONG now = GetTickCount64();
    if (now - since >= logOverdueMs && !cancelled) {
        cancelled = true;
        if (HANDLE thread = OpenThread(THREAD_TERMINATE, FALSE, failure.handlingThread)) {
            CancelSynchronousIo(thread);
            CloseHandle(thread);
        }
    }
    if (now - since >= logTakenOverMs &&
        failure.logSince.compare_exchange_strong(since, logTakenOver))
        if (HANDLE thread =
                CreateThread(nullptr, 0, lastWordsOnThreadOfItsOwn, nullptr, 0, nullptr))
            CloseHandle(thread);
}

DWORD WINAPI watch(void*) {
    failure.watchThread = GetCurrentThreadId();
    if (failure.watchRuns)
        SetEvent(failure.watchRuns);
    while (!failure.handlingThread)
        pause(failure.begun, failure.begun ? INFINITE : lookEveryMs);
    bool logCancelled = false;
    for (;;) {
        endWhereTheHandlingCannotGoOn();
        if (failure.lastWordsWanted.exchange(false))
            showLastWords();
        unblockTheLog(logCancelled);
        pause(failure.wakeTheWatch, lookEveryMs);
    }
}

// The stop message that this thread shows already, once it is on screen: never another message
// box of the thread, nor one still being made.
HWND stopMessageOfThisThread() {
    return failure.boxThread == GetCurrentThreadId() ? failure.box.load() : nullptr;
}

// Runs the stop message on in place of its own loop, which the failure left, until its answer;
// no other window of the thread gets a message meanwhile.
[[noreturn]] void keepShowing(HWND box) {
    while (keepTheStopMessageOnScreen(box)) {
        stopMessageBeats();
        MSG msg;
        while (PeekMessageA(&msg, box, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(box, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, lookEveryMs, QS_ALLINPUT);
    }
    endAtOnce();
}

// The last words, shown by another thread than the handling one, which can do no more: the
// watch where it runs, or else a thread made for them.
[[noreturn]] void lastWordsElsewhere() {
    if (failure.watchThread) {
        failure.lastWordsWanted = true;
        if (failure.wakeTheWatch)
            SetEvent(failure.wakeTheWatch);
    } else if (HANDLE thread =
                   CreateThread(nullptr, 0, lastWordsOnThreadOfItsOwn, nullptr, 0, nullptr)) {
        CloseHandle(thread);
    } else {
        endAtOnce();
    }
    waitForTheEnd();
}

// A failure inside the handling: the stop message, once it is on screen, stays the failure's only
// one; before that, another thread shows it (or a fixed text).
[[noreturn]] void finishElsewhere() {
    if (failure.dismissed)
        endAtOnce();
    if (HWND box = stopMessageOfThisThread())
        keepShowing(box);
    // This thread waits from now on, and answers no request to disable its windows: it disables
    // them itself, once (should that fail in turn, the next failure comes back here).
    static std::atomic<bool> disabled{false};
    if (!disabled.exchange(true))
        disableThisThreadsWindows();
    lastWordsElsewhere();
}

// The bottom of a waiting stack: a failure in the windows' procedures comes to the toolkit's
// frame, and from there to the wait.
void waitWithTheWindowsDisabled() {
    guarded([] { disableThisThreadsWindows(); });
    waitForTheEnd();
}

// The bottom of the spare stack: a failure of the handling there comes to the toolkit's frame, as
// in a window procedure, and nothing unwinds past it onto the stack that ran out.
void handleOnTheSpareStack() {
    guarded([] { stackOverflowHandling(); });
    endAtOnce();
}

} // namespace

// Returns for the first failure of the process; a later one waits for the end, or has the handling
// finished elsewhere when it arose on the way to the handling or inside it.
void claimTheHandling() {
    const DWORD me = GetCurrentThreadId();
    DWORD first = 0;
    if (failure.handlingThread.compare_exchange_strong(first, me)) {
        failure.deadline = GetTickCount64() + stopMessagePatienceMs;
        if (failure.begun)
            SetEvent(failure.begun);
        allocateForTheFailureOnThisThread();
        return;
    }
    // The thread that shows the last stop message can do nothing more for the handling.
    if (me == failure.lastWordsThread)
        endAtOnce();
    if (first != me) {
        // This thread answers no request to disable its windows from now on: it disables them
        // itself, where a window of its own is still enabled (a failure in their handling comes
        // back here and finds the one that failed disabled, or runs out of stack and waits).
        disableThisThreadsWindows();
        waitForTheEnd();
    }
    // The record of the first failure failed as it was made: this failure's record takes its
    // place, once; the handling goes on as claimed (docs/failure-path.md).
    if (failure.recordUnderWay && !failure.recordFailed.exchange(true))
        return;
    finishElsewhere();
}

void theRecordIsBeingMade(bool underWay) {
    failure.recordUnderWay = underWay;
}

void FatalFailure::stopTextIsReady(const char* text) {
    failure.stopText = text;
}

void prepareFailureHandling(StackOverflowHandling onStackOverflow) {
    setAsideFailureMemory();
    stackOverflowHandling = onStackOverflow;
    failure.begun = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    failure.wakeTheWatch = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    failure.watchRuns = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    setAsideSpareStack();
    prepareStopMessage();
    startTheFailureWatch();
}

void startTheFailureWatch() {
    static std::atomic<bool> made{false};
    if (made)
        return;
    // Stack enough for the stop message it may have to show.
    constexpr SIZE_T watchStack = 256 * 1024;
    HANDLE thread = CreateThread(nullptr, watchStack, watch, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (!thread)
        return; // no watch: the last words have a thread of their own, and waiting threads end it
    made = true;
    CloseHandle(thread);
    // Until its thread has started, a lock held by another (the heap's, the loader's) would keep
    // the watch from ever running: no failure is handled before it is there. A watch that has not
    // run by then is asked for nothing until it runs.
    constexpr DWORD startMs = 1000;
    if (failure.watchRuns) {
        WaitForSingleObject(failure.watchRuns, startMs);
        return;
    }
    for (const ULONGLONG since = GetTickCount64();
         !failure.watchThread && GetTickCount64() - since < startMs;)
        Sleep(1);
}

void handleThenEnd(const FatalFailure& fatal) {
    // Claimed on the way in already, unless this is a failure inside the handling.
    if (failure.handlingThread != GetCurrentThreadId() || failure.underWay)
        claimTheHandling();
    failure.underWay = true;
    // A failure inside the handling comes back through claimTheHandling.
    guarded([&fatal] { fatal.make(); });
    endAtOnce();
}

void handleStackOverflowThenEnd() {
    // The same thread goes on on the other stack: its call levels, its windows, its handling.
    goOnOnTheSpareStack(handleOnTheSpareStack);
    // The spare stack is taken: another thread's stack ran out first, or this thread's ran out
    // again inside its handling. With its stop message on screen, no stack is left to run it on.
    if (failure.handlingThread == GetCurrentThreadId()) {
        if (stopMessageOfThisThread())
            endAtOnce();
        lastWordsElsewhere();
    }
    // Another's handling: on a stack of its own, where one is left, this thread disables its
    // windows, which it will answer no request for, and waits.
    goOnOnAWaitingStack(waitWithTheWindowsDisabled);
    waitForTheEnd();
}

void theLogIsBeingWritten() {
    // Should the log block, another thread shows the stop message, and this one answers no
    // request to disable its windows.
    disableThisThreadsWindows();
    failure.logSince = GetTickCount64();
}

void theLogIsWritten() {
    ULONGLONG since = failure.logSince;
    if (since == logTakenOver || !failure.logSince.compare_exchange_strong(since, 0))
        waitForTheEnd();
}

void showStopMessageThenEnd(HWND owner, const char* text) {
    while (!showStopMessage(owner, text)) {
        endWhereTheHandlingCannotGoOn();
        Sleep(stopMessageRetryMs);
        if (owner && !IsWindow(owner))
            owner = nullptr; // a box whose owner is gone cannot be made
    }
    endAtOnce();
}

bool failureIsHandledOnThisThread() {
    return failure.handlingThread == GetCurrentThreadId();
}

void endAtOnce() {
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

} // namespace toolkit
