#include "storm_mix.h"

#include <algorithm>
#include <array>

namespace storm {

namespace {

// splitmix64: the same numbers from the same seed in every build, unlike the standard
// distributions.
class Numbers {
  public:
    explicit Numbers(std::uint32_t seed) : state_(seed) {}
    // One of count values, from 0.
    unsigned below(unsigned count) { return static_cast<unsigned>(next() % count); }
    bool oneIn(unsigned count) { return below(count) == 0; }

  private:
    std::uint64_t next() {
        std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

constexpr std::array kinds{FailureKind::accessViolation, FailureKind::threadException,
                           FailureKind::abort,           FailureKind::stackOverflow,
                           FailureKind::heapCorruption,  FailureKind::sentToWindow};
constexpr std::array locks{Lock::processHeap, Lock::runtimeHeap, Lock::loader};
constexpr std::array states{
    ThreadState::plain,           ThreadState::quitPending,      ThreadState::msgstopUp,
    ThreadState::modalLoop,       ThreadState::recursionPending, ThreadState::lockAfterMessage,
    ThreadState::failsUnderItsBox};
// The kinds in which the main thread fails in its own action.
constexpr std::array ownKinds{FailureKind::accessViolation, FailureKind::threadException,
                              FailureKind::abort, FailureKind::stackOverflow};
constexpr std::array ownWindows{OwnWindow::none, OwnWindow::hidden, OwnWindow::visible};
constexpr std::array pumpings{Pumping::loop, Pumping::slowly, Pumping::never};
constexpr std::array worldActs{WorldAct::none, WorldAct::hidesTheBox, WorldAct::minimizesTheOwner,
                               WorldAct::closeRequest, WorldAct::quit};
// The world acts within the time the judge keeps the box up, or a little past it.
constexpr unsigned worldSteps = 60, worldStepMs = 10;
// Half the storms find the log free.
constexpr std::array logHolds{0u, 0u, longestLogHoldMs / 2, longestLogHoldMs};

// A holder that keeps its lock costs the watch's patience where the handling needs that lock: one
// in eight holders keeps, so that about one storm in eight waits for the watch.
constexpr unsigned keepsOneIn = 8;

const char* nameOf(FailureKind kind) {
    switch (kind) {
    case FailureKind::accessViolation:
        return "access";
    case FailureKind::threadException:
        return "throw";
    case FailureKind::abort:
        return "abort";
    case FailureKind::stackOverflow:
        return "overflow";
    case FailureKind::heapCorruption:
        return "heapcorrupt";
    case FailureKind::sentToWindow:
        return "sent";
    }
    return "?";
}

const char* nameOf(ThreadState state) {
    switch (state) {
    case ThreadState::plain:
        return "plain";
    case ThreadState::quitPending:
        return "quitpending";
    case ThreadState::msgstopUp:
        return "msgstopup";
    case ThreadState::modalLoop:
        return "modalloop";
    case ThreadState::recursionPending:
        return "recursionpending";
    case ThreadState::lockAfterMessage:
        return "lockaftermessage";
    case ThreadState::failsUnderItsBox:
        return "failsunderitsbox";
    }
    return "?";
}

const char* nameOf(OwnWindow window) {
    switch (window) {
    case OwnWindow::none:
        return "";
    case OwnWindow::hidden:
        return "(hiddenwindow)";
    case OwnWindow::visible:
        return "(window)";
    }
    return "?";
}

const char* nameOf(Pumping pumping) {
    switch (pumping) {
    case Pumping::loop:
        return "loop";
    case Pumping::slowly:
        return "slowly";
    case Pumping::never:
        return "never";
    }
    return "?";
}

const char* nameOf(WorldAct act) {
    switch (act) {
    case WorldAct::none:
        return "none";
    case WorldAct::hidesTheBox:
        return "hidesthebox";
    case WorldAct::minimizesTheOwner:
        return "minimizestheowner";
    case WorldAct::closeRequest:
        return "closerequest";
    case WorldAct::quit:
        return "quit";
    }
    return "?";
}

const char* nameOf(Lock lock) {
    switch (lock) {
    case Lock::processHeap:
        return "processheap";
    case Lock::runtimeHeap:
        return "runtimeheap";
    case Lock::loader:
        return "loader";
    }
    return "?";
}

} // namespace

Storm stormOf(std::uint32_t seed) {
    Numbers numbers(seed);
    Storm storm{.seed = seed,
                .failing = {},
                .holders = {},
                .state = ThreadState::plain,
                .ownKind = FailureKind::accessViolation,
                .owners = {},
                .world = WorldAct::none,
                .worldAfterMs = 0,
                .logHeldMs = 0};
    const unsigned failing =
        fewestFailingThreads + numbers.below(mostFailingThreads - fewestFailingThreads + 1);
    for (unsigned i = 0; i < failing; ++i)
        storm.failing.push_back({.kind = kinds[numbers.below(kinds.size())],
                                 .hasLevels = !numbers.oneIn(4),
                                 .window = OwnWindow::none});
    const unsigned holders = numbers.below(mostLockHolders + 1);
    for (unsigned i = 0; i < holders; ++i)
        storm.holders.push_back(
            {.lock = locks[numbers.below(locks.size())], .keeps = numbers.oneIn(keepsOneIn)});
    // A kept lock can stop a failure before it is raised: a throw allocates its exception from
    // the C runtime's heap, and the main window's thread may wait for the process heap before it
    // takes the sent message. Then one thread fails in a way that no lock stops.
    const bool someKeeps = std::ranges::any_of(storm.holders, &LockHolder::keeps);
    FailureKind& first = storm.failing.front().kind;
    if (someKeeps && (first == FailureKind::threadException || first == FailureKind::sentToWindow))
        first = FailureKind::accessViolation;
    // Drawn after the rest, so that the axes before it kept their seeds.
    storm.state = states[numbers.below(states.size())];
    storm.ownKind = ownKinds[numbers.below(ownKinds.size())];
    if (someKeeps && storm.ownKind == FailureKind::threadException)
        storm.ownKind = FailureKind::accessViolation;
    // Under MSGSTOP's box the main thread fails only in a message that the box's loop handles.
    if (storm.state == ThreadState::msgstopUp &&
        std::ranges::none_of(storm.failing, [](const FailingThread& thread) {
            return thread.kind == FailureKind::sentToWindow;
        }))
        storm.failing.back().kind = FailureKind::sentToWindow;
    // The windows and the world, drawn after all of the above for the same reason.
    for (FailingThread& thread : storm.failing)
        thread.window = ownWindows[numbers.below(ownWindows.size())];
    const unsigned owners = numbers.below(mostWindowOwners + 1);
    for (unsigned i = 0; i < owners; ++i)
        storm.owners.push_back(
            {.visible = !numbers.oneIn(3), .pumping = pumpings[numbers.below(pumpings.size())]});
    storm.world = worldActs[numbers.below(worldActs.size())];
    storm.worldAfterMs = numbers.below(worldSteps) * worldStepMs;
    // A close request or a quit tests the handling only where the main window's thread runs its
    // loop meanwhile: in half of those storms it neither fails nor is sent a failure.
    if ((storm.world == WorldAct::closeRequest || storm.world == WorldAct::quit) &&
        numbers.oneIn(2)) {
        if (mainThreadFails(storm) || storm.state == ThreadState::msgstopUp)
            storm.state = ThreadState::plain;
        for (FailingThread& thread : storm.failing)
            if (thread.kind == FailureKind::sentToWindow)
                thread.kind = FailureKind::accessViolation;
    }
    storm.logHeldMs = logHolds[numbers.below(logHolds.size())];
    return storm;
}

bool mainThreadFails(const Storm& storm) {
    switch (storm.state) {
    case ThreadState::quitPending:
    case ThreadState::modalLoop:
    case ThreadState::recursionPending:
    case ThreadState::failsUnderItsBox:
        return true;
    default:
        return false;
    }
}

bool keepsALockTheHandlingNeeds(const Storm& storm) {
    return std::ranges::any_of(storm.holders, [](const LockHolder& holder) {
        return holder.keeps && holder.lock != Lock::runtimeHeap;
    });
}

std::string describe(const Storm& storm) {
    std::string line = "Storm " + std::to_string(storm.seed) + ":";
    for (const FailingThread& thread : storm.failing)
        line += std::string(" ") + nameOf(thread.kind) + (thread.hasLevels ? "" : "(nolevels)") +
                nameOf(thread.window);
    line += " |";
    for (const LockHolder& holder : storm.holders)
        line += std::string(" ") + nameOf(holder.lock) + (holder.keeps ? "(keeps)" : "(takes)");
    line += std::string(" | ") + nameOf(storm.state);
    if (mainThreadFails(storm))
        line += std::string(" main:") + nameOf(storm.ownKind);
    line += " |";
    for (const WindowOwner& owner : storm.owners)
        line += std::string(" ") + (owner.visible ? "window" : "hiddenwindow") + "(" +
                nameOf(owner.pumping) + ")";
    line += std::string(" | world:") + nameOf(storm.world);
    if (storm.world != WorldAct::none)
        line += "@" + std::to_string(storm.worldAfterMs);
    if (storm.logHeldMs)
        line += " loghelduntil@" + std::to_string(storm.logHeldMs);
    return line;
}

} // namespace storm
