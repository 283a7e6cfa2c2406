/*
 * Keeps the process's single failure state, constant-initialised, and the stop message's lock-free
 * updates to it.
 */
#include "failure_state.h"

namespace toolkit {

constinit FailureState failure;

void stopMessageIsOnScreen(HWND box) {
    failure.lastBeat = GetTickCount64();
    failure.boxThread = GetCurrentThreadId();
    // Stored last: a thread that sees the box finds its thread and first beat already set.
    failure.box = box;
}

void stopMessageBeats() {
    failure.lastBeat = GetTickCount64();
}

void stopMessageIsDismissed() {
    failure.dismissed = true;
}

bool failureIsHandledOnThisThread() {
    return failure.handlingThread == GetCurrentThreadId();
}

} // namespace toolkit
