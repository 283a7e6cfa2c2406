/* An access violation inside an exception frame at fs:0, on the main thread, once a second thread
 * has started: the frame must see it and the program ends with exit code 7. Under qemu-i386 the
 * frame saw nothing, and the exception went unhandled, until the preloaded library of
 * scripts/emulation/qemu_mends.c: qemu keeps one table of thread-local descriptors for all
 * threads, so that the main thread's dispatcher read the second thread's chain. With "alone"
 * the second thread is left out, and the frame saw the fault under qemu-i386 before the mend too.
 */
#include "exception_frame.h"
#include <stdio.h>
#include <string.h>

#include <windows.h>

static DWORD WINAPI idle(void* unused) {
    (void)unused;
    Sleep(INFINITE);
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2 || strcmp(argv[1], "alone") != 0) {
        HANDLE thread = CreateThread(NULL, 0, idle, NULL, 0, NULL);
        if (!thread)
            return 3;
        CloseHandle(thread);
        Sleep(200);
    }
    struct registration frame;
    link_frame(&frame, (void*)handle_and_end);
    volatile unsigned nowhere = 0;
    *(volatile int*)nowhere = 1;
    unlink_frame(&frame);
    printf("no exception\n");
    return 0;
}
