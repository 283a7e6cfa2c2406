#include "fatal_report.h"

#include "report_memory.h"

#include <atomic>
#include <string_view>
#include <windows.h>

namespace toolkit {

namespace {

// The thread making the report, or none yet.
std::atomic<DWORD> reporter{0};
std::atomic<bool> reportStarted{false};
std::atomic<const char*> readyStopText{nullptr};

enum class Job { none, stackOverflow, lastWords };
std::atomic<Job> standbyJob{Job::none};
std::atomic<const LevelStack*> overflowLevels{nullptr};
StackOverflowReport stackOverflowReport = nullptr;
HANDLE standbyWake = nullptr;
DWORD standbyThread = 0;

constexpr char fixedStopText[] = "The program has failed, and the failure could not be reported.";

[[noreturn]] void waitForTheEnd() {
    for (;;)
        Sleep(INFINITE);
}

// The stop message of a report that could not be finished: no owner, since the window's thread
// is the one that failed.
[[noreturn]] void showLastWords() {
    const char* text = readyStopText.load();
    MessageBoxA(nullptr, text ? text : fixedStopText, "Program Error",
                MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    ExitProcess(0);
}

DWORD WINAPI lastWordsThread(void*) {
    showLastWords();
}

BOOL CALLBACK takeStopMessage(HWND hwnd, LPARAM found) {
    char name[8];
    if (GetClassNameA(hwnd, name, sizeof name) == 6 && std::string_view(name) == "#32770") {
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
    ExitProcess(0);
}

// A failure inside the report: the stop message, once it is there, stays the report's only
// one; before that, another thread shows it (or a fixed text) while this one can do no more.
[[noreturn]] void finishElsewhere() {
    if (HWND box = stopMessageOfThisThread())
        keepShowing(box);
    if (GetCurrentThreadId() != standbyThread && standbyWake) {
        standbyJob = Job::lastWords;
        SetEvent(standbyWake);
        waitForTheEnd();
    }
    HANDLE thread = CreateThread(nullptr, 0, lastWordsThread, nullptr, 0, nullptr);
    if (!thread)
        ExitProcess(0);
    waitForTheEnd();
}

DWORD WINAPI standby(void*) {
    WaitForSingleObject(standbyWake, INFINITE);
    if (standbyJob == Job::stackOverflow) {
        stackOverflowReport(overflowLevels.load());
        ExitProcess(0);
    }
    showLastWords();
}

// Returns for the first failure of the process; a later one waits for the end, or has the report
// finished elsewhere when it arose inside the report.
void claimTheReport() {
    const DWORD me = GetCurrentThreadId();
    DWORD first = 0;
    if (reporter.compare_exchange_strong(first, me))
        return;
    if (first != me)
        waitForTheEnd();
    if (reportStarted)
        finishElsewhere();
}

} // namespace

void FatalReport::stopTextIsReady(const char* text) {
    readyStopText = text;
}

void prepareFatalReports(StackOverflowReport onStackOverflow) {
    setAsideReportMemory();
    stackOverflowReport = onStackOverflow;
    standbyWake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!standbyWake)
        return;
    // Stack enough for any report, taken now: the failing thread may have none left.
    constexpr SIZE_T standbyStack = SIZE_T{1} << 20;
    HANDLE thread = CreateThread(nullptr, standbyStack, standby, nullptr,
                                 STACK_SIZE_PARAM_IS_A_RESERVATION, &standbyThread);
    if (thread)
        CloseHandle(thread);
}

void endWithReport(const FatalReport& report) {
    claimTheReport();
    reportStarted = true;
    allocateForTheReportOnThisThread();
    report.make();
    ExitProcess(0);
}

bool reportingOnThisThread() {
    return reportStarted && reporter == GetCurrentThreadId();
}

void endFailureInsideTheReport() {
    finishElsewhere();
}

void endWithStackOverflowReport() {
    // As little as can be done here: the thread has almost no stack left.
    const DWORD me = GetCurrentThreadId();
    DWORD first = 0;
    if (!reporter.compare_exchange_strong(first, me)) {
        if (first == me && reportStarted)
            finishElsewhere();
        waitForTheEnd();
    }
    if (!standbyWake || !standbyThread)
        ExitProcess(0);
    overflowLevels = levelsOfThisThread();
    // The standby thread makes the report as if the failure were its own.
    reporter = standbyThread;
    standbyJob = Job::stackOverflow;
    SetEvent(standbyWake);
    waitForTheEnd();
}

} // namespace toolkit
