/* Two threads, released by one event, write to address 0 at the same instant, each inside an
 * exception frame at fs:0 with the given handler: the steps that the small programs of two
 * simultaneous failures share. */
#pragma once

#include "exception_frame.h"

static HANDLE released;
static void* frame_handler;

static DWORD WINAPI fault_once_released(void* unused) {
    (void)unused;
    struct registration frame;
    link_frame(&frame, frame_handler);
    WaitForSingleObject(released, INFINITE);
    volatile unsigned nowhere = 0;
    *(volatile int*)nowhere = 1;
    unlink_frame(&frame);
    return 0;
}

/* Faults on this thread and one more at once; returns 3 where the threads could not be set up,
 * and 0 where no fault came. */
static int fault_on_two_threads_at_once(void* handler) {
    frame_handler = handler;
    released = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE other = released ? CreateThread(NULL, 0, fault_once_released, NULL, 0, NULL) : NULL;
    if (!other)
        return 3;
    Sleep(200);
    SetEvent(released);
    fault_once_released(NULL);
    printf("no exception\n");
    return 0;
}
