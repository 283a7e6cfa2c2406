#include "failing_program_callbacks.h"

#include <cstdint>
#include <excpt.h>

namespace failing {

namespace {

constexpr DWORD msvcCxxException = 0xE06D7363;

// What other code in the process raises and handles itself: a memory probe, another runtime's
// C++ exception, a debug message.
void raiseAndHandleAsOthersDo() {
    IsBadReadPtr(unmapped, sizeof(int));
    raiseAndHandle(msvcCxxException);
    OutputDebugStringA("failing program: a debug message");
}

// Ways in: the toolkit's own procedure handles the failing button's click inside the message
// that came in, posted, sent from this or another thread, or sent by the system.
WNDPROC toolkitProc = nullptr;
HWND failButton = nullptr;
UINT armed = 0;

LRESULT clickInside(HWND hwnd) {
    return CallWindowProcA(toolkitProc, hwnd, WM_COMMAND,
                           MAKEWPARAM(GetDlgCtrlID(failButton), BN_CLICKED),
                           reinterpret_cast<LPARAM>(failButton));
}

DWORD WINAPI sendTheClick(void*) {
    SendMessageA(failButton, BM_CLICK, 0, 0);
    return 0;
}

LRESULT CALLBACK inFront(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case sendFromThisThread:
        SendMessageA(failButton, BM_CLICK, 0, 0);
        return 0;
    case sendFromAnotherThread:
        if (HANDLE thread = CreateThread(nullptr, 0, sendTheClick, nullptr, 0, nullptr))
            CloseHandle(thread);
        return 0;
    case failOnActivation:
    case failOnDeactivation:
    case failOnEveryActivation:
        armed = message;
        return 0;
    case failOnDestruction:
        DestroyWindow(hwnd);
        return 0;
    case WM_ACTIVATE: {
        const bool active = LOWORD(wParam) != WA_INACTIVE;
        if ((armed == failOnActivation && active) || (armed == failOnDeactivation && !active)) {
            armed = 0;
            CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
            return clickInside(hwnd);
        }
        if (armed == failOnEveryActivation && active) {
            CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
            return clickInside(hwnd);
        }
        break;
    }
    case WM_DESTROY:
        return clickInside(hwnd);
    }
    return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
}

void takeMessagesInFront(HWND main) {
    failButton = FindWindowExA(main, nullptr, "Button", "Fail");
    toolkitProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inFront)));
    if (!failButton || !toolkitProc)
        ExitProcess(3);
}

// A hook of this thread, as input methods and accessibility tools install them: it runs at every
// window's creation, activation and focus, the stop message's included.
LRESULT CALLBACK othersHook(int code, WPARAM wParam, LPARAM lParam) {
    raiseAndHandleAsOthersDo();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void hookAsOthersDo(HWND) {
    if (!SetWindowsHookExA(WH_CBT, othersHook, nullptr, GetCurrentThreadId()))
        ExitProcess(3);
}

// A DLL whose detach routine raises an exception when the process ends, as DLLs of others in the
// process may (handled there, or not), or waits there.
void loadEndRoutine(int whatItDoes) {
    HMODULE dll = LoadLibraryA("end_routine.dll");
    using Arm = void (*)(int);
    auto arm =
        dll ? reinterpret_cast<Arm>(reinterpret_cast<void*>(GetProcAddress(dll, "armEndRoutine")))
            : nullptr;
    if (!arm)
        ExitProcess(3);
    arm(whatItDoes);
}

void atTheEndRaiseAndHandle(HWND) {
    loadEndRoutine(endRaisesAndHandles);
}

void atTheEndFail(HWND) {
    loadEndRoutine(endFails);
}

void atTheEndWait(HWND) {
    loadEndRoutine(endWaits);
}

} // namespace

void addPreparations(std::map<std::string, Prepared>& preparations) {
    preparations.insert({
        {"waysin", {takeMessagesInFront}},
        {"hooked", {hookAsOthersDo}},
        {"endhandled", {atTheEndRaiseAndHandle}},
        {"endfails", {atTheEndFail}},
        {"endwaits", {atTheEndWait}},
    });
}

#if defined(__x86_64__)

extern "C" __attribute__((used)) LONG failingProgramContinue(EXCEPTION_POINTERS*, void*) {
    return EXCEPTION_CONTINUE_EXECUTION;
}

__attribute__((noinline, noclone)) void raiseAndHandle(DWORD code) {
    asm volatile(".l_failing_start:\n\t"
                 ".seh_handler __C_specific_handler, @except\n\t"
                 ".seh_handlerdata\n\t"
                 ".long 1\n\t"
                 ".rva .l_failing_start, .l_failing_end, failingProgramContinue, .l_failing_end\n\t"
                 ".text" ::
                     : "memory");
    RaiseException(code, 0, 0, nullptr);
    asm volatile("nop\n.l_failing_end:\n\tnop" ::: "memory");
}

#else

namespace {

struct Registration {
    Registration* next;
    void* handler;
};

EXCEPTION_DISPOSITION __cdecl continueAfterIt(EXCEPTION_RECORD* record, void*, CONTEXT*, void*) {
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    return ExceptionContinueExecution;
}

} // namespace

__attribute__((noinline)) void raiseAndHandle(DWORD code) {
    Registration frame{nullptr, reinterpret_cast<void*>(&continueAfterIt)};
    asm volatile("movl %%fs:0, %0" : "=r"(frame.next));
    asm volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
    RaiseException(code, 0, 0, nullptr);
    asm volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
}

#endif

void writeToNowhere() {
    volatile std::uintptr_t nowhere = 0; // volatile: the compiler must not see the null pointer
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

namespace {

volatile bool bottomless = true;

int recurse(int depth) {
    volatile char frame[256];
    frame[0] = static_cast<char>(depth);
    if (!bottomless)
        return 0;
    return recurse(depth + 1) + frame[0];
}

} // namespace

HANDLE startThread(LPTHREAD_START_ROUTINE routine, const void* param) {
    HANDLE thread = CreateThread(nullptr, 0, routine, const_cast<void*>(param), 0, nullptr);
    if (!thread)
        ExitProcess(3);
    return thread;
}

ULONG_PTR lockTheLoader() {
    // LdrLockLoaderLock(flags, disposition, cookie)
    auto lock = exported<LONG(NTAPI*)(ULONG, ULONG*, ULONG_PTR*)>("ntdll.dll", "LdrLockLoaderLock");
    ULONG_PTR cookie = 0;
    if (lock(0, nullptr, &cookie) != 0)
        ExitProcess(3);
    return cookie;
}

void unlockTheLoader(ULONG_PTR cookie) {
    // LdrUnlockLoaderLock(flags, cookie)
    exported<LONG(NTAPI*)(ULONG, ULONG_PTR)>("ntdll.dll", "LdrUnlockLoaderLock")(0, cookie);
}

void overflowTheStack() {
    recurse(0);
}

} // namespace failing
