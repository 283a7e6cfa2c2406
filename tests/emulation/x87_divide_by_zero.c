/* The steps of the failing program's "floatdivide" without the toolkit: the x87 unit's
 * division-by-zero exception unmasked, a division by zero, and an exception frame at fs:0 that
 * prints what arrives. Natively the next floating-point instruction raises 0xC000008E and the
 * program ends with exit code 7. Under qemu-i386 no exception arrives (its user-mode x87 unit
 * never raises one) and the program ends with exit code 0, "no exception". */
#include "exception_frame.h"
#include <float.h>
#include <stdio.h>

#include <windows.h>

int main(void) {
    struct registration frame;
    link_frame(&frame, (void*)handle_and_end);
    _clearfp();
    _controlfp(_controlfp(0, 0) & ~_EM_ZERODIVIDE, _MCW_EM);
    volatile double zero = 0;
    volatile double quotient = 1 / zero;
    (void)quotient;
    __asm__ volatile("fwait");
    unlink_frame(&frame);
    printf("no exception\n");
    return 0;
}
