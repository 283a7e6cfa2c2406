/* An access violation inside an exception frame at fs:0, on the main thread, once a second thread
 * has started: the frame must see it and the program ends with exit code 7. Under qemu-i386 the
 * frame saw nothing, and the exception went unhandled, until the preloaded library of
 * scripts/emulation/qemu_mends.c: qemu keeps one table of thread-local descriptors for all
 * threads, so that the main thread's dispatcher read the second thread's chain. With "alone"
 * the second thread is left out, and the frame saw the fault under qemu-i386 before the mend too.
 */
#include <stdio.h>
#include <string.h>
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
    struct registration frame = {NULL, (void*)report};
    __asm__ volatile("movl %%fs:0, %0" : "=r"(frame.next));
    __asm__ volatile("movl %0, %%fs:0" : : "r"(&frame) : "memory");
    volatile unsigned nowhere = 0;
    *(volatile int*)nowhere = 1;
    __asm__ volatile("movl %0, %%fs:0" : : "r"(frame.next) : "memory");
    printf("no exception\n");
    return 0;
}
