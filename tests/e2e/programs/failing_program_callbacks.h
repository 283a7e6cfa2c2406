// The failing program's set-ups that reach into the system's callbacks: a window procedure in
// front of the toolkit's, a hook that raises and handles exceptions of its own, a DLL whose
// detach routine raises one at the process's end. Each is made before the main window is
// activated, by its command-line name.
#pragma once

#include <map>
#include <string>
#include <windows.h>

namespace failing {

using Preparation = void (*)(HWND main);

// A preparation, and the failure kind of the button's action after it.
struct Prepared {
    Preparation prepare;
    const char* failure = "access";
};

// Each under its command-line name; the button's action then writes to nowhere.
void addPreparations(std::map<std::string, Prepared>& preparations);

// What the detach routine of end_routine.dll does when the process ends, as armed.
inline constexpr int endRaisesAndHandles = 1;
inline constexpr int endFails = 2;
inline constexpr int endWaits = 3;
// How long the waiting detach routine waits: far longer than the end after OK may take, short
// enough for the normal end to come all the same.
inline constexpr DWORD endWaitMs = 5000;

// Raises the exception inside a frame of the caller's own that handles it: execution goes on
// after the raise, as in a system DLL, an input method or another runtime.
void raiseAndHandle(DWORD code);

// A routine of a system DLL that no header of the toolchain declares.
template <class Routine> Routine exported(const char* dll, const char* name) {
    HMODULE module = GetModuleHandleA(dll);
    FARPROC routine = module ? GetProcAddress(module, name) : nullptr;
    if (!routine)
        ExitProcess(3);
    return reinterpret_cast<Routine>(reinterpret_cast<void*>(routine));
}

// A thread of the program's own, started; without it the test cannot go on (exit code 3).
HANDLE startThread(LPTHREAD_START_ROUTINE routine, const void* param = nullptr);

// The loader lock, which a new thread needs before its routine runs: taken (exit code 3 where
// it cannot be), with the cookie that gives it back.
ULONG_PTR lockTheLoader();
void unlockTheLoader(ULONG_PTR cookie);

// Writes to an address where no memory is mapped: an access violation, write.
void writeToNowhere();
// Recurses until the thread's stack runs out.
void overflowTheStack();

// An address where no memory is mapped: reading it faults.
inline const char* const unmapped = reinterpret_cast<const char*>(0x10);

// The messages that arm the ways in, posted by the test to the main window.
inline constexpr UINT sendFromThisThread = WM_APP + 1;
inline constexpr UINT sendFromAnotherThread = WM_APP + 2;
inline constexpr UINT failOnActivation = WM_APP + 3;
inline constexpr UINT failOnDeactivation = WM_APP + 4;
inline constexpr UINT failOnDestruction = WM_APP + 5;
// Fails on every activation: once more when the stop message's OK gives the activation back.
inline constexpr UINT failOnEveryActivation = WM_APP + 6;

} // namespace failing
