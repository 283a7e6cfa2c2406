#include "failing_program_held_locks.h"

#include "call_levels.h"

#include <cstdint>

namespace {

using failing::startThread;

// The fault inside an allocation, as the heap sees it: its lock held by the failing thread.
void HEAP_LOCKED(std::source_location from) {
    Procedure level("HEAP_LOCKED", from);
    if (!HeapLock(GetProcessHeap()))
        ExitProcess(3);
    failing::writeToNowhere();
}

// Another thread takes a lock that the handling needs, then tells this one, which fails.
HANDLE lockTaken = nullptr;

void failOnceTheLockIsTaken(LPTHREAD_START_ROUTINE taker) {
    waitUntilTheLockIsTaken(taker);
    failing::writeToNowhere();
}

// Takes the heap's lock and tells the failing thread.
void holdTheHeap(HANDLE heap) {
    if (!HeapLock(heap))
        ExitProcess(3);
    lockIsTaken();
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
    lockIsTaken();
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

// The button clicked before the main window's loop first looks at its queue, as an automation
// tool's click can come: its action runs before the program was ever idle.
void clickBeforeTheLoop(HWND main) {
    HWND button = FindWindowExA(main, nullptr, "Button", "Fail");
    if (!button || !PostMessageA(button, BM_CLICK, 0, 0))
        ExitProcess(3);
}

} // namespace

void waitUntilTheLockIsTaken(LPTHREAD_START_ROUTINE taker) {
    lockTaken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!lockTaken)
        ExitProcess(3);
    startThread(taker);
    if (WaitForSingleObject(lockTaken, 5000) != WAIT_OBJECT_0)
        ExitProcess(3);
}

void lockIsTaken() {
    SetEvent(lockTaken);
}

void keepTheRuntimesHeap() {
    waitUntilTheLockIsTaken(holdTheRuntimesHeapAndSleep);
}

void addHeldLockFailures(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"heaplocked", HEAP_LOCKED},
        {"heapheld", HEAP_HELD},
        {heapHeldBeforeMainWindow, HEAP_HELD},
        {"heapasleep", HEAP_ASLEEP},
        {"overflowheapasleep", OVERFLOW_HEAP_ASLEEP},
        {"overflowheapbusy", OVERFLOW_HEAP_BUSY},
        {"threadoverflowsheapbusy", THREAD_OVERFLOWS_HEAP_BUSY},
        {"loaderasleep", LOADER_ASLEEP},
        {"runtimeheapasleep", RUNTIME_HEAP_ASLEEP},
        {"runtimeheapnolevels", RUNTIME_HEAP_NO_LEVELS},
    });
}

void addHeldLockPreparations(std::map<std::string, failing::Prepared>& preparations) {
    preparations.insert({
        {"heapasleepclickedfirst", {clickBeforeTheLoop, "heapasleep"}},
    });
}
