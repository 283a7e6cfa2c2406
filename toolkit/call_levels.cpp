/*
 * Keeps each thread's chain of active levels, pushed by constructors and popped by destructors,
 * and copies it out innermost first. Once a level is left by an exception, the chain freezes and
 * later entries and exits leave it alone.
 */
#include "call_levels.h"

#include <exception>

namespace {

struct LevelStack {
    std::vector<CallLevel> levels;
    bool frozen = false; // an exception is on its way to the handler
};

thread_local LevelStack stack;

void enter(std::string_view name, int line, std::source_location from) {
    if (stack.frozen)
        return;
    if (from.line() != 0 && !stack.levels.empty())
        stack.levels.back().line = static_cast<int>(from.line());
    stack.levels.push_back({name, line});
}

void leave(int uncaughtAtEntry) {
    // Comparing with the count at entry ignores exceptions already in flight then.
    if (std::uncaught_exceptions() > uncaughtAtEntry)
        stack.frozen = true;
    if (!stack.frozen)
        stack.levels.pop_back();
}

} // namespace

Procedure::Procedure(std::string_view name, std::source_location from, std::source_location here)
    : uncaught_(std::uncaught_exceptions()) {
    enter(name, static_cast<int>(here.line()), from);
}

Procedure::~Procedure() {
    leave(uncaught_);
}

NativeRoutine::NativeRoutine(std::string_view name, std::source_location from)
    : uncaught_(std::uncaught_exceptions()) {
    enter(name, 0, from);
}

NativeRoutine::~NativeRoutine() {
    leave(uncaught_);
}

std::vector<CallLevel> currentLevels() {
    return {stack.levels.rbegin(), stack.levels.rend()};
}
