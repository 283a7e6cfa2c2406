// The chain of active procedures, innermost first, for the runtime error handling: each
// procedure, callback and toolkit routine holds a level for as long as it runs.
#pragma once

#include <source_location>
#include <string_view>
#include <vector>

struct CallLevel {
    std::string_view name; // names are literals: they outlive every level
    int line;
};

// A procedure of the program: named as in its text, at the line it is executing. A procedure
// called with the location of its call moves its caller's line there.
class Procedure {
  public:
    explicit Procedure(std::string_view name, std::source_location from = {},
                       std::source_location here = std::source_location::current());
    ~Procedure();
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

  private:
    int uncaught_;
};

// A toolkit or runtime routine written natively: it has no line of its own (line 0).
class NativeRoutine {
  public:
    NativeRoutine(std::string_view name, std::source_location from);
    ~NativeRoutine();
    NativeRoutine(const NativeRoutine&) = delete;
    NativeRoutine& operator=(const NativeRoutine&) = delete;

  private:
    int uncaught_;
};

// The levels now active, innermost first, at most the innermost toolkit::shownLevels of them: a
// failure is handled within the memory set aside for it however deep its failure
// (docs/failure-path.md). While an exception unwinds, the levels stay as they were where it was
// thrown, so that its handling names the place of the failure.
std::vector<CallLevel> currentLevels();
