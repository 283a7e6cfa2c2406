#include "failing_program_held_box.h"

#include "call_levels.h"
#include "failing_program_imports.h"
#include "msgstop.h"

#include <string>
#include <windows.h>

namespace {

// A thread of the program's own, which runs until the process ends.
void startThread(LPTHREAD_START_ROUTINE routine) {
    CloseHandle(failing::startThread(routine));
}

// The main window's procedure with one in front of it, which handles the given message itself.
WNDPROC toolkitProc = nullptr;
constexpr UINT recurse = WM_APP + 20;
constexpr UINT failHere = WM_APP + 21;
constexpr UINT busyAWhile = WM_APP + 22;
// Set by the thread that is about to fail, for a main thread that is to be busy meanwhile.
HANDLE aboutToFail = nullptr;

LRESULT CALLBACK inFrontOfTheToolkit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == recurse)
        failing::overflowTheStack();
    if (message == failHere)
        failing::writeToNowhere();
    if (message == busyAWhile) {
        if (WaitForSingleObject(aboutToFail, INFINITE) != WAIT_OBJECT_0)
            ExitProcess(3);
        Sleep(ownBoxThreadBusyMs);
        return 0;
    }
    return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
}

// The message waits in the queue of the main window's thread, for whatever loop runs next there.
void postToTheMainWindow(UINT message) {
    HWND main = GetActiveWindow();
    if (!toolkitProc)
        toolkitProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inFrontOfTheToolkit)));
    if (!toolkitProc || !PostMessageA(main, message, 0, 0))
        ExitProcess(3);
}

// A message whose handler recurses until the stack runs out waits for the stop message's loop;
// the failure is reported on the thread's own stack, or, where its stack ran out, on the one set
// aside for that.
void RECURSION_WAITS(std::source_location from) {
    Procedure level("RECURSION_WAITS", from);
    postToTheMainWindow(recurse);
    failing::writeToNowhere();
}

void RECURSION_WAITS_OVERFLOW(std::source_location from) {
    Procedure level("RECURSION_WAITS_OVERFLOW", from);
    postToTheMainWindow(recurse);
    failing::overflowTheStack();
}

// The program's own message box is up; its loop hands the main window a message on which it
// fails, and the report fails before its stop message's text is there (a level whose name cannot
// be read): the last words must show, not the program's own box kept in their place.
void OWN_BOX_THEN_REPORT_FAILS(std::source_location from) {
    Procedure level("OWN_BOX_THEN_REPORT_FAILS", from);
    Procedure unreadable(std::string_view(failing::unmapped, 8));
    postToTheMainWindow(failHere);
    MSGSTOP("Error creating TReg32 object (-1)", ownBoxTitle);
}

// The program's own message box is up on the main thread while another thread fails; it tells a
// main thread that is to be busy meanwhile, where there is one.
DWORD WINAPI failSoon(void*) {
    Sleep(300);
    if (aboutToFail)
        SetEvent(aboutToFail);
    failing::writeToNowhere();
    return 0;
}

void OWN_BOX_THREAD_FAILS(std::source_location from) {
    Procedure level("OWN_BOX_THREAD_FAILS", from);
    startThread(failSoon);
    MSGSTOP("Error creating TReg32 object (-1)", ownBoxTitle);
}

// The same, while the main thread is busy for a while in a handler that its box's loop runs: it
// answers the report's request for its windows only once the stop message is up.
void OWN_BOX_THREAD_BUSY(std::source_location from) {
    Procedure level("OWN_BOX_THREAD_BUSY", from);
    aboutToFail = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!aboutToFail)
        ExitProcess(3);
    postToTheMainWindow(busyAWhile);
    startThread(failSoon);
    MSGSTOP("Error creating TReg32 object (-1)", ownBoxTitle);
}

// Once the stop message is on screen, a thread that never fails takes the process heap's lock
// and keeps it; then the test presses OK. Two events named after the process: the test asks for
// the lock, the program tells it that it has been taken. The thread waits for the test, and runs
// nothing else, while the main thread fails.
HANDLE heapTaken = nullptr;

DWORD WINAPI takeTheHeapAndSleep(void*) {
    if (!HeapLock(GetProcessHeap()))
        ExitProcess(3);
    SetEvent(heapTaken);
    Sleep(INFINITE);
    return 0;
}

void takeTheHeapElsewhere() {
    startThread(takeTheHeapAndSleep);
    if (WaitForSingleObject(heapTaken, 5000) != WAIT_OBJECT_0)
        ExitProcess(3);
}

HANDLE running = nullptr;

DWORD WINAPI takeTheHeapWhenAsked(void* asked) {
    SetEvent(running);
    if (WaitForSingleObject(static_cast<HANDLE>(asked), INFINITE) != WAIT_OBJECT_0)
        ExitProcess(3);
    takeTheHeapAndSleep(nullptr);
    return 0;
}

void HEAP_TAKEN_UNDER_THE_BOX(std::source_location from) {
    Procedure level("HEAP_TAKEN_UNDER_THE_BOX", from);
    const std::string process = std::to_string(GetCurrentProcessId());
    heapTaken = CreateEventA(nullptr, TRUE, FALSE, (heapTakenEventPrefix + process).c_str());
    HANDLE asked = CreateEventA(nullptr, TRUE, FALSE, (takeTheHeapEventPrefix + process).c_str());
    running = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = heapTaken && asked && running
                        ? CreateThread(nullptr, 0, takeTheHeapWhenAsked, asked, 0, nullptr)
                        : nullptr;
    // The failure comes once the thread runs, not while it is still being started.
    if (!thread || WaitForSingleObject(running, 5000) != WAIT_OBJECT_0)
        ExitProcess(3);
    CloseHandle(thread);
    failing::writeToNowhere();
}

// The stop message's hook cannot be set; meanwhile a thread that never fails takes the process
// heap's lock and keeps it, so that the message box that comes next cannot be made.
HHOOK WINAPI noHookButTheHeapTaken(int, HOOKPROC, HINSTANCE, DWORD) {
    if (WaitForSingleObject(heapTaken, 0) == WAIT_TIMEOUT)
        takeTheHeapElsewhere();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

void NO_HOOK_HEAP_TAKEN(std::source_location from) {
    Procedure level("NO_HOOK_HEAP_TAKEN", from);
    heapTaken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!heapTaken)
        ExitProcess(3);
    failing::replaceImport("user32.dll", "SetWindowsHookExA",
                           reinterpret_cast<void*>(noHookButTheHeapTaken));
    failing::writeToNowhere();
}

} // namespace

void addHeldBoxFailures(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"recursionwaits", RECURSION_WAITS},
        {"recursionwaitsoverflow", RECURSION_WAITS_OVERFLOW},
        {"ownboxthenreportfails", OWN_BOX_THEN_REPORT_FAILS},
        {"ownboxthreadfails", OWN_BOX_THREAD_FAILS},
        {"ownboxthreadbusy", OWN_BOX_THREAD_BUSY},
        {"heaptakenunderthebox", HEAP_TAKEN_UNDER_THE_BOX},
        {"nohookheaptaken", NO_HOOK_HEAP_TAKEN},
    });
}
