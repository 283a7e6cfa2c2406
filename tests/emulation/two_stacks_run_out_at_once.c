/* The steps of the failing program's "threadoverflowsheapbusy" without the toolkit: two threads,
 * released by one event, recurse until their stacks run out, and a vectored handler counts the
 * two stack overflows, with what is left of each stack. Natively both are counted and the
 * program ends with exit code 7.
 */
#include <windows.h>

static volatile LONG overflows;
static HANDLE go;

static LONG WINAPI count_overflows(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW)
        return EXCEPTION_CONTINUE_SEARCH;
    if (InterlockedIncrement(&overflows) == 2)
        TerminateProcess(GetCurrentProcess(), 7);
    for (;;)
        Sleep(INFINITE);
}

static volatile int bottomless = 1; /* read at each call: the compiler sees an end */

static int recurse(int depth) {
    volatile char frame[256];
    frame[0] = (char)depth;
    if (!bottomless)
        return 0;
    return recurse(depth + 1) + frame[0];
}

static DWORD WINAPI overflow(void* unused) {
    (void)unused;
    WaitForSingleObject(go, INFINITE);
    return (DWORD)recurse(0);
}

int main(void) {
    go = CreateEventA(NULL, TRUE, FALSE, NULL);
    if (!go || !AddVectoredExceptionHandler(1, count_overflows))
        return 3;
    HANDLE first = CreateThread(NULL, 0, overflow, NULL, 0, NULL);
    HANDLE second = first ? CreateThread(NULL, 0, overflow, NULL, 0, NULL) : NULL;
    if (!second)
        return 3;
    Sleep(200);
    SetEvent(go);
    Sleep(20000);
    return 0;
}
