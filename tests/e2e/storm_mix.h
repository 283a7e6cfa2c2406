// What a storm of failures is made of, chosen from its seed: the threads that fail at the same
// moment, each in one of the suite's kinds of failure, and the threads beside them that never
// fail and take a lock that a report may meet. The storm program and its driver both derive the
// storm from the seed here, so that the driver knows what it judges.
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

struct Storm {
    std::uint32_t seed;
    std::vector<FailingThread> failing; // 2 to 16
    std::vector<LockHolder> holders;    // 0 to 4
};

Storm stormOf(std::uint32_t seed);

// Whether a thread that never fails keeps a lock that the report itself needs (the process heap,
// for what the system's calls allocate; the loader lock): then the report may block, and only its
// watch ends the process. The C runtime's heap is no such lock: the report draws nothing from it.
bool keepsALockTheReportNeeds(const Storm& storm);

// One line: the seed, then each thread; the storm program's window title.
std::string describe(const Storm& storm);

} // namespace storm
