// The failing program's failures beside locks that the handling needs: the heaps' and the loader's,
// held by the failing thread, by another that fails too, by one that sleeps with it or one that
// takes and gives it back again and again; also where the stack runs out meanwhile.
#pragma once

#include "failing_program_callbacks.h"
#include "failing_program_failure.h"

#include <map>
#include <string>
#include <windows.h>

// Each under its command-line name.
void addHeldLockFailures(std::map<std::string, Failure>& failures);
// Those that need a preparation before the main window's loop runs.
void addHeldLockPreparations(std::map<std::string, failing::Prepared>& preparations);
// The blocked handling of "heapheld" before the main window, when the handling has no watch yet.
inline constexpr char heapHeldBeforeMainWindow[] = "heapheldfirst";

// Starts the thread, which takes a lock and then says so (lockIsTaken); returns once it has.
void waitUntilTheLockIsTaken(LPTHREAD_START_ROUTINE taker);
void lockIsTaken();
// Another thread takes the C runtime's heap, which malloc and operator new draw on, and keeps it
// until the process ends; returns once it has.
void keepTheRuntimesHeap();
