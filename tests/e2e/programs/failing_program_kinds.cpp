#include "failing_program_kinds.h"

#include "call_levels.h"
#include "error_handler.h"
#include "error_record.h"
#include "failing_program_callbacks.h"
#include "failure_limits.h"
#include "failure_memory.h"
#include "gui.h"
#include "msgstop.h"

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <set>
#include <stdexcept>
#include <string>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

// Outside the anonymous namespace, and called through a routine the optimizer may not look
// into: the compiler must not know every class that overrides the call.
struct PureBase {
    PureBase();
    virtual ~PureBase() = default;
    virtual void overridden() = 0;
};

struct PureDerived : PureBase {
    void overridden() override {}
};

__attribute__((noipa)) void callOverridden(PureBase* object) {
    object->overridden();
}

PureBase::PureBase() {
    callOverridden(this); // in the base's constructor: still the pure one
}

namespace {

using failing::startThread;

void ILLEGAL_INSTRUCTION(std::source_location from) {
    Procedure level("ILLEGAL_INSTRUCTION", from);
    asm volatile("ud2");
}

void PRIVILEGED_INSTRUCTION(std::source_location from) {
    Procedure level("PRIVILEGED_INSTRUCTION", from);
    asm volatile("hlt");
}

void BREAKPOINT(std::source_location from) {
    Procedure level("BREAKPOINT", from);
    asm volatile("int3");
}

void FLOAT_DIVISION(std::source_location from) {
    Procedure level("FLOAT_DIVISION", from);
    _clearfp();
    _controlfp(_controlfp(0, 0) & ~_EM_ZERODIVIDE, _MCW_EM);
    volatile double zero = 0;
    volatile double quotient = 1 / zero;
    (void)quotient;
}

void UNKNOWN_EXCEPTION(std::source_location from) {
    Procedure level("UNKNOWN_EXCEPTION", from);
    RaiseException(0xE0C0FFEE, 0, 0, nullptr);
}

void STACK_OVERFLOW(std::source_location from) {
    Procedure level("STACK_OVERFLOW", from);
    failing::overflowTheStack();
}

// The fault inside an allocation, as the heap sees it: its lock held by the failing thread.
void HEAP_LOCKED(std::source_location from) {
    Procedure level("HEAP_LOCKED", from);
    if (!HeapLock(GetProcessHeap()))
        ExitProcess(3);
    failing::writeToNowhere();
}

HANDLE bothGo = nullptr;

// The second thread holds a level of its own: whichever thread claims the handling, its levels
// show which one it was.
DWORD WINAPI failAlongside(void*) {
    Procedure level("FAIL_ALONGSIDE");
    WaitForSingleObject(bothGo, INFINITE);
    failing::writeToNowhere();
    return 0;
}

void TWO_THREADS(std::source_location from) {
    Procedure level("TWO_THREADS", from);
    bothGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE other = bothGo ? CreateThread(nullptr, 0, failAlongside, nullptr, 0, nullptr) : nullptr;
    if (!other)
        ExitProcess(3);
    SetEvent(bothGo);
    failing::writeToNowhere();
}

// Fails once more while the stop message is up: its loop hands the main window a message
// that was waiting for it, and the main window's procedure fails on it.
WNDPROC toolkitProc = nullptr;
constexpr UINT failAgain = WM_APP;

LRESULT CALLBACK failOnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == failAgain)
        failing::writeToNowhere();
    return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
}

void FAIL_IN_HANDLING(std::source_location from) {
    Procedure level("FAIL_IN_HANDLING", from);
    HWND main = GetActiveWindow();
    toolkitProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(failOnMessage)));
    if (!toolkitProc || !PostMessageA(main, failAgain, 0, 0))
        ExitProcess(3);
    failing::writeToNowhere();
}

// Simulated as Windows' heap does it: raised inside a frame that handles it, then the process
// ends itself with another exit code.
void HEAP_CORRUPTION(std::source_location from) {
    Procedure level("HEAP_CORRUPTION", from);
    constexpr DWORD heapCorruption = 0xC0000374;
    failing::raiseAndHandle(heapCorruption);
    TerminateProcess(GetCurrentProcess(), 1);
}

// Another thread takes a lock that the handling needs, then tells this one, which fails.
HANDLE lockTaken = nullptr;

void waitUntilTheLockIsTaken(LPTHREAD_START_ROUTINE taker) {
    lockTaken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!lockTaken)
        ExitProcess(3);
    startThread(taker);
    if (WaitForSingleObject(lockTaken, 5000) != WAIT_OBJECT_0)
        ExitProcess(3);
}

void failOnceTheLockIsTaken(LPTHREAD_START_ROUTINE taker) {
    waitUntilTheLockIsTaken(taker);
    failing::writeToNowhere();
}

// Takes the heap's lock and tells the failing thread.
void holdTheHeap(HANDLE heap) {
    if (!HeapLock(heap))
        ExitProcess(3);
    SetEvent(lockTaken);
}

// A second thread fails while it holds the process heap's lock, after this one began its handling,
// which then needs the heap.
DWORD WINAPI holdTheHeapAndFail(void*) {
    holdTheHeap(GetProcessHeap());
    constexpr DWORD afterTheHandlingBegan = 300;
    Sleep(afterTheHandlingBegan);
    failing::writeToNowhere();
    return 0;
}

void HEAP_HELD(std::source_location from) {
    Procedure level("HEAP_HELD", from);
    failOnceTheLockIsTaken(holdTheHeapAndFail);
}

// A thread that has not failed, and never fails, holds a lock and sleeps: the process heap's or
// the loader lock, and no failing thread is left to watch the handling; or the C runtime's own
// heap, which malloc and operator new draw on, and the handling still needs nothing of it.
DWORD WINAPI holdTheHeapAndSleep(void*) {
    holdTheHeap(GetProcessHeap());
    Sleep(INFINITE);
    return 0;
}

DWORD WINAPI holdTheRuntimesHeapAndSleep(void*) {
    holdTheHeap(reinterpret_cast<HANDLE>(
        failing::exported<std::intptr_t(__cdecl*)()>("msvcrt.dll", "_get_heap_handle")()));
    Sleep(INFINITE);
    return 0;
}

DWORD WINAPI holdTheLoaderLockAndSleep(void*) {
    failing::lockTheLoader();
    SetEvent(lockTaken);
    Sleep(INFINITE);
    return 0;
}

void HEAP_ASLEEP(std::source_location from) {
    Procedure level("HEAP_ASLEEP", from);
    failOnceTheLockIsTaken(holdTheHeapAndSleep);
}

void RUNTIME_HEAP_ASLEEP(std::source_location from) {
    Procedure level("RUNTIME_HEAP_ASLEEP", from);
    failOnceTheLockIsTaken(holdTheRuntimesHeapAndSleep);
}

// A thread that never entered a level, as a DLL's, a thread pool's or one the system starts for a
// callback, fails while another keeps the C runtime's heap: the handling must not need that heap to
// find that the thread has no levels.
DWORD WINAPI failWithoutLevels(void*) {
    failing::writeToNowhere();
    return 0;
}

void RUNTIME_HEAP_NO_LEVELS(std::source_location from) {
    Procedure level("RUNTIME_HEAP_NO_LEVELS", from);
    waitUntilTheLockIsTaken(holdTheRuntimesHeapAndSleep);
    WaitForSingleObject(startThread(failWithoutLevels), INFINITE);
}

// The stack runs out while a thread that never fails keeps the process heap: the move to the
// failure's spare stack needs that heap, so only the watch is left to end it.
void OVERFLOW_HEAP_ASLEEP(std::source_location from) {
    Procedure level("OVERFLOW_HEAP_ASLEEP", from);
    waitUntilTheLockIsTaken(holdTheHeapAndSleep);
    failing::overflowTheStack();
}

// Takes the heap's lock and gives it back, again and again, as a thread that allocates much does.
[[noreturn]] void keepBusy(HANDLE heap) {
    for (;;) {
        holdTheHeap(heap);
        Sleep(5);
        if (!HeapUnlock(heap))
            ExitProcess(3);
        Sleep(1);
    }
}

DWORD WINAPI keepTheHeapBusy(void*) {
    keepBusy(GetProcessHeap());
}

DWORD WINAPI keepTheRuntimesHeapBusy(void*) {
    keepBusy(reinterpret_cast<HANDLE>(
        failing::exported<std::intptr_t(__cdecl*)()>("msvcrt.dll", "_get_heap_handle")()));
}

// The stack runs out while another thread keeps the process heap busy: the handling must not wait
// for the heap's lock on what is left of the stack.
void OVERFLOW_HEAP_BUSY(std::source_location from) {
    Procedure level("OVERFLOW_HEAP_BUSY", from);
    waitUntilTheLockIsTaken(keepTheHeapBusy);
    failing::overflowTheStack();
}

HANDLE overflowsGo = nullptr;

// In the level that it is given, a literal, until its stack runs out.
DWORD WINAPI overflowInLevel(void* name) {
    Procedure level(static_cast<const char*>(name));
    WaitForSingleObject(overflowsGo, INFINITE);
    failing::overflowTheStack();
    return 0;
}

// The same on two other threads than the program's first, at once, while the C runtime's heap
// is kept busy too: the move to the spare stack may not need a heap on any thread, nor may the
// thread that finds it taken.
void THREAD_OVERFLOWS_HEAP_BUSY(std::source_location from) {
    Procedure level("THREAD_OVERFLOWS_HEAP_BUSY", from);
    overflowsGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!overflowsGo)
        ExitProcess(3);
    waitUntilTheLockIsTaken(keepTheHeapBusy);
    waitUntilTheLockIsTaken(keepTheRuntimesHeapBusy);
    HANDLE overflowing = startThread(overflowInLevel, "OVERFLOW_ON_THREAD");
    startThread(overflowInLevel, "OVERFLOW_ALONGSIDE");
    SetEvent(overflowsGo);
    WaitForSingleObject(overflowing, INFINITE);
}

void LOADER_ASLEEP(std::source_location from) {
    Procedure level("LOADER_ASLEEP", from);
    failOnceTheLockIsTaken(holdTheLoaderLockAndSleep);
}

// The handling fails before its stop message's text is there: another thread shows a fixed text,
// and fails in turn while that message is up.
LRESULT CALLBACK failOnAnyPostedMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_APP)
        failing::writeToNowhere();
    return 0;
}

BOOL CALLBACK takeStopMessage(HWND hwnd, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    // By class: the text of the main window, whose thread waits for the end, cannot be read.
    char name[8] = "";
    GetClassNameA(hwnd, name, sizeof name);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd) &&
        std::string(name) == "#32770") {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI breakTheStopMessage(void*) {
    for (int tries = 0; tries < 1000; ++tries) {
        HWND box = nullptr;
        EnumWindows(takeStopMessage, reinterpret_cast<LPARAM>(&box));
        if (box) {
            SetWindowLongPtrA(box, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(failOnAnyPostedMessage));
            PostMessageA(box, WM_APP, 0, 0);
            return 0;
        }
        Sleep(10);
    }
    return 0;
}

void LAST_WORDS(std::source_location from) {
    Procedure level("LAST_WORDS", from);
    startThread(breakTheStopMessage);
    // A level whose name cannot be read: the handling fails as it writes the call lines.
    Procedure unreadable(std::string_view(failing::unmapped, 8));
    failing::writeToNowhere();
}

// The handling fails before its stop message's text is there, and nothing else fails: the last
// words, a fixed text, are shown by another thread.
void UNREADABLE_LEVEL(std::source_location from) {
    Procedure level("UNREADABLE_LEVEL", from);
    Procedure unreadable(std::string_view(failing::unmapped, 8));
    failing::writeToNowhere();
}

// A C++ exception whose record would not fit in the memory set aside: its text is longer than
// all of that memory, or it leaves thousands of levels. Another thread takes the C runtime's heap
// while it unwinds, after the exception is made and before the handling begins, and keeps it.
struct KeepTheRuntimesHeapOnTheWayOut {
    KeepTheRuntimesHeapOnTheWayOut() = default;
    KeepTheRuntimesHeapOnTheWayOut(const KeepTheRuntimesHeapOnTheWayOut&) = delete;
    KeepTheRuntimesHeapOnTheWayOut& operator=(const KeepTheRuntimesHeapOnTheWayOut&) = delete;
    ~KeepTheRuntimesHeapOnTheWayOut() { waitUntilTheLockIsTaken(holdTheRuntimesHeapAndSleep); }
};

std::string textLongerThanTheFailureMemory() {
    std::string text;
    while (text.size() <= toolkit::failureMemorySize)
        text += "long text ";
    return text;
}

void LONG_MESSAGE(std::source_location from) {
    Procedure level("LONG_MESSAGE", from);
    // Nothing left to free on the way out, while the heap is kept.
    const std::runtime_error failure(textLongerThanTheFailureMemory());
    KeepTheRuntimesHeapOnTheWayOut keep;
    throw failure;
}

// Five times as many levels as a handling shows.
constexpr int veryDeep = static_cast<int>(toolkit::shownLevels * 5);

void VERY_DEEP(int depth, std::source_location from = std::source_location::current()) {
    Procedure level("VERY_DEEP", from);
    if (depth == 0) {
        KeepTheRuntimesHeapOnTheWayOut keep;
        throw std::runtime_error("Very deep down");
    }
    VERY_DEEP(depth - 1);
}

// An exception whose text cannot be read, as one whose text was freed: the record of the
// failure faults while it is made.
struct UnreadableText : std::exception {
    const char* what() const noexcept override { return failing::unmapped; }
};

void FAULTY_WHAT(std::source_location from) {
    Procedure level("FAULTY_WHAT", from);
    throw UnreadableText();
}

// Fails on another thread while the main window's thread goes on taking messages.
DWORD WINAPI failAlone(void*) {
    Sleep(100);
    failing::writeToNowhere();
    return 0;
}

// The main window's thread fails just after it answered a message that another thread sent it,
// as a thread does whose action, run by a click sent from another thread, fails: the worker's
// handling, which asks that thread to disable its windows, must not wait for it again.
std::atomic<bool> workerFails{false};

LRESULT CALLBACK failAfterAnswering(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == failAgain)
        failing::writeToNowhere();
    const LRESULT result = CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
    if (workerFails && InSendMessage() && !PostMessageA(hwnd, failAgain, 0, 0))
        ExitProcess(3);
    return result;
}

DWORD WINAPI failOnWorker(void*) {
    Procedure level("FAIL_ON_WORKER");
    Sleep(100);
    workerFails = true;
    failing::writeToNowhere();
    return 0;
}

void MAIN_FAILS_AFTER_ANSWERING(std::source_location from) {
    Procedure level("MAIN_FAILS_AFTER_ANSWERING", from);
    toolkitProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        GetActiveWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(failAfterAnswering)));
    if (!toolkitProc)
        ExitProcess(3);
    startThread(failOnWorker);
}

void THREAD_FAILS(std::source_location from) {
    Procedure level("THREAD_FAILS", from);
    startThread(failAlone);
}

// The same while the main window's thread hangs in the action and answers nothing.
void HUNG_WINDOW(std::source_location from) {
    Procedure level("HUNG_WINDOW", from);
    startThread(failAlone);
    Sleep(INFINITE);
}

// Fails a while after the click, when the test has made another program's window the active one:
// a timer hands the main window the button's click once more, as a notification, which takes no
// focus and so does not activate it again. (A timer's own procedure would not do: the system
// swallows what fails in it.)
HWND clickedButton = nullptr;

void CALLBACK clickAgain(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    PostMessageA(GetParent(clickedButton), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(clickedButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(clickedButton));
}

BOOL CALLBACK takeFailButton(HWND hwnd, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = FindWindowExA(hwnd, nullptr, "Button", "Fail");
    return *reinterpret_cast<HWND*>(found) == nullptr;
}

void FAIL_LATER(std::source_location from) {
    Procedure level("FAIL_LATER", from);
    if (clickedButton)
        failing::writeToNowhere();
    EnumThreadWindows(GetCurrentThreadId(), takeFailButton,
                      reinterpret_cast<LPARAM>(&clickedButton));
    constexpr UINT whenInTheBackground = 1500;
    if (!clickedButton || !SetTimer(nullptr, 0, whenInTheBackground, clickAgain))
        ExitProcess(3);
}

[[noreturn]] DWORD WINAPI throwUncaught(void*) {
    throw std::runtime_error("Nobody catches this");
}

void THREAD_EXCEPTION(std::source_location from) {
    Procedure level("THREAD_EXCEPTION", from);
    WaitForSingleObject(startThread(throwUncaught), INFINITE);
}

void TERMINATE(std::source_location from) {
    Procedure level("TERMINATE", from);
    std::terminate();
}

void ABORT(std::source_location from) {
    Procedure level("ABORT", from);
    std::abort();
}

void PURE_VIRTUAL_CALL(std::source_location from) {
    Procedure level("PURE_VIRTUAL_CALL", from);
    PureDerived derived;
}

const WindowDef form{.name = "Form_T", .title = "T", .col = 0, .row = 0, .width = 9, .height = 9};

void CONTROL_TWICE(std::source_location from) {
    Procedure level("CONTROL_TWICE", from);
    DEFINEMODALWINDOW(form);
    const ButtonDef button{.name = "Button_T", .col = 0, .row = 0, .caption = "T", .action = {}};
    DEFINEBUTTON(button);
    DEFINEBUTTON(button);
}

void SECOND_MAIN(std::source_location from) {
    Procedure level("SECOND_MAIN", from);
    DEFINEWINDOW({.name = "Win_2", .title = "2", .col = 0, .row = 0, .width = 9, .height = 9});
}

void MODAL_FIRST(std::source_location from) {
    Procedure level("MODAL_FIRST", from);
    DEFINEMODALWINDOW(form);
}

void ACTIVE_TWICE(std::source_location from) {
    Procedure level("ACTIVE_TWICE", from);
    ACTIVATEWINDOW({"Win_1"});
}

void ACTIVATE_OPEN(std::source_location from) {
    Procedure level("ACTIVATE_OPEN", from);
    DEFINEMODALWINDOW(form);
    ACTIVATEWINDOW({"Form_T"});
}

void RELEASE_NOWHERE(std::source_location from) {
    Procedure level("RELEASE_NOWHERE", from);
    DOMETHOD("Win_X", "Release");
}

// Raises the record, then shows what the handler answered and how NETERR stands.
void answerOf(std::int64_t genCode, std::int64_t osCode) {
    NETERR = false;
    const HandlerAnswer answer = raiseError({.Severity = std::int64_t{2},
                                             .GenCode = genCode,
                                             .SubSystem = "DBFNTX",
                                             .SubCode = std::int64_t{1001},
                                             .Description = "Open error",
                                             .FileName = "DATA.DBF",
                                             .OsCode = osCode,
                                             .CanDefault = true});
    const bool* logical = std::get_if<bool>(&answer);
    const std::string shown = std::string("answer ") +
                              (logical ? (*logical ? "true" : "false") : "number") + ", NETERR " +
                              (NETERR ? "true" : "false");
    MSGSTOP(shown, "Default");
}

void OPEN_SHARED(std::source_location from) {
    Procedure level("OPEN_SHARED", from);
    answerOf(genCodeOpen, osCodeSharingViolation);
}

void APPEND_LOCK(std::source_location from) {
    Procedure level("APPEND_LOCK", from);
    answerOf(genCodeAppendLock, 0);
}

} // namespace

void addFailureKinds(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"illegal", ILLEGAL_INSTRUCTION},
        {"privileged", PRIVILEGED_INSTRUCTION},
        {"breakpoint", BREAKPOINT},
        {"floatdivide", FLOAT_DIVISION},
        {"unknown", UNKNOWN_EXCEPTION},
        {"stackoverflow", STACK_OVERFLOW},
        {"heaplocked", HEAP_LOCKED},
        {"twothreads", TWO_THREADS},
        {"inhandling", FAIL_IN_HANDLING},
        {"threadexception", THREAD_EXCEPTION},
        {"terminate", TERMINATE},
        {"abort", ABORT},
        {"purevirtual", PURE_VIRTUAL_CALL},
        {"controltwice", CONTROL_TWICE},
        {"secondmain", SECOND_MAIN},
        {misuseBeforeMainWindow, MODAL_FIRST},
        {"activetwice", ACTIVE_TWICE},
        {"activateopen", ACTIVATE_OPEN},
        {"releasenowhere", RELEASE_NOWHERE},
        {"openshared", OPEN_SHARED},
        {"appendlock", APPEND_LOCK},
        {"heapcorrupt", HEAP_CORRUPTION},
        {"heapheld", HEAP_HELD},
        {heapHeldBeforeMainWindow, HEAP_HELD},
        {"heapasleep", HEAP_ASLEEP},
        {"overflowheapasleep", OVERFLOW_HEAP_ASLEEP},
        {"overflowheapbusy", OVERFLOW_HEAP_BUSY},
        {"threadoverflowsheapbusy", THREAD_OVERFLOWS_HEAP_BUSY},
        {"loaderasleep", LOADER_ASLEEP},
        {"runtimeheapasleep", RUNTIME_HEAP_ASLEEP},
        {"runtimeheapnolevels", RUNTIME_HEAP_NO_LEVELS},
        {"lastwords", LAST_WORDS},
        {"unreadable", UNREADABLE_LEVEL},
        {"longmessage", LONG_MESSAGE},
        {"whatfaults", FAULTY_WHAT},
        {"manylevels",
         [](std::source_location from) {
             VERY_DEEP(veryDeep, from);
         }},
        {"threadfails", THREAD_FAILS},
        {"answersthenfails", MAIN_FAILS_AFTER_ANSWERING},
        {"hungwindow", HUNG_WINDOW},
        {"background", FAIL_LATER},
    });
}

namespace {

// The button clicked before the main window's loop first looks at its queue, as an automation
// tool's click can come: its action runs before the program was ever idle.
void clickBeforeTheLoop(HWND main) {
    HWND button = FindWindowExA(main, nullptr, "Button", "Fail");
    if (!button || !PostMessageA(button, BM_CLICK, 0, 0))
        ExitProcess(3);
}

std::set<DWORD> threadsOfThisProcess() {
    std::set<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        ExitProcess(3);
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            threads.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return threads;
}

// The thread suspended before it ran, and the routine it was made for, once known.
HANDLE threadSuspended = nullptr;
DWORD suspendedThread = 0;
void* suspendedRoutine = nullptr;
std::set<DWORD> threadsBefore;

void* startRoutineOf(HANDLE thread) {
    // NtQueryInformationThread(thread, ThreadQuerySetWin32StartAddress, …)
    constexpr ULONG startAddress = 9;
    auto query = failing::exported<LONG(NTAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*)>(
        "ntdll.dll", "NtQueryInformationThread");
    void* routine = nullptr;
    if (query(thread, startAddress, &routine, sizeof routine, nullptr) != 0)
        ExitProcess(3);
    return routine;
}

// The next thread that the process makes never runs: under the loader lock, which a new thread
// needs before its routine runs, it is found and suspended, then the lock is let go.
DWORD WINAPI suspendTheNextThread(void*) {
    threadsBefore = threadsOfThisProcess();
    const ULONG_PTR cookie = failing::lockTheLoader();
    SetEvent(lockTaken);
    for (int tries = 0; tries < 1000; ++tries) {
        for (DWORD id : threadsOfThisProcess()) {
            if (threadsBefore.contains(id))
                continue;
            HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION, FALSE, id);
            if (!thread || SuspendThread(thread) == static_cast<DWORD>(-1))
                ExitProcess(3);
            suspendedThread = id;
            suspendedRoutine = startRoutineOf(thread);
            CloseHandle(thread);
            failing::unlockTheLoader(cookie);
            SetEvent(threadSuspended);
            return 0;
        }
        Sleep(10);
    }
    ExitProcess(3); // no thread came
}

} // namespace

void keepTheNextThreadFromRunning() {
    // This thread's first level first: what it sets up on its first touch may need the lock.
    { Procedure first("FIRST"); }
    threadSuspended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!threadSuspended)
        ExitProcess(3);
    waitUntilTheLockIsTaken(suspendTheNextThread);
}

void keepTheRuntimesHeap() {
    waitUntilTheLockIsTaken(holdTheRuntimesHeapAndSleep);
}

void makeSureTheWatchWasSuspended() {
    if (WaitForSingleObject(threadSuspended, 5000) != WAIT_OBJECT_0)
        ExitProcess(3);
    // The one thread that start-up made, and a routine of the program's own: the watch, the only
    // thread that the toolkit makes there.
    std::set<DWORD> made = threadsOfThisProcess();
    std::erase_if(made, [](DWORD id) { return threadsBefore.contains(id); });
    HMODULE module = nullptr;
    if (made.size() != 1 || !made.contains(suspendedThread) ||
        !GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(suspendedRoutine), &module) ||
        module != GetModuleHandleA(nullptr))
        ExitProcess(3);
    // For the test, which checks that another thread shows the last words.
    const std::string id = std::to_string(suspendedThread);
    HANDLE file = CreateFileA(suspendedWatchFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool saved =
        file != INVALID_HANDLE_VALUE &&
        WriteFile(file, id.data(), static_cast<DWORD>(id.size()), &written, nullptr) &&
        written == id.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!saved)
        ExitProcess(3);
}

void addPreparedFailures(std::map<std::string, failing::Prepared>& preparations) {
    preparations.insert({
        {"heapasleepclickedfirst", {clickBeforeTheLoop, "heapasleep"}},
    });
}
