/* An exception registration on the stack, linked into the thread's chain at fs:0, for the small
 * programs of this folder: the frame through which the toolkit sees a failure on i686. */
#pragma once

#include <stdio.h>
#include <windows.h>

struct registration {
    struct registration* next;
    void* handler;
    void* teb; /* the thread's own, when the frame was linked */
};

static inline void* teb_in_fs(void) {
    void* teb;
    __asm__ volatile("movl %%fs:0x18, %0" : "=r"(teb));
    return teb;
}

static inline void link_frame(struct registration* frame, void* handler) {
    frame->handler = handler;
    frame->teb = teb_in_fs();
    __asm__ volatile("movl %%fs:0, %0" : "=r"(frame->next));
    __asm__ volatile("movl %0, %%fs:0" : : "r"(frame) : "memory");
}

static inline void unlink_frame(struct registration* frame) {
    __asm__ volatile("movl %0, %%fs:0" : : "r"(frame->next) : "memory");
}

/* Ends the program with exit code 7 on the first exception that arrives, which it prints. */
static inline EXCEPTION_DISPOSITION __cdecl handle_and_end(EXCEPTION_RECORD* record, void* frame,
                                                           CONTEXT* context, void* dispatcher) {
    (void)frame, (void)context, (void)dispatcher;
    if (record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND))
        return ExceptionContinueSearch;
    printf("exception %08lx\n", record->ExceptionCode);
    fflush(stdout);
    TerminateProcess(GetCurrentProcess(), 7);
    return ExceptionContinueSearch;
}
