#include "failing_program_startup.h"

#include "call_levels.h"
#include "failing_program_imports.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <windows.h>

namespace {

using ThreadMaker = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID,
                                    DWORD, LPDWORD);
using EventMaker = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR);
using Waiter = DWORD(WINAPI*)(HANDLE, DWORD);
using Sleeper = void(WINAPI*)(DWORD);

const std::map<std::string, Failure>* knownFailures = nullptr;

void fail(const char* kind, std::source_location from) {
    knownFailures->at(kind)(from);
}

// The first thread that the program makes after start-up begins, the failure's watch, cannot be
// made; the next ones can.
ThreadMaker makeThread = nullptr;
std::atomic<bool> threadRefused{false};

HANDLE WINAPI refuseTheFirstThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack,
                                   LPTHREAD_START_ROUTINE routine, LPVOID param, DWORD flags,
                                   LPDWORD id) {
    if (!threadRefused.exchange(true)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return makeThread(security, stack, routine, param, flags, id);
}

void refuseTheWatchsThread() {
    makeThread = reinterpret_cast<ThreadMaker>(failing::replaceImport(
        "kernel32.dll", "CreateThread", reinterpret_cast<void*>(refuseTheFirstThread)));
}

// The start-up's call came through the program's table and was refused: without that, the test
// would show nothing.
void threadWasRefused(HWND) {
    if (!threadRefused)
        ExitProcess(3);
}

// No event can be made until the main window is defined: the watch's, at start-up, are not.
EventMaker makeEvent = nullptr;
std::atomic<int> eventsRefused{0};

HANDLE WINAPI refuseEvents(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCSTR) {
    ++eventsRefused;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

void refuseTheWatchsEvents() {
    makeEvent = reinterpret_cast<EventMaker>(failing::replaceImport(
        "kernel32.dll", "CreateEventA", reinterpret_cast<void*>(refuseEvents)));
}

void makeEventsAgain(HWND) {
    failing::replaceImport("kernel32.dll", "CreateEventA", reinterpret_cast<void*>(makeEvent));
    if (eventsRefused == 0)
        ExitProcess(3);
}

// Another thread keeps the loader lock, which a new thread needs before its routine runs, from
// before the failure's watch is made; it lets go only while the start-up waits on this thread: on
// the watch's event, or, where the events could not be made, in a sleep. A start-up that does
// not wait for its watch goes on with the watch not yet run, and leaves it to the lock, as a lock
// taken again at once and kept would.
Waiter waitFor = nullptr;
Sleeper sleepFor = nullptr;
DWORD startingThread = 0;
HANDLE startUpWaits = nullptr;
HANDLE loaderLockTaken = nullptr;

std::atomic<int> waitsNoted{0};

void noteAWait() {
    ++waitsNoted;
    if (GetCurrentThreadId() == startingThread)
        SetEvent(startUpWaits);
}

DWORD WINAPI noteTheStartUpsWait(HANDLE object, DWORD ms) {
    noteAWait();
    return waitFor(object, ms);
}

void WINAPI noteTheStartUpsSleep(DWORD ms) {
    noteAWait();
    sleepFor(ms);
}

// A wait through the table, as the program's code calls it: the compiler may take a routine's
// address for a constant, and reuse what it read before the table was changed.
__attribute__((noipa)) DWORD waitThroughTheTable(HANDLE object) {
    return WaitForSingleObject(object, 0);
}

__attribute__((noipa)) void sleepThroughTheTable() {
    Sleep(0);
}

DWORD WINAPI keepTheLoaderLockUntilTheStartUpWaits(void*) {
    const ULONG_PTR cookie = failing::lockTheLoader();
    SetEvent(loaderLockTaken);
    waitFor(startUpWaits, INFINITE);
    failing::unlockTheLoader(cookie);
    return 0;
}

// The start-up's wait is a sleep where the watch's events are refused.
void keepTheLoaderLockFromTheWatchUntil(bool itSleeps) {
    // This thread's first level first: what it sets up on its first touch may need the lock.
    { Procedure first("FIRST"); }
    waitFor = WaitForSingleObject; // the system's, before the keeper waits through the table
    startUpWaits = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    loaderLockTaken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE keeper =
        startUpWaits && loaderLockTaken
            ? CreateThread(nullptr, 0, keepTheLoaderLockUntilTheStartUpWaits, nullptr, 0, nullptr)
            : nullptr;
    if (!keeper || WaitForSingleObject(loaderLockTaken, 5000) != WAIT_OBJECT_0)
        ExitProcess(3);
    CloseHandle(keeper);
    // A wait of this thread's own, before it counts as the start-up's: it must come this way.
    if (itSleeps) {
        sleepFor = reinterpret_cast<Sleeper>(failing::replaceImport(
            "kernel32.dll", "Sleep", reinterpret_cast<void*>(noteTheStartUpsSleep)));
        sleepThroughTheTable();
    } else {
        failing::replaceImport("kernel32.dll", "WaitForSingleObject",
                               reinterpret_cast<void*>(noteTheStartUpsWait));
        if (waitThroughTheTable(loaderLockTaken) != WAIT_OBJECT_0)
            ExitProcess(3);
    }
    if (waitsNoted != 1)
        ExitProcess(3);
    startingThread = GetCurrentThreadId();
}

void keepTheLoaderLockFromTheWatch() {
    keepTheLoaderLockFromTheWatchUntil(false);
}

// The keeper's events first: then no event can be made.
void keepTheLoaderLockFromTheWatchWithoutEvents() {
    keepTheLoaderLockFromTheWatchUntil(true);
    refuseTheWatchsEvents();
}

// Once the start-up is over, later waits are no longer the start-up's.
void stopNotingWaits(HWND) {
    failing::replaceImport("kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(waitFor));
}

void stopNotingSleepsAndMakeEventsAgain(HWND main) {
    failing::replaceImport("kernel32.dll", "Sleep", reinterpret_cast<void*>(sleepFor));
    makeEventsAgain(main);
}

// The handling of a failure before the main window's loop ever ran, blocked by the process heap's
// lock that a sleeping thread keeps: only the watch made at start-up can end it.
void heapAsleepBeforeTheLoop(HWND) {
    Procedure level("HEAP_ASLEEP_BEFORE_THE_LOOP");
    fail("heapasleep", std::source_location::current());
}

// A thread aborts while another's abort is inside the SIGABRT handler: the C runtime has given
// SIGABRT its default handling back by then, before it called the handler, so an abort that
// comes through its signal table ends the process with exit code 3 and no handling. The program's
// own handler, put in front of the runtime error handler's, holds that moment.
void (*runtimeErrorHandler)(int) = nullptr;
HANDLE inTheHandler = nullptr;
HANDLE secondAbort = nullptr;

void holdInTheHandler(int signal) {
    SetEvent(inTheHandler);
    WaitForSingleObject(secondAbort, INFINITE);
    runtimeErrorHandler(signal);
}

DWORD WINAPI abortOnceTheFirstIsInTheHandler(void*) {
    WaitForSingleObject(inTheHandler, INFINITE);
    std::abort();
}

void ABORT_IN_THE_HANDLER(std::source_location from) {
    Procedure level("ABORT_IN_THE_HANDLER", from);
    inTheHandler = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    runtimeErrorHandler = std::signal(SIGABRT, holdInTheHandler);
    if (!inTheHandler || runtimeErrorHandler == SIG_ERR || runtimeErrorHandler == SIG_DFL)
        ExitProcess(3);
    secondAbort = CreateThread(nullptr, 0, abortOnceTheFirstIsInTheHandler, nullptr, 0, nullptr);
    if (!secondAbort)
        ExitProcess(3);
    std::abort();
}

struct StartupFailure {
    void (*setUp)(); // before ERRORSYS, or none
    failing::Prepared prepared;
};

const std::map<std::string, StartupFailure> startupFailures{
    {"watchthreadrefused", {refuseTheWatchsThread, {threadWasRefused, "heapasleep"}}},
    {"heapasleepbeforetheloop", {nullptr, {heapAsleepBeforeTheLoop}}},
    {"loaderkeptfromthewatch", {keepTheLoaderLockFromTheWatch, {stopNotingWaits, "loaderasleep"}}},
    {"watcheventsrefusedaccess", {refuseTheWatchsEvents, {makeEventsAgain, "access"}}},
    {"watcheventsrefusedheapheld", {refuseTheWatchsEvents, {makeEventsAgain, "heapheld"}}},
    {"watcheventsrefusedheapasleep", {refuseTheWatchsEvents, {makeEventsAgain, "heapasleep"}}},
    {"watcheventsrefusedloaderkeptfromthewatch",
     {keepTheLoaderLockFromTheWatchWithoutEvents,
      {stopNotingSleepsAndMakeEventsAgain, "loaderasleep"}}},
};

} // namespace

void addStartupFailures(std::map<std::string, Failure>& failures,
                        std::map<std::string, failing::Prepared>& preparations,
                        const std::string& mode) {
    knownFailures = &failures;
    failures.insert({"abortinthehandler", ABORT_IN_THE_HANDLER});
    for (const auto& [name, failure] : startupFailures)
        preparations.insert({name, failure.prepared});
    if (auto chosen = startupFailures.find(mode);
        chosen != startupFailures.end() && chosen->second.setUp)
        chosen->second.setUp();
}
