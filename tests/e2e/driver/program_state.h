// What a program under test was doing, told where a test waited in vain for one of its windows:
// whether it hung in its start-up, waits for a lock, or never ran at all.
#pragma once

#include "processes.h"

#include <string>
#include <string_view>

namespace e2e {

// The process's state in lines of text: how it ended (its exit code and how long it ran), or that
// it still runs, with its top-level windows and each of its threads' stacks as winedbg reads them.
std::string programState(const Process& process);

// Prints on standard output that the window did not come within the time, and the process's
// state, so that the test's output says why before the test fails.
void tellWhyNoWindowCame(const Process& process, std::string_view awaited, Millis waited);

} // namespace e2e
