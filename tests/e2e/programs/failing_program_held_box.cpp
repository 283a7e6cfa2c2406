#include "failing_program_held_box.h"

#include "call_levels.h"
#include "failing_program_callbacks.h"
#include "failing_program_imports.h"
#include "msgstop.h"
#include "spare_stack.h"

#include <string>
#include <string_view>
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
// Once the failure is on its way: the window's own drawing recurses without end.
bool paintRecurses = false;

LRESULT CALLBACK inFrontOfTheToolkit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == recurse || (message == WM_PAINT && paintRecurses))
        failing::overflowTheStack();
    if (message == failHere)
        failing::writeToNowhere();
    if (message == busyAWhile) {
        if (WaitForSingleObject(aboutToFail, INFINITE) != WAIT_OBJECT_0)
            ExitProcess(3);
        Sleep(mainThreadBusyMs);
        return 0;
    }
    return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
}

HWND mainWindow = nullptr;

// The main window's messages go to inFrontOfTheToolkit first.
void takeTheMainWindowsMessages() {
    mainWindow = GetActiveWindow();
    if (!toolkitProc)
        toolkitProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
            mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inFrontOfTheToolkit)));
    if (!toolkitProc)
        ExitProcess(3);
}

// The message waits in the queue of the main window's thread, for whatever loop runs next there.
void postToTheMainWindow(UINT message) {
    takeTheMainWindowsMessages();
    if (!PostMessageA(mainWindow, message, 0, 0))
        ExitProcess(3);
}

bool isMessageBox(HWND hwnd) {
    char name[8];
    return GetClassNameA(hwnd, name, sizeof name) == 6 && std::string_view(name) == "#32770";
}

// The failure's box as the handling itself counts it, shown and hidden, seen by hooks of this
// thread set before the failure: the system calls them after the handling's own, which are set
// later (the hook set last runs first). What the program does at each moment, on the box's
// thread:
HANDLE boxShown = nullptr;         // set once the handling counts its box on screen
void (*beforeTheHide)() = nullptr; // before the handling can see the box hidden
void (*afterTheHide)() = nullptr;  // once the handling has seen it hidden

UINT flagsOfAMove(UINT message, LPARAM lParam) {
    return message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED
               ? reinterpret_cast<const WINDOWPOS*>(lParam)->flags
               : 0;
}

LRESULT CALLBACK beforeTheHandlingsHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && beforeTheHide && isMessageBox(sent.hwnd) &&
        (flagsOfAMove(sent.message, sent.lParam) & SWP_HIDEWINDOW))
        beforeTheHide();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK afterTheHandlingsHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto& sent = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && sent.message == WM_WINDOWPOSCHANGED && isMessageBox(sent.hwnd)) {
        const UINT flags = flagsOfAMove(sent.message, sent.lParam);
        if (flags & SWP_SHOWWINDOW)
            SetEvent(boxShown);
        if ((flags & SWP_HIDEWINDOW) && afterTheHide)
            afterTheHide();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void watchTheHandlingsBox() {
    boxShown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const DWORD me = GetCurrentThreadId();
    if (!boxShown || !SetWindowsHookExA(WH_CALLWNDPROC, beforeTheHandlingsHook, nullptr, me) ||
        !SetWindowsHookExA(WH_CALLWNDPROCRET, afterTheHandlingsHook, nullptr, me))
        ExitProcess(3);
}

void waitUntilTheBoxIsShown() {
    if (WaitForSingleObject(boxShown, 10000) != WAIT_OBJECT_0)
        ExitProcess(3);
}

// A message whose handler recurses until the stack runs out waits for the stop message's loop;
// the failure is handled on the thread's own stack, or, where its stack ran out, on the one set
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

// The main window draws itself with a routine of its own, which recurses without end once the
// failure is on its way; the test has the window drawn again under the stop message. The handling
// runs on the thread's own stack, or on the one set aside where the stack ran out.
void PAINT_RECURSES(std::source_location from) {
    Procedure level("PAINT_RECURSES", from);
    takeTheMainWindowsMessages();
    paintRecurses = true;
    failing::writeToNowhere();
}

void PAINT_RECURSES_OVERFLOW(std::source_location from) {
    Procedure level("PAINT_RECURSES_OVERFLOW", from);
    takeTheMainWindowsMessages();
    paintRecurses = true;
    failing::overflowTheStack();
}

// Read as NtCurrentTeb does, whose inline read the compiler takes for an access out of bounds.
NT_TIB* thisThreadsTib() {
    NT_TIB* tib;
#if defined(__x86_64__)
    asm("movq %%gs:0x30, %0" : "=r"(tib));
#else
    asm("movl %%fs:0x18, %0" : "=r"(tib));
#endif
    return tib;
}

// The thread whose stack runs out beside the box: its limits, and where its stack's memory
// begins, as they were before.
NT_TIB* overflowingTib = nullptr;
void* overflowingStackBase = nullptr;
void* overflowingStackFloor = nullptr;
HANDLE overflowingKnown = nullptr;

DWORD WINAPI overflowWithItsStackKnown(void*) {
    overflowingTib = thisThreadsTib();
    overflowingStackBase = overflowingTib->StackBase;
    MEMORY_BASIC_INFORMATION stack{};
    if (!VirtualQuery(&stack, &stack, sizeof stack))
        ExitProcess(3);
    overflowingStackFloor = stack.AllocationBase;
    SetEvent(overflowingKnown);
    failing::overflowTheStack();
    return 0;
}

// Another thread's stack runs out; it has moved to the spare stack once its limits were widened
// past its own stack.
bool onTheSpareStack() {
    return overflowingTib->StackBase != overflowingStackBase ||
           overflowingTib->StackLimit < overflowingStackFloor;
}

void overflowAnotherThreadOntoTheSpareStack() {
    overflowingKnown = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!overflowingKnown)
        ExitProcess(3);
    startThread(overflowWithItsStackKnown);
    if (WaitForSingleObject(overflowingKnown, 5000) != WAIT_OBJECT_0)
        ExitProcess(3);
    for (int tries = 0; !onTheSpareStack(); ++tries) {
        if (tries == 500)
            ExitProcess(3);
        Sleep(10);
    }
}

// Once the handling counts its box on screen, another thread of the program sends the main window
// a message whose handler recurses without end: the handling thread's stack runs out under its
// box, a failure inside the handling, which keeps the box it shows. Where the test gives an event,
// another thread's stack runs out first once the test says so, which takes the stack set aside
// for that: then no stack is left to go on on.
DWORD WINAPI sendTheRecursion(void* whenTheTestSays) {
    waitUntilTheBoxIsShown();
    if (whenTheTestSays) {
        if (WaitForSingleObject(static_cast<HANDLE>(whenTheTestSays), 10000) != WAIT_OBJECT_0)
            ExitProcess(3);
        overflowAnotherThreadOntoTheSpareStack();
    }
    SendMessageA(mainWindow, recurse, 0, 0);
    return 0;
}

void sendTheRecursionUnderTheBox(HANDLE whenTheTestSays) {
    takeTheMainWindowsMessages();
    watchTheHandlingsBox();
    CloseHandle(failing::startThread(sendTheRecursion, whenTheTestSays));
    failing::writeToNowhere();
}

void RECURSION_SENT_UNDER_THE_BOX(std::source_location from) {
    Procedure level("RECURSION_SENT_UNDER_THE_BOX", from);
    sendTheRecursionUnderTheBox(nullptr);
}

void OVERFLOW_WITH_THE_SPARE_TAKEN(std::source_location from) {
    Procedure level("OVERFLOW_WITH_THE_SPARE_TAKEN", from);
    HANDLE whenTheTestSays = CreateEventA(
        nullptr, TRUE, FALSE,
        (overflowBesideTheBoxEventPrefix + std::to_string(GetCurrentProcessId())).c_str());
    if (!whenTheTestSays)
        ExitProcess(3);
    sendTheRecursionUnderTheBox(whenTheTestSays);
}

// A thread with a window of its own, shown, that answers nothing: once all have their windows, it
// runs out of stack together with the main thread.
HANDLE windowsMade = nullptr;
HANDLE overflowsNow = nullptr;

DWORD WINAPI overflowWithAWindow(void*) {
    Procedure level("OVERFLOW_WITH_A_WINDOW");
    if (!CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                         nullptr, nullptr))
        ExitProcess(3);
    ReleaseSemaphore(windowsMade, 1, nullptr);
    WaitForSingleObject(overflowsNow, INFINITE);
    failing::overflowTheStack();
    return 0;
}

// More threads run out of stack at once than there are stacks set aside: the one that claims
// the failure takes the spare stack, and the others more than the waiting stacks.
void OVERFLOWS_BEYOND_THE_STACKS(std::source_location from) {
    Procedure level("OVERFLOWS_BEYOND_THE_STACKS", from);
    constexpr LONG threads = toolkit::waitingStacksSetAside + 2;
    windowsMade = CreateSemaphoreA(nullptr, 0, threads, nullptr);
    overflowsNow = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!windowsMade || !overflowsNow)
        ExitProcess(3);
    for (LONG thread = 0; thread < threads; ++thread)
        startThread(overflowWithAWindow);
    for (LONG thread = 0; thread < threads; ++thread)
        if (WaitForSingleObject(windowsMade, 10000) != WAIT_OBJECT_0)
            ExitProcess(3);
    SetEvent(overflowsNow);
    failing::overflowTheStack();
}

// The program's own message box is up; its loop hands the main window a message on which it
// fails, and the handling fails before its stop message's text is there (a level whose name cannot
// be read): the last words must show, not the program's own box kept in their place.
void OWN_BOX_THEN_HANDLING_FAILS(std::source_location from) {
    Procedure level("OWN_BOX_THEN_HANDLING_FAILS", from);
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
// answers the failure's request for its windows only once the stop message is up.
void OWN_BOX_THREAD_BUSY(std::source_location from) {
    Procedure level("OWN_BOX_THREAD_BUSY", from);
    aboutToFail = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!aboutToFail)
        ExitProcess(3);
    postToTheMainWindow(busyAWhile);
    startThread(failSoon);
    MSGSTOP("Error creating TReg32 object (-1)", ownBoxTitle);
}

// The same, with the main thread busy in the button's action, without a box of its own: the main
// window is the first window of the thread that the handling asks.
void MAIN_BUSY_IN_THE_ACTION(std::source_location from) {
    Procedure level("MAIN_BUSY_IN_THE_ACTION", from);
    aboutToFail = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!aboutToFail)
        ExitProcess(3);
    startThread(failSoon);
    if (WaitForSingleObject(aboutToFail, INFINITE) != WAIT_OBJECT_0)
        ExitProcess(3);
    Sleep(mainThreadBusyMs);
}

// Once the stop message is on screen, as the handling counts it, a thread that never fails takes
// the process heap's lock and keeps it; then the test presses OK, and the box's thread waits for
// that lock before the handling can see the box hidden. Two events named after the process: the
// test asks for the lock, the program tells it that it has been taken. The thread runs nothing
// else while the main thread fails.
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
    waitUntilTheBoxIsShown();
    takeTheHeapAndSleep(nullptr);
    return 0;
}

// The box's thread waits for the process heap's lock, which another thread holds.
void waitForTheHeap() {
    HeapLock(GetProcessHeap());
}

void HEAP_TAKEN_UNDER_THE_BOX(std::source_location from) {
    Procedure level("HEAP_TAKEN_UNDER_THE_BOX", from);
    watchTheHandlingsBox();
    beforeTheHide = waitForTheHeap;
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

// Once the handling has seen its box hidden by the OK, a thread that never fails takes the process
// heap's lock and keeps it, and the box's thread waits for that lock: only the failure's watch can
// end the process then.
void HEAP_TAKEN_AFTER_THE_HIDE(std::source_location from) {
    Procedure level("HEAP_TAKEN_AFTER_THE_HIDE", from);
    heapTaken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!heapTaken)
        ExitProcess(3);
    watchTheHandlingsBox();
    afterTheHide = [] {
        takeTheHeapElsewhere();
        waitForTheHeap();
    };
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
        {"ownboxthenhandlingfails", OWN_BOX_THEN_HANDLING_FAILS},
        {"ownboxthreadfails", OWN_BOX_THREAD_FAILS},
        {"ownboxthreadbusy", OWN_BOX_THREAD_BUSY},
        {"heaptakenunderthebox", HEAP_TAKEN_UNDER_THE_BOX},
        {"heaptakenafterthehide", HEAP_TAKEN_AFTER_THE_HIDE},
        {"paintrecurses", PAINT_RECURSES},
        {"paintrecursesoverflow", PAINT_RECURSES_OVERFLOW},
        {"recursionsentunderthebox", RECURSION_SENT_UNDER_THE_BOX},
        {"overflowwiththesparetaken", OVERFLOW_WITH_THE_SPARE_TAKEN},
        {"overflowsbeyondthestacks", OVERFLOWS_BEYOND_THE_STACKS},
        {"mainbusyintheaction", MAIN_BUSY_IN_THE_ACTION},
        {"nohookheaptaken", NO_HOOK_HEAP_TAKEN},
    });
}
