// A program that sets off a storm of failures when its one button is pressed: the threads of the
// storm that its command line's seed chooses (storm_mix.h) fail at the same moment, beside
// threads that take locks or own windows and never fail, each in the storm's state. Its window
// title names the storm. It starts up as the real program does, so that its handling has a watch.
#include "call_levels.h"
#include "dispatch_guard.h"
#include "failing_program_callbacks.h"
#include "gui.h"
#include "msgstop.h"
#include "scoped_win.h"
#include "startup.h"
#include "storm_mix.h"
#include "window_class.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <windows.h>

namespace {

using storm::FailureKind;
using storm::Lock;
using storm::OwnWindow;
using storm::Pumping;
using storm::ThreadState;
using ScopedHandle = toolkit::ScopedFile;

storm::Storm theStorm;
// Each thread of the storm releases it once it is about to fail or to take its lock.
ScopedHandle ready;
ScopedHandle go; // manual reset: lets every thread go at once

HWND mainWindow = nullptr;
HWND faultButton = nullptr;
DWORD mainThread = 0;

void waitForTheStorm() {
    if (!ReleaseSemaphore(ready.get(), 1, nullptr) ||
        WaitForSingleObject(go.get(), INFINITE) != WAIT_OBJECT_0)
        ExitProcess(3);
}

void letTheStormGo() {
    if (!SetEvent(go.get()))
        ExitProcess(3);
}

// The pending messages of a failing thread go to a message-only window of its own, which the
// handling does not ask to disable its windows: a thread that waits for the end answers nothing.
constexpr UINT recurseWithoutBound = WM_APP + 20;
constexpr UINT_PTR failUnderTheBox = 1;
// Long enough for the failure's stop message to be up before the timer fails.
constexpr UINT underTheBoxMs = 300;
WNDPROC staticProcedure = nullptr;

[[noreturn]] void fail(FailureKind kind);

// The failure under the box is of the storm's own kind, as the main thread's is.
LRESULT CALLBACK pendingProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == recurseWithoutBound)
        failing::overflowTheStack();
    if (message == WM_TIMER && wParam == failUnderTheBox)
        fail(theStorm.ownKind);
    return CallWindowProcA(staticProcedure, hwnd, message, wParam, lParam);
}

// Made before the storm: the thread's queue, and where its state needs one, its window,
// subclassed. The process ends with the storm, which takes them.
HWND prepareTheState() {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    if (theStorm.state != ThreadState::recursionPending &&
        theStorm.state != ThreadState::failsUnderItsBox)
        return nullptr;
    HWND hwnd = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    const auto previous =
        hwnd ? SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pendingProcedure))
             : 0;
    if (!previous)
        ExitProcess(3);
    staticProcedure = reinterpret_cast<WNDPROC>(previous);
    return hwnd;
}

// A top-level window of the toolkit's class, as the program's own windows are, whose procedure
// answers the handling's request to disable the thread's windows; shown without activation, so
// that the main window keeps the keyboard. The process ends with the storm, which takes it. Made
// by one thread at a time: under Wine, threads that make their first window at the same moment
// corrupt the heap of Wine's own Unix side now and then (glibc then ends the process), whatever
// the program.
void makeAThreadWindow(bool visible) {
    static SRWLOCK oneAtATime = SRWLOCK_INIT;
    static int made = 0;
    AcquireSRWLockExclusive(&oneAtATime);
    const int step = 20 * (made++ % 16);
    const std::wstring title(std::begin(storm::threadWindowTitle),
                             std::end(storm::threadWindowTitle) - 1);
    HWND hwnd = CreateWindowExW(0, toolkit::toolkitWindowClass(), title.c_str(),
                                WS_POPUP | WS_CAPTION, 680 + step, 220 + step, 240, 90, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ReleaseSRWLockExclusive(&oneAtATime);
    if (!hwnd)
        ExitProcess(3);
    if (visible)
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

// Just before the thread fails: what its failure's stop message will meet. The main thread's quit
// is the driver's, posted behind the click.
void armTheState(HWND window) {
    bool armed = true;
    switch (theStorm.state) {
    case ThreadState::quitPending:
        if (GetCurrentThreadId() != mainThread)
            armed = PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
        break;
    case ThreadState::recursionPending:
        armed = PostMessageA(window, recurseWithoutBound, 0, 0);
        break;
    case ThreadState::failsUnderItsBox:
        armed = SetTimer(window, failUnderTheBox, underTheBoxMs, nullptr) != 0;
        break;
    default:
        break;
    }
    if (!armed)
        ExitProcess(3);
}

[[noreturn]] void fail(FailureKind kind) {
    switch (kind) {
    case FailureKind::accessViolation:
        failing::writeToNowhere();
        break;
    case FailureKind::threadException:
        throw std::runtime_error("Storm: nobody catches this");
    case FailureKind::abort:
        std::abort();
    case FailureKind::stackOverflow:
        failing::overflowTheStack();
        break;
    case FailureKind::heapCorruption: {
        // As Windows' heap does it: raised inside a frame that handles it, then the end.
        constexpr DWORD heapCorruption = 0xC0000374;
        failing::raiseAndHandle(heapCorruption);
        TerminateProcess(GetCurrentProcess(), 1);
        break;
    }
    case FailureKind::sentToWindow:
        // The main window's thread runs the fault button's action inside this call.
        SendMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(faultButton), BN_CLICKED),
                     reinterpret_cast<LPARAM>(faultButton));
        Sleep(INFINITE);
        break;
    }
    ExitProcess(4); // the failure did not fail
}

// A level named after the kind, for as long as the thread fails: names are literals.
const char* levelOf(FailureKind kind) {
    switch (kind) {
    case FailureKind::accessViolation:
        return "STORM_ACCESS";
    case FailureKind::threadException:
        return "STORM_THROW";
    case FailureKind::abort:
        return "STORM_ABORT";
    case FailureKind::stackOverflow:
        return "STORM_OVERFLOW";
    case FailureKind::heapCorruption:
        return "STORM_HEAPCORRUPT";
    case FailureKind::sentToWindow:
        return "STORM_SENT";
    }
    return "STORM";
}

// Not noexcept: the C++ exception of its kind leaves it.
DWORD WINAPI failInTheStorm(void* param) {
    const auto& thread = *static_cast<const storm::FailingThread*>(param);
    HWND window = prepareTheState();
    if (thread.window != OwnWindow::none)
        makeAThreadWindow(thread.window == OwnWindow::visible);
    if (!thread.hasLevels) {
        waitForTheStorm();
        armTheState(window);
        fail(thread.kind);
    }
    Procedure level(levelOf(thread.kind));
    waitForTheStorm();
    armTheState(window);
    fail(thread.kind);
}

// The main thread's own failure, in its state, at the storm's moment.
[[noreturn]] void letGoAndFailHereToo() {
    HWND window = prepareTheState();
    Procedure level(levelOf(theStorm.ownKind));
    armTheState(window);
    letTheStormGo();
    fail(theStorm.ownKind);
}

// Takes the lock, and gives it back through the routine returned.
class LockTaker {
  public:
    explicit LockTaker(Lock lock) : lock_(lock) {
        if (lock == Lock::loader) {
            lockLoader_ = failing::exported<LoaderLock>("ntdll.dll", "LdrLockLoaderLock");
            unlockLoader_ = failing::exported<LoaderUnlock>("ntdll.dll", "LdrUnlockLoaderLock");
        } else {
            heap_ = lock == Lock::processHeap
                        ? GetProcessHeap()
                        : reinterpret_cast<HANDLE>(failing::exported<std::intptr_t(__cdecl*)()>(
                              "msvcrt.dll", "_get_heap_handle")());
        }
    }
    void take() {
        const bool taken =
            lock_ == Lock::loader ? lockLoader_(0, nullptr, &cookie_) == 0 : HeapLock(heap_) != 0;
        if (!taken)
            ExitProcess(3);
    }
    void release() {
        const bool released =
            lock_ == Lock::loader ? unlockLoader_(0, cookie_) == 0 : HeapUnlock(heap_) != 0;
        if (!released)
            ExitProcess(3);
    }

  private:
    // LdrLockLoaderLock(flags, disposition, cookie), LdrUnlockLoaderLock(flags, cookie)
    using LoaderLock = LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*);
    using LoaderUnlock = LONG(NTAPI*)(ULONG, ULONG_PTR);
    Lock lock_;
    HANDLE heap_ = nullptr;
    LoaderLock lockLoader_ = nullptr;
    LoaderUnlock unlockLoader_ = nullptr;
    ULONG_PTR cookie_ = 0;
};

// Never fails: keeps the lock from the storm on, or takes it for 5 ms at a time with 1 ms between,
// so that the handling most often finds it taken and must wait its turn.
DWORD WINAPI holdInTheStorm(void* param) {
    const auto& holder = *static_cast<const storm::LockHolder*>(param);
    LockTaker taker(holder.lock);
    waitForTheStorm();
    for (;;) {
        taker.take();
        if (holder.keeps)
            Sleep(INFINITE);
        Sleep(5);
        taker.release();
        Sleep(1);
    }
}

// Never fails: owns a window from before the storm on, and looks after its queue as drawn.
DWORD WINAPI ownAWindowInTheStorm(void* param) {
    const auto& owner = *static_cast<const storm::WindowOwner*>(param);
    makeAThreadWindow(owner.visible);
    if (!ReleaseSemaphore(ready.get(), 1, nullptr))
        ExitProcess(3);
    MSG msg;
    switch (owner.pumping) {
    case Pumping::loop:
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        break;
    case Pumping::slowly:
        for (;;) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            Sleep(storm::slowPumpMs);
        }
    case Pumping::never:
        break;
    }
    Sleep(INFINITE);
    return 0;
}

void startThread(LPTHREAD_START_ROUTINE routine, const void* param) {
    ScopedHandle thread(CreateThread(nullptr, 0, routine, const_cast<void*>(param), 0, nullptr));
    if (!thread)
        ExitProcess(3);
}

BOOL CALLBACK takeMessageBox(HWND hwnd, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    char name[8];
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd) &&
        GetClassNameA(hwnd, name, sizeof name) == 6 && std::string_view(name) == "#32770") {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

bool aMessageBoxIsUp() {
    HWND found = nullptr;
    EnumWindows(takeMessageBox, reinterpret_cast<LPARAM>(&found));
    return found != nullptr;
}

// Never fails: once the stop message is up and drawn, takes the process heap's lock and keeps it,
// through the OK, which comes later, and the end.
DWORD WINAPI lockOnceTheMessageShows(void*) {
    constexpr DWORD upAndDrawnMs = storm::stopMessageKeptMs * 2 / 5;
    waitForTheStorm();
    while (!aMessageBoxIsUp())
        Sleep(1);
    Sleep(upAndDrawnMs);
    if (!HeapLock(GetProcessHeap()))
        ExitProcess(3);
    Sleep(INFINITE);
    return 0;
}

void CALLBACK letGoFromTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    letTheStormGo();
}

// The storm goes under MSGSTOP's box, from its loop, once it is up: the main window's sent
// failures come through that loop.
void letGoUnderMsgstop() {
    constexpr UINT boxUpMs = 50;
    if (!SetTimer(nullptr, 0, boxUpMs, letGoFromTheBox))
        ExitProcess(3);
    MSGSTOP("The storm is under way.", storm::msgstopTitle);
}

BOOL CALLBACK takeWindow(HWND hwnd, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
}

constexpr char modalTitle[] = "Storm window";

BOOL CALLBACK takeModal(HWND hwnd, LPARAM found) {
    char title[32];
    if (GetWindowTextA(hwnd, title, sizeof title) > 0 && std::string_view(title) == modalTitle) {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A modal window, defined as the report window is, before the storm's threads start: the toolkit's
// table of windows is the main thread's, and the windows of the storm's threads, of the
// toolkit's class, look into it as their messages come.
void defineTheModalWindow() {
    DEFINEMODALWINDOW(
        {.name = "Win_2", .title = modalTitle, .col = 80, .row = 80, .width = 300, .height = 100});
    DEFINEBUTTON({.name = "Button_Inside", .col = 20, .row = 20, .caption = "Inside", .action = [] {
                      Procedure action("(b)Win_2");
                      letGoAndFailHereToo();
                  }});
    ENDWINDOW();
}

// The modal window activated as the report window is; its button, clicked from its own nested
// loop, lets the storm go and fails.
void failInAModalLoop() {
    HWND modal = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), takeModal, reinterpret_cast<LPARAM>(&modal));
    HWND inside = modal ? FindWindowExA(modal, nullptr, "Button", "Inside") : nullptr;
    if (!inside || !PostMessageA(inside, BM_CLICK, 0, 0))
        ExitProcess(3);
    ACTIVATEWINDOW({"Win_2"});
}

// Starts every thread of the storm, waits until each is ready, then lets them all go in the
// storm's state, and returns to the message loop, where the sent failures reach the main window.
void SET_OFF_THE_STORM() {
    Procedure level("SET_OFF_THE_STORM");
    const bool lockAfter = theStorm.state == ThreadState::lockAfterMessage;
    const auto threads = static_cast<LONG>(theStorm.failing.size() + theStorm.holders.size() +
                                           theStorm.owners.size() + lockAfter);
    if (theStorm.state == ThreadState::modalLoop)
        defineTheModalWindow();
    ready.reset(CreateSemaphoreA(nullptr, 0, threads, nullptr));
    go.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!ready || !go)
        ExitProcess(3);
    for (const storm::FailingThread& thread : theStorm.failing)
        startThread(failInTheStorm, &thread);
    for (const storm::LockHolder& holder : theStorm.holders)
        startThread(holdInTheStorm, &holder);
    for (const storm::WindowOwner& owner : theStorm.owners)
        startThread(ownAWindowInTheStorm, &owner);
    if (lockAfter)
        startThread(lockOnceTheMessageShows, nullptr);
    for (LONG i = 0; i < threads; ++i)
        if (WaitForSingleObject(ready.get(), 10000) != WAIT_OBJECT_0)
            ExitProcess(3);
    switch (theStorm.state) {
    case ThreadState::msgstopUp:
        letGoUnderMsgstop();
        break;
    case ThreadState::modalLoop:
        failInAModalLoop();
        break;
    default:
        if (storm::mainThreadFails(theStorm))
            letGoAndFailHereToo();
        letTheStormGo();
    }
}

void FAULT_SENT() {
    Procedure level("FAULT_SENT");
    failing::writeToNowhere();
}

void MAIN() {
    Procedure level("MAIN");
    static const std::string title = storm::describe(theStorm);
    DEFINEWINDOW(
        {.name = "Win_1", .title = title, .col = 50, .row = 50, .width = 600, .height = 120});
    DEFINEBUTTON({.name = "Button_Storm", .col = 20, .row = 20, .caption = "Storm", .action = [] {
                      Procedure action("(b)MAIN");
                      SET_OFF_THE_STORM();
                  }});
    DEFINEBUTTON({.name = "Button_Fault", .col = 140, .row = 20, .caption = "Fault", .action = [] {
                      Procedure action("(b)MAIN");
                      FAULT_SENT();
                  }});
    ENDWINDOW();
    EnumThreadWindows(GetCurrentThreadId(), takeWindow, reinterpret_cast<LPARAM>(&mainWindow));
    faultButton = mainWindow ? FindWindowExA(mainWindow, nullptr, "Button", "Fault") : nullptr;
    if (!faultButton)
        ExitProcess(3);
    ACTIVATEWINDOW({"Win_1"});
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    char* end = nullptr;
    const unsigned long seed = std::strtoul(commandLine, &end, 10);
    if (end == commandLine)
        return 2;
    theStorm = storm::stormOf(static_cast<std::uint32_t>(seed));
    mainThread = GetCurrentThreadId();
    ERRORSYS();
    toolkit::atDispatchBoundary([] { MAIN(); });
    return 0;
}
