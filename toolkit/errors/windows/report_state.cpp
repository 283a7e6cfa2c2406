/*
 * Records the stop message's progress for the threads that watch it.
 */
#include "report_state.h"

namespace toolkit {

constinit ReportState report;

void stopMessageIsOnScreen(HWND box) {
    // Once nonzero, the beat replaces the deadline in the watch's test.
    report.lastBeat = GetTickCount64();
    report.boxThread = GetCurrentThreadId();
    report.box = box;
}

void stopMessageBeats() {
    report.lastBeat = GetTickCount64();
}

void stopMessageIsDismissed() {
    report.dismissed = true;
}

} // namespace toolkit
