// What a storm of failures is made of, chosen from its seed: the threads that fail at the same
// moment, each in one of the suite's kinds of failure, the threads beside them that never fail
// and take a lock that a handling may meet, and the state in which the failing threads fail. The
// storm program and its driver both derive the storm from the seed here, so that the driver knows
// what it judges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storm {

enum class FailureKind {
    accessViolation, // a write to nowhere
    threadException, // a C++ exception out of the thread's routine
    abort,
    stackOverflow,
    heapCorruption, // raised and handled as Windows' heap does, which then ends the process
    sentToWindow,   // a message sent to the main window, whose procedure fails on it
};

struct FailingThread {
    FailureKind kind;
    bool
        hasLevels; // entered a call level before the storm; a thread without has never touched them
};

enum class Lock {
    processHeap, // HeapLock(GetProcessHeap())
    runtimeHeap, // HeapLock of the C runtime's own heap, which malloc draws on
    loader,      // LdrLockLoaderLock
};

struct LockHolder {
    Lock lock;
    bool keeps; // takes the lock and keeps it; otherwise takes and releases it, again and again
};

// What the failing threads have pending or open as they fail, which the handling meets in its stop
// message's loop. Where the main thread's state matters, it fails too, in the storm's `ownKind`.
enum class ThreadState {
    plain,
    quitPending,      // a WM_QUIT in the queue: the driver's behind the click, each thread's own
    msgstopUp,        // the program's MSGSTOP box up on the main thread, a sent failure under it
    modalLoop,        // the main thread fails inside a modal window's nested loop
    recursionPending, // a posted message whose handler recurses without bound
    lockAfterMessage, // a thread that never fails takes the process heap's lock once the stop
                      // message shows, and keeps it through the OK
    failsUnderItsBox, // a timer of the failing thread's window fails while its box is up, in the
                      // storm's `ownKind`
};

struct Storm {
    std::uint32_t seed;
    std::vector<FailingThread> failing; // 2 to 16
    std::vector<LockHolder> holders;    // 0 to 4
    ThreadState state;
    FailureKind ownKind; // the main thread's failure, where its state has it fail; the failure
                         // under the box
};

// How long the judge leaves a stop message up before its OK, at the least: time for a second one
// to show beside it, and for the heap's lock to be taken under it.
inline constexpr unsigned stopMessageKeptMs = 500;

// The title of the program's own MSGSTOP box in a storm: the judge tells it from the failure's.
inline constexpr char msgstopTitle[] = "Storm";

// Whether the main thread fails too, in the storm's state.
bool mainThreadFails(const Storm& storm);

Storm stormOf(std::uint32_t seed);

// Whether a thread that never fails keeps a lock that the handling itself needs (the process heap,
// for what the system's calls allocate; the loader lock): then the handling may block, and only its
// watch ends the process. The C runtime's heap is no such lock: the handling draws nothing from it.
bool keepsALockTheHandlingNeeds(const Storm& storm);

// One line: the seed, then each thread; the storm program's window title.
std::string describe(const Storm& storm);

} // namespace storm
