// The failing program's further ways to fail: what the machine and the runtime raise, failures
// at awkward moments, the toolkit's misuse, and the handler's answers that let the program go on.
#pragma once

#include "failing_program_callbacks.h"
#include "failing_program_handling_failures.h"

#include <map>
#include <source_location>
#include <string>

using Failure = void (*)(std::source_location from);

// Each under its command-line name.
void addFailureKinds(std::map<std::string, Failure>& failures);
// Those where the stop message must hold (failing_program_held_box.cpp).
void addHeldBoxFailures(std::map<std::string, Failure>& failures);
// The failures that need a preparation before the main window's loop runs.
void addPreparedFailures(std::map<std::string, failing::Prepared>& preparations);
// The misuse that fails before the main window is defined.
inline constexpr char misuseBeforeMainWindow[] = "modalfirst";
// The blocked handling of "heapheld" before the main window, when the handling has no watch yet.
inline constexpr char heapHeldBeforeMainWindow[] = "heapheldfirst";
// The failure's watch, made at start-up, never runs: the next thread that the process makes is
// suspended before its routine runs. Then the handling fails before its text ("unreadable"), or,
// with a failure's name after this one, fails so ("watchsuspendedheapheld").
inline constexpr char watchSuspended[] = "watchsuspended";
void keepTheNextThreadFromRunning();
// Another thread takes the C runtime's heap, which malloc and operator new draw on, and keeps it
// until the process ends; returns once it has.
void keepTheRuntimesHeap();
// After start-up: the thread suspended is the watch; its id goes to this file of the current
// folder.
inline constexpr char suspendedWatchFile[] = "suspended-watch.txt";
void makeSureTheWatchWasSuspended();
