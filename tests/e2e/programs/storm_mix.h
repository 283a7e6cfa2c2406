// What a storm of failures is made of, chosen from its seed: the threads that fail at the same
// moment, each in one of the suite's kinds of failure, the threads beside them that never fail
// and take a lock that a handling may meet or own a window, the state in which the failing threads
// fail, and what another program does to the program's windows and its log meanwhile. The storm
// program and its driver both derive the storm from the seed here, so that the driver knows what
// it judges.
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

// A top-level window of the toolkit's class that a thread of the storm owns, made before the
// storm: none, shown or hidden.
enum class OwnWindow { none, hidden, visible };

struct FailingThread {
    FailureKind kind;
    bool
        hasLevels; // entered a call level before the storm; a thread without has never touched them
    OwnWindow window; // never looked after: the thread runs no loop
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

// How a thread that never fails looks after the window it owns.
enum class Pumping {
    loop,   // runs its message loop
    slowly, // looks at its queue only every `slowPumpMs`
    never,  // never looks at its queue: it answers nothing
};

struct WindowOwner {
    bool visible;
    Pumping pumping;
};

// What another program does while the failure is handled: hides the stop message, minimizes its
// owner (the main window where it has none), or sends the main window a close request or its
// thread a quit. The box's acts come `worldAfterMs` after the box is first seen; the ends that
// many milliseconds after the first sign of the handling from outside (a window of a storm's
// thread disabled, or the box), so that they meet the handling and not the program before it.
enum class WorldAct { none, hidesTheBox, minimizesTheOwner, closeRequest, quit };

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

// How many threads of each sort a storm draws: those that fail at once, those beside them that
// take a lock, and those that own a window and never fail.
inline constexpr unsigned fewestFailingThreads = 2;
inline constexpr unsigned mostFailingThreads = 16;
inline constexpr unsigned mostLockHolders = 4;
inline constexpr unsigned mostWindowOwners = 4;

struct Storm {
    std::uint32_t seed;
    std::vector<FailingThread> failing; // fewestFailingThreads to mostFailingThreads
    std::vector<LockHolder> holders;    // up to mostLockHolders
    ThreadState state;
    FailureKind ownKind; // the main thread's failure, where its state has it fail; the failure
                         // under the box
    std::vector<WindowOwner> owners; // up to mostWindowOwners
    WorldAct world;
    unsigned worldAfterMs;
    // Another program holds the log, locked as a writer does, from before the storm for so long
    // after it: 0, or a moment within the log's patience, in which the handling thread waits
    // for the log while the main window's thread, not yet asked to disable its windows, takes a
    // close request or a quit.
    unsigned logHeldMs;
};

// The longest hold of the log: the handling still writes its entry.
inline constexpr unsigned longestLogHoldMs = 700;

// How long a slowly pumping thread sleeps between its looks at its queue: longer than the
// judge's wait for an answer, shorter than the stop message's wait for the other threads.
inline constexpr unsigned slowPumpMs = 100;

// The title of every window that a storm's thread owns, failing or not.
inline constexpr char threadWindowTitle[] = "Storm thread";

// How long the judge leaves a stop message up before its OK, at the least: time for a second one
// to show beside it, for the heap's lock to be taken under it, and for the world to act on it.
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
