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
#include "two_threads_at_once.h"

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

int main(void) {
    return fault_on_two_threads_at_once((void*)report);
}
