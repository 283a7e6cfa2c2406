#include "failing_program_suspended_watch.h"

#include "call_levels.h"
#include "failing_program_callbacks.h"
#include "failing_program_held_locks.h"

#include <set>
#include <string>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

namespace {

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
    lockIsTaken();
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
