// How long the one report of a process waits for what it needs, read by the report and by the
// tests that hold it to these times.
#pragma once

namespace toolkit {

// The report's watch ends the process when the stop message is not on screen this long after
// the claim, or when the thread that shows it has not come back to its loop for this long.
inline constexpr unsigned reportPatienceMs = 10000;
// How often the thread that shows the stop message tells the watch that it still runs its loop.
inline constexpr unsigned stopMessageBeatMs = 250;

} // namespace toolkit
