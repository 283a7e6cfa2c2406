// What a thread does that cannot go on with the handling: it waits for the end, watching the
// handling as the watch does, and has the last words shown elsewhere; a thread whose stack ran
// out beside another's failure first disables its windows on a waiting stack. Next on the way:
// the stop message (stop_message.cpp).
#include "exception_guard.h"
#include "failure_limits.h"
#include "failure_path.h"
#include "failure_state.h"
#include "spare_stack.h"
#include "stop_message.h"

#include <atomic>
#include <windows.h>

namespace toolkit {

namespace {

constexpr char fixedStopText[] = "The program has failed, and the failure could not be reported.";
// How often a thread whose stack ran out looks for a waiting stack given back: far more often
// than the watch looks, so that its windows are disabled soon after the others'.
constexpr DWORD waitingStackLookMs = 2;

DWORD WINAPI lastWordsOnThreadOfItsOwn(void*) {
    showLastWords();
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
        MsgWaitForMultipleObjects(0, nullptr, FALSE, watchLookEveryMs, QS_ALLINPUT);
    }
    endAtOnce();
}

// The last words, shown by another thread than the handling one, which can do no more: the
// watch where it runs, or else a thread made for them.
[[noreturn]] void lastWordsElsewhere() {
    if (failure.watchThread) {
        failure.lastWordsWanted = true;
    } else if (!lastWordsOnAThreadOfTheirOwn()) {
        endAtOnce();
    }
    waitForTheEnd();
}

// The bottom of a waiting stack: a failure in the windows' procedures comes to the toolkit's
// frame, and from there to the wait.
void disableTheWindows() {
    guarded([] { disableThisThreadsWindows(); });
}

} // namespace

// A thread that has failed while another's failure is handled, or that cannot handle its failure
// itself, waits here for the end, and watches the handling meanwhile as the watch does.
[[noreturn]] void waitForTheEnd() {
    for (;;) {
        endWhereTheHandlingCannotGoOn();
        Sleep(watchLookEveryMs);
    }
}

// The stop message of a handling that could not be finished: no owner, since the window's thread
// is the one that failed.
[[noreturn]] void showLastWords() {
    failure.lastWordsThread = GetCurrentThreadId();
    const char* text = failure.stopText.load();
    showStopMessageThenEnd(nullptr, text ? text : fixedStopText);
}

bool lastWordsOnAThreadOfTheirOwn() {
    HANDLE thread = CreateThread(nullptr, 0, lastWordsOnThreadOfItsOwn, nullptr, 0, nullptr);
    if (!thread)
        return false;
    CloseHandle(thread);
    return true;
}

// A failure inside the handling: the stop message, once it is on screen, stays the failure's only
// one; before that, another thread shows it (or a fixed text).
[[noreturn]] void finishElsewhere() {
    if (HWND box = stopMessageOfThisThread())
        keepShowing(box);
    // This thread waits from now on, and answers no request to disable its windows: it disables
    // them itself, once (should that fail in turn, the next failure comes back here).
    static std::atomic<bool> disabled{false};
    if (!disabled.exchange(true))
        disableThisThreadsWindows();
    lastWordsElsewhere();
}

void overflowedWithTheSpareStackTaken() {
    // Another thread's stack ran out first, or this thread's ran out again inside its handling.
    // With its stop message on screen, no stack is left to run it on.
    if (failure.handlingThread == GetCurrentThreadId()) {
        if (stopMessageOfThisThread())
            endAtOnce();
        lastWordsElsewhere();
    }
    // Another's handling: on a waiting stack, this thread disables its windows, which it will
    // answer no request for; where every one is taken, it waits for one to be given back. Then it
    // waits for the end on what is left of its own stack.
    while (onAWaitingStack(disableTheWindows) == WaitingStack::allTaken) {
        endWhereTheHandlingCannotGoOn();
        Sleep(waitingStackLookMs);
    }
    waitForTheEnd();
}

} // namespace toolkit
