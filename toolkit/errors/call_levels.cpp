#include "call_levels.h"

#include "call_levels_slot.h"
#include "failure_limits.h"

#include <algorithm>
#include <exception>

namespace {

struct LevelStack {
    struct Active {
        CallLevel level;
        bool native; // a native routine keeps line 0 whatever it calls
    };
    std::vector<Active> levels;
    bool frozen = false; // an exception is on its way to the handler
    bool kept = false;   // its address is in the thread's slot, for the handling

    LevelStack() = default;
    LevelStack(const LevelStack&) = delete;
    LevelStack& operator=(const LevelStack&) = delete;
    // Whatever runs on the thread after this, at its end, finds no levels.
    ~LevelStack() {
        if (kept)
            keepLevelsOfThisThread(nullptr);
    }
};

// Made on a thread's first level. The handling reads it only through the thread's slot, never
// here: where threads' variables are emulated, the first touch allocates.
thread_local LevelStack stack;

// Each reaches the thread's stack once: where threads' variables are emulated, every access is
// a call into the runtime, and toolkit routines enter and leave levels for every registry value.
void enter(std::string_view name, int line, std::source_location from, bool native) {
    LevelStack& active = stack;
    if (!active.kept) {
        keepLevelsOfThisThread(&active);
        active.kept = true;
    }
    if (active.frozen)
        return;
    if (from.line() != 0 && !active.levels.empty() && !active.levels.back().native)
        active.levels.back().level.line = static_cast<int>(from.line());
    active.levels.push_back({{name, line}, native});
}

void leave(int uncaughtAtEntry) {
    LevelStack& active = stack;
    if (std::uncaught_exceptions() > uncaughtAtEntry)
        active.frozen = true;
    if (!active.frozen)
        active.levels.pop_back();
}

} // namespace

Procedure::Procedure(std::string_view name, std::source_location from, std::source_location here)
    : uncaught_(std::uncaught_exceptions()) {
    enter(name, static_cast<int>(here.line()), from, false);
}

Procedure::~Procedure() {
    leave(uncaught_);
}

NativeRoutine::NativeRoutine(std::string_view name, std::source_location from)
    : uncaught_(std::uncaught_exceptions()) {
    enter(name, 0, from, true);
}

NativeRoutine::~NativeRoutine() {
    leave(uncaught_);
}

std::vector<CallLevel> currentLevels() {
    std::vector<CallLevel> levels;
    const auto* active = static_cast<const LevelStack*>(levelsOfThisThread());
    if (!active)
        return levels; // a thread that never entered a level
    levels.reserve(std::min(active->levels.size(), toolkit::shownLevels));
    for (auto it = active->levels.rbegin();
         it != active->levels.rend() && levels.size() < toolkit::shownLevels; ++it)
        levels.push_back(it->level);
    return levels;
}
