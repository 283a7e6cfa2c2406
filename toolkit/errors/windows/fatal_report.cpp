#include "fatal_report.h"

#include "exception_guard.h"
#include "report_memory.h"
#include "spare_stack.h"
#include "stop_message.h"

#include <atomic>
#include <windows.h>

namespace toolkit {

namespace {

// The thread making the report, or none yet.
std::atomic<DWORD> reporter{0};
std::atomic<const char*> readyStopText{nullptr};
// When the report must have its stop message on screen (GetTickCount64), or 0 before it began.
std::atomic<ULONGLONG> reportDeadline{0};
constexpr ULONGLONG reportPatienceMs = 10000;

// Made at start-up, so that nothing of a report's watch needs the heap or a lock.
HANDLE reportBegun = nullptr;      // manual reset
HANDLE stopShown = nullptr;        // manual reset
HANDLE lastWordsWanted = nullptr;  // auto reset
HANDLE watchRunning = nullptr;     // manual reset
std::atomic<DWORD> watchThread{0}; // set by the watch itself once it runs
std::atomic<DWORD> lastWordsThread{0};
std::atomic<bool> dismissed{false};
std::atomic<bool> reportUnderWay{false}; // the reporting thread has begun to make its report
// The reporting thread is making the record of its failure: a failure of its own meanwhile is
// recorded in that record's place, once.
std::atomic<bool> recordUnderWay{false};
std::atomic<bool> recordFailed{false};

StackOverflowReport stackOverflowReport = nullptr;

constexpr char fixedStopText[] = "The program has failed, and the failure could not be reported.";

DWORD msUntilDeadline() {
    const ULONGLONG deadline = reportDeadline.load();
    if (deadline == 0)
        return static_cast<DWORD>(reportPatienceMs); // the report is only just beginning
    const ULONGLONG now = GetTickCount64();
    return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// A thread that has failed while another reports, or that cannot make its report itself, waits
// here for the end. It watches the report too: with no stop message on screen in time, the
// report is blocked, and the process ends. Nothing here needs the heap or a lock.
[[noreturn]] void waitForTheEnd() {
    if (WaitForSingleObject(stopShown, msUntilDeadline()) == WAIT_TIMEOUT)
        endAtOnce();
    // The stop message stays until its OK, however long.
    for (;;)
        Sleep(INFINITE);
}

// The stop message of a report that could not be finished: no owner, since the window's thread
// is the one that failed.
[[noreturn]] void showLastWords() {
    lastWordsThread = GetCurrentThreadId();
    const char* text = readyStopText.load();
    showStopMessage(nullptr, text ? text : fixedStopText);
    endAtOnce();
}

DWORD WINAPI lastWordsOnThreadOfItsOwn(void*) {
    showLastWords();
}

DWORD WINAPI watch(void*) {
    watchThread = GetCurrentThreadId();
    SetEvent(watchRunning);
    WaitForSingleObject(reportBegun, INFINITE);
    const HANDLE wanted[] = {stopShown, lastWordsWanted};
    switch (WaitForMultipleObjects(2, wanted, FALSE, msUntilDeadline())) {
    case WAIT_OBJECT_0:
        for (;;)
            Sleep(INFINITE);
    case WAIT_OBJECT_0 + 1:
        showLastWords();
    default:
        endAtOnce();
    }
}

BOOL CALLBACK takeStopMessage(HWND hwnd, LPARAM found) {
    if (isMessageBox(hwnd)) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The stop message that this thread has made already, shown or about to be shown.
HWND stopMessageOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), takeStopMessage, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs the stop message on in place of its own loop, which the failure left, until it is
// dismissed; no other window of the thread gets a message meanwhile.
[[noreturn]] void keepShowing(HWND box) {
    ShowWindow(box, SW_SHOWNORMAL);
    stopMessageIsOnScreen();
    while (IsWindow(box) && IsWindowVisible(box)) {
        MSG msg;
        while (PeekMessageA(&msg, box, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(box, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        constexpr DWORD recheckMs = 50;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, recheckMs, QS_ALLINPUT);
    }
    endAtOnce();
}

// The last words, shown by another thread than the reporting one, which can do no more: the
// watch where it runs, or else a thread made for them.
[[noreturn]] void lastWordsElsewhere() {
    if (watchThread)
        SetEvent(lastWordsWanted);
    else if (HANDLE thread =
                 CreateThread(nullptr, 0, lastWordsOnThreadOfItsOwn, nullptr, 0, nullptr))
        CloseHandle(thread);
    else
        endAtOnce();
    waitForTheEnd();
}

// A failure inside the report: the stop message, once it is there, stays the report's only
// one; before that, another thread shows it (or a fixed text).
[[noreturn]] void finishElsewhere() {
    if (dismissed)
        endAtOnce();
    if (HWND box = stopMessageOfThisThread())
        keepShowing(box);
    lastWordsElsewhere();
}

// The bottom of the spare stack: a failure of the report there comes to the toolkit's frame, as
// in a window procedure, and nothing unwinds past it onto the stack that ran out.
void reportOnTheSpareStack() {
    guarded([] { stackOverflowReport(); });
    endAtOnce();
}

} // namespace

// Returns for the first failure of the process; a later one waits for the end, or has the report
// finished elsewhere when it arose on the way to the report or inside it.
void claimTheReport() {
    const DWORD me = GetCurrentThreadId();
    DWORD first = 0;
    if (reporter.compare_exchange_strong(first, me)) {
        reportDeadline = GetTickCount64() + reportPatienceMs;
        SetEvent(reportBegun);
        allocateForTheReportOnThisThread();
        return;
    }
    // The thread that shows the last stop message can do nothing more for the report.
    if (me == lastWordsThread)
        endAtOnce();
    if (first != me)
        waitForTheEnd();
    // The record of the first failure failed as it was made: this failure's record takes its
    // place, once; the report goes on as claimed (docs/failure-path.md).
    if (recordUnderWay && !recordFailed.exchange(true))
        return;
    finishElsewhere();
}

void theRecordIsBeingMade(bool underWay) {
    recordUnderWay = underWay;
}

void FatalReport::stopTextIsReady(const char* text) {
    readyStopText = text;
}

void prepareFatalReports(StackOverflowReport onStackOverflow) {
    setAsideReportMemory();
    stackOverflowReport = onStackOverflow;
    reportBegun = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    stopShown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    lastWordsWanted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    watchRunning = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    setAsideSpareStack();
    prepareStopMessage();
    startTheReportWatch();
}

void startTheReportWatch() {
    static std::atomic<bool> made{false};
    if (made || !reportBegun || !stopShown || !lastWordsWanted || !watchRunning)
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
    WaitForSingleObject(watchRunning, startMs);
}

void endWithReport(const FatalReport& report) {
    // Claimed on the way in already, unless this is a failure inside the report.
    if (reporter != GetCurrentThreadId() || reportUnderWay)
        claimTheReport();
    reportUnderWay = true;
    // A failure inside the report comes back through claimTheReport.
    guarded([&report] { report.make(); });
    endAtOnce();
}

void endWithStackOverflowReport() {
    // The same thread goes on on the other stack: its call levels, its windows, its report.
    goOnOnTheSpareStack(reportOnTheSpareStack);
    // The spare stack is taken: another thread's stack ran out first, or this thread's ran out
    // again inside its report.
    if (reporter == GetCurrentThreadId())
        lastWordsElsewhere();
    waitForTheEnd();
}

bool reportIsMadeOnThisThread() {
    return reporter == GetCurrentThreadId();
}

void endAtOnce() {
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);
}

void stopMessageIsOnScreen() {
    SetEvent(stopShown);
}

void stopMessageIsDismissed() {
    dismissed = true;
}

} // namespace toolkit
