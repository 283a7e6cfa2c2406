// The watch: a thread made at start-up that waits for the claim, then ends the process where the
// handling cannot go on (the_end.cpp), shows the last words when asked for them, and unblocks a
// log operation that blocks. Next: the last words it shows (waits_and_last_words.cpp).
#include "failure_limits.h"
#include "failure_path.h"
#include "failure_state.h"

#include <atomic>
#include <windows.h>

namespace toolkit {

namespace {

// Waits for the event, where there is one, for at most the time; else simply that time.
void pause(HANDLE event, DWORD ms) {
    if (!event || WaitForSingleObject(event, ms) == WAIT_FAILED)
        Sleep(ms);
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
        lastWordsOnAThreadOfTheirOwn();
}

DWORD WINAPI watch(void*) {
    failure.watchThread = GetCurrentThreadId();
    if (failure.watchRuns)
        SetEvent(failure.watchRuns);
    while (!failure.handlingThread)
        pause(failure.begun, failure.begun ? INFINITE : watchLookEveryMs);
    bool logCancelled = false;
    for (;;) {
        endWhereTheHandlingCannotGoOn();
        if (failure.lastWordsWanted.exchange(false))
            showLastWords();
        unblockTheLog(logCancelled);
        Sleep(watchLookEveryMs);
    }
}

} // namespace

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

} // namespace toolkit
