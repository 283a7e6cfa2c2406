/* The steps of the failing program's "twothreads" without the toolkit: two threads, released by
 * one event, write to address 0 at the same instant, each inside an exception frame at fs:0 that
 * checks that its thread still sees its own TEB. Natively both frames see their access violation
 * on their own TEB, and the program ends with exit code 7. Under qemu-i386, with the library of
 * scripts/emulation/qemu_mends.c writing each thread's segment bases back but both signals
 * handled at once, one thread could reload its registers after the other's writing and go on
 * with the other's bases: 3 of 6 runs ended otherwise (a hang, an unhandled fault, Wine's client
 * failing with "read: Bad file descriptor"). Since the library handles the signals of different
 * threads one at a time, 45 of 46 runs ended with 7; in one, after both frames had seen their
 * fault on their own TEB and TerminateProcess(7) had been called, the process was killed instead
 * (Unix status 137).
 */
#include "exception_frame.h"
#include <stdio.h>

#include <windows.h>

static volatile LONG seen;

static EXCEPTION_DISPOSITION __cdecl report(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                            void* dispatcher) {
    (void)context, (void)dispatcher;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    const int own = teb_in_fs() == ((struct registration*)frame)->teb;
    printf("exception %08lx on %s TEB\n", record->ExceptionCode, own ? "its own" : "another");
    fflush(stdout);
    if (!own)
        TerminateProcess(GetCurrentProcess(), 9);
    if (InterlockedIncrement(&seen) == 2)
        TerminateProcess(GetCurrentProcess(), 7);
    Sleep(INFINITE);
    return ExceptionContinueSearch;
}

static HANDLE go;

static DWORD WINAPI fail(void* unused) {
    (void)unused;
    struct registration frame;
    link_frame(&frame, (void*)report);
    WaitForSingleObject(go, INFINITE);
    volatile unsigned nowhere = 0;
    *(volatile int*)nowhere = 1;
    unlink_frame(&frame);
    return 0;
}

int main(void) {
    go = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE other = go ? CreateThread(NULL, 0, fail, NULL, 0, NULL) : NULL;
    if (!other)
        return 3;
    Sleep(200);
    SetEvent(go);
    fail(NULL);
    printf("no exception\n");
    return 0;
}
