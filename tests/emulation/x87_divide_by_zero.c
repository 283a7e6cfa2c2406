/* The steps of the failing program's "floatdivide" without the toolkit: the x87 unit's
 * division-by-zero exception unmasked, a division by zero, and an exception frame at fs:0 that
 * reports what arrives. Natively the next floating-point instruction raises 0xC000008E and the
 * program ends with exit code 7. Under qemu-i386 no exception arrives (its user-mode x87 unit
 * never raises one) and the program ends with exit code 0, "no exception". */
#include <float.h>
#include <stdio.h>
#include <windows.h>

struct registration {
    struct registration* next;
    void* handler;
};

static EXCEPTION_DISPOSITION __cdecl report(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                            void* dispatcher) {
    (void)frame, (void)context, (void)dispatcher;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    printf("exception %08lx\n", record->ExceptionCode);
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 7);
    return ExceptionContinueSearch;
}

int main(void) {
    struct registration frame = {NULL, (void*)report};
    __asm__ volatile("movl %%fs:0, %0" : "=r"(frame.next));
    __asm__ volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
    _clearfp();
    _controlfp(_controlfp(0, 0) & ~_EM_ZERODIVIDE, _MCW_EM);
    volatile double zero = 0;
    volatile double quotient = 1 / zero;
    (void)quotient;
    __asm__ volatile("fwait");
    __asm__ volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
    printf("no exception\n");
    return 0;
}
