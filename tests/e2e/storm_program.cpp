// A program that sets off a storm of failures when its one button is pressed: the threads of the
// storm that its command line's seed chooses (storm_mix.h) fail at the same moment, beside
// threads that take locks and never fail. Its window title names the storm. It starts up as the
// real program does, so that its report has a watch.
#include "call_levels.h"
#include "dispatch_guard.h"
#include "failing_program_callbacks.h"
#include "gui.h"
#include "scoped_win.h"
#include "startup.h"
#include "storm_mix.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <windows.h>

namespace {

using storm::FailureKind;
using storm::Lock;
using ScopedHandle = toolkit::ScopedFile;

storm::Storm theStorm;
// Each thread of the storm releases it once it is about to fail or to take its lock.
ScopedHandle ready;
ScopedHandle go; // manual reset: lets every thread go at once

HWND mainWindow = nullptr;
HWND faultButton = nullptr;

void waitForTheStorm() {
    if (!ReleaseSemaphore(ready.get(), 1, nullptr) ||
        WaitForSingleObject(go.get(), INFINITE) != WAIT_OBJECT_0)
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
    if (!thread.hasLevels) {
        waitForTheStorm();
        fail(thread.kind);
    }
    Procedure level(levelOf(thread.kind));
    waitForTheStorm();
    fail(thread.kind);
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
// so that the report most often finds it taken and must wait its turn.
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

void startThread(LPTHREAD_START_ROUTINE routine, const void* param) {
    ScopedHandle thread(CreateThread(nullptr, 0, routine, const_cast<void*>(param), 0, nullptr));
    if (!thread)
        ExitProcess(3);
}

// Starts every thread of the storm, waits until each is ready, then lets them all go, and returns
// to the message loop, where the sent failures reach the main window.
void SET_OFF_THE_STORM() {
    Procedure level("SET_OFF_THE_STORM");
    const auto threads = static_cast<LONG>(theStorm.failing.size() + theStorm.holders.size());
    ready.reset(CreateSemaphoreA(nullptr, 0, threads, nullptr));
    go.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!ready || !go)
        ExitProcess(3);
    for (const storm::FailingThread& thread : theStorm.failing)
        startThread(failInTheStorm, &thread);
    for (const storm::LockHolder& holder : theStorm.holders)
        startThread(holdInTheStorm, &holder);
    for (LONG i = 0; i < threads; ++i)
        if (WaitForSingleObject(ready.get(), 10000) != WAIT_OBJECT_0)
            ExitProcess(3);
    if (!SetEvent(go.get()))
        ExitProcess(3);
}

void FAULT_SENT() {
    Procedure level("FAULT_SENT");
    failing::writeToNowhere();
}

BOOL CALLBACK takeWindow(HWND hwnd, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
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
    ERRORSYS();
    toolkit::atDispatchBoundary([] { MAIN(); });
    return 0;
}
