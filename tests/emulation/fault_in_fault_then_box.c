/* The steps of the failing program's "lastwords" without the toolkit. The main thread writes to
 * address 0 inside an exception frame at fs:0; its handler reads address 0 in turn, so that the
 * frame sees a second access violation while the first is handled, and then hands on to a second
 * thread, which shows a message box. A third thread gives that box a window procedure that reads
 * address 0 on a posted message, and posts it: the fault comes inside the box's own loop, on a
 * thread without a frame, to the unhandled-exception filter. Natively the three faults are
 * printed in that order, and the filter ends the program with exit code 7.
 */
#include "exception_frame.h"
#include <stdio.h>
#include <string.h>

#include <windows.h>

static HANDLE hand_on;
static volatile LONG faults;

static void read_nowhere(void) {
    volatile unsigned nowhere = 0;
    (void)*(volatile int*)nowhere;
}

static void print_fault(const char* where, DWORD code) {
    printf("%ld: exception %08lx %s\n", InterlockedIncrement(&faults), code, where);
    fflush(stdout);
}

static EXCEPTION_DISPOSITION __cdecl fail_again(EXCEPTION_RECORD* record, void* frame,
                                                CONTEXT* context, void* dispatcher) {
    (void)frame, (void)context, (void)dispatcher;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    static volatile LONG entered;
    if (InterlockedIncrement(&entered) == 1) {
        print_fault("in the frame", record->ExceptionCode);
        read_nowhere();
    }
    print_fault("in the frame, while the first is handled", record->ExceptionCode);
    SetEvent(hand_on);
    Sleep(INFINITE);
    return ExceptionContinueSearch;
}

static LONG WINAPI last_filter(EXCEPTION_POINTERS* info) {
    print_fault("in the box's procedure", info->ExceptionRecord->ExceptionCode);
    TerminateProcess(GetCurrentProcess(), 7);
    return EXCEPTION_CONTINUE_SEARCH;
}

static LRESULT CALLBACK fail_on_posted(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    (void)hwnd, (void)wparam, (void)lparam;
    if (message == WM_APP)
        read_nowhere();
    return 0;
}

static BOOL CALLBACK take_box(HWND hwnd, LPARAM found) {
    DWORD process = 0;
    char name[8] = "";
    GetWindowThreadProcessId(hwnd, &process);
    GetClassNameA(hwnd, name, sizeof name);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd) && !strcmp(name, "#32770")) {
        *(HWND*)found = hwnd;
        return FALSE;
    }
    return TRUE;
}

static DWORD WINAPI break_the_box(void* unused) {
    (void)unused;
    for (int tries = 0; tries < 1000; ++tries) {
        HWND box = NULL;
        EnumWindows(take_box, (LPARAM)&box);
        if (box) {
            SetWindowLongPtrA(box, GWLP_WNDPROC, (LONG_PTR)fail_on_posted);
            PostMessageA(box, WM_APP, 0, 0);
            return 0;
        }
        Sleep(10);
    }
    return 0;
}

static DWORD WINAPI show_the_box(void* unused) {
    (void)unused;
    WaitForSingleObject(hand_on, INFINITE);
    MessageBoxA(NULL, "The program has failed.", "Program Error", MB_OK | MB_ICONSTOP);
    printf("the box was dismissed\n");
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 5);
    return 0;
}

int main(void) {
    SetUnhandledExceptionFilter(last_filter);
    hand_on = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE shower = hand_on ? CreateThread(NULL, 0, show_the_box, NULL, 0, NULL) : NULL;
    HANDLE breaker = shower ? CreateThread(NULL, 0, break_the_box, NULL, 0, NULL) : NULL;
    if (!breaker)
        return 3;
    struct registration frame;
    link_frame(&frame, (void*)fail_again);
    volatile unsigned nowhere = 0;
    *(volatile int*)nowhere = 1;
    unlink_frame(&frame);
    printf("no exception\n");
    return 0;
}
