// The failing program whose failure's watch, made at start-up, never runs: the next thread that
// the process makes is suspended before its routine runs. Then the handling fails before its text
// ("unreadable"), or, with a failure's name after the mode's ("watchsuspendedheapheld"), fails so.
#pragma once

inline constexpr char watchSuspended[] = "watchsuspended";
// Before start-up.
void keepTheNextThreadFromRunning();
// After start-up: the thread suspended is the watch; its id goes to this file of the current
// folder.
inline constexpr char suspendedWatchFile[] = "suspended-watch.txt";
void makeSureTheWatchWasSuspended();
