/* The steps of the failing program's "twothreads" as far as its stop message, without the
 * toolkit: two threads, released by one event, write to address 0 at the same instant, each
 * inside an exception frame at fs:0. The first frame to claim shows a system-modal message box
 * from inside its handling, as the handling does; the other waits there for ever, as a later
 * failure waits for the end. A third thread, started first, ends the program with exit code 7
 * once the box is on screen.
 */
#include "two_threads_at_once.h"

static const char title[] = "two threads failed";
static volatile LONG claimed;

static EXCEPTION_DISPOSITION __cdecl handle(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                            void* dispatcher) {
    (void)frame, (void)context, (void)dispatcher;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    if (InterlockedExchange(&claimed, 1) == 0) {
        printf("exception %08lx claimed\n", record->ExceptionCode);
        fflush(stdout);
        MessageBoxA(NULL, "stop", title, MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
        TerminateProcess(GetCurrentProcess(), 8); /* the box went without being seen */
    }
    Sleep(INFINITE);
    return ExceptionContinueSearch;
}

static DWORD WINAPI endOnceTheBoxShows(void* unused) {
    (void)unused;
    HWND box;
    while (!(box = FindWindowA(NULL, title)) || !IsWindowVisible(box))
        Sleep(20);
    TerminateProcess(GetCurrentProcess(), 7);
    return 0;
}

int main(void) {
    if (!CreateThread(NULL, 0, endOnceTheBoxShows, NULL, 0, NULL))
        return 3;
    return fault_on_two_threads_at_once((void*)handle);
}
