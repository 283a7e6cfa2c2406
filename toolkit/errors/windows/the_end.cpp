// The end of the process, and the one rule by which a watching thread decides it.
#include "failure_limits.h"
#include "failure_path.h"
#include "failure_state.h"

#include <windows.h>

namespace toolkit {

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

void endAtOnce() {
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

} // namespace toolkit
