// The claim, first on every way in, before anything is allocated for the failure: the first
// failure of the process takes the one handling for its thread; any later one waits for the end
// or has the handling finished elsewhere (waits_and_last_words.cpp). Next on the way: the record
// raised to the handler (error_record.cpp, error_handler.cpp).
#include "failure_limits.h"
#include "failure_memory.h"
#include "failure_path.h"
#include "failure_state.h"
#include "stop_message.h"

#include <windows.h>

namespace toolkit {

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

} // namespace toolkit
