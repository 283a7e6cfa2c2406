// The numbers of the failure path, each in one place: how long the one handling of a process may
// take, and how much of a failure it shows. Free of any Windows header: the handling, the native
// unit tests and the tests under Wine all read them from here.
#pragma once

#include <cstddef>

namespace toolkit {

// The watch ends the process when the stop message is not on screen this long after the claim,
// or when its thread has not come back to its loop for this long: a blocked handling never hangs.
inline constexpr unsigned stopMessagePatienceMs = 10000;
// How often a watching thread (the watch, and a failing thread that waits for the end) looks at the
// handling.
inline constexpr unsigned watchLookEveryMs = 50;
// How often the stop message's thread tells the watch that it still runs its loop: many beats
// within the patience, so that one late beat is no end.
inline constexpr unsigned stopMessageBeatMs = 250;
// How soon after the failure a handling that nothing blocks has its stop message on screen, as the
// tests hold it to: well within the patience, so that a slow handling is told from a blocked one.
inline constexpr unsigned stopMessageDueMs = 3000;
// How long the handling waits before it tries again a stop message whose box could not be made (no
// USER objects or desktop heap left for a moment): tried until the patience after the claim ends
// the process.
inline constexpr unsigned stopMessageRetryMs = 500;
// How long the handling waits for a log that another program holds (opened without sharing, or
// locked) before it goes on without the log: the stop message must not wait for the holder.
inline constexpr unsigned logPatienceMs = 1000;
// A log operation of the handling (an open, a lock, a write) that has gone on this long blocks, as
// on a share that went away: the watch cancels the handling thread's synchronous I/O, which then
// goes on without the log.
inline constexpr unsigned logOverdueMs = 1100;
// Should the handling thread still not be back from the log this long after the log began (an
// operation that cannot be cancelled), a thread of its own shows the stop message in its place.
inline constexpr unsigned logTakenOverMs = 1600;
// The error text of a handling is cut at this many bytes, so that the failure is handled within the
// memory set aside for it whatever the record holds.
inline constexpr std::size_t shownMessageLimit = 4096;
// A handling shows at most the innermost this many call levels, for the same reason however deep
// its failure.
inline constexpr std::size_t shownLevels = 1000;

static_assert(stopMessageBeatMs * 4 <= stopMessagePatienceMs, "a late beat would end the handling");
static_assert(stopMessageDueMs < stopMessagePatienceMs,
              "the watch would end a handling that is on time");
static_assert(logPatienceMs < logOverdueMs && logOverdueMs < logTakenOverMs,
              "a log that another program holds would be taken for a blocked one");
static_assert(logTakenOverMs + 1000 <= stopMessageDueMs, "a blocked log would hold the message");
static_assert(stopMessageRetryMs * 4 <= stopMessagePatienceMs,
              "a refused box would be tried only once");

} // namespace toolkit
