/* The steps of the failing program's "twothreads" without the toolkit: two threads, released by
 * one event, write to address 0 at the same instant, each inside an exception frame at fs:0 that
 * checks that its thread still sees its own TEB. Natively both frames see their access violation
 * on their own TEB, and the program ends with exit code 7. Under qemu-i386 it shows whether the
 * library of scripts/emulation/qemu_mends.c, which writes each thread's segment bases back and
 * handles the signals of different threads one at a time, keeps each thread on its own bases;
 * its counts are in tests/emulation/README.
 */
#include "two_threads_at_once.h"

static volatile LONG seen;

static EXCEPTION_DISPOSITION __cdecl handle(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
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

int main(void) {
    return fault_on_two_threads_at_once((void*)handle);
}
