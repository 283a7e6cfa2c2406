// The failing program's failures at start-up: a call of the system that the failure's watch needs
// fails, a lock is kept before the watch has run, a failure comes before the main window's loop,
// and abort() meets the C runtime's signal table.
#pragma once

#include "failing_program_callbacks.h"
#include "failing_program_failure.h"

#include <map>
#include <string>

// Adds each under its command-line name, to `failures`, or to `preparations` with a failure of
// `failures` after it; sets up at once the one that the mode names, which must come before the
// runtime error handler is installed (ERRORSYS).
void addStartupFailures(std::map<std::string, Failure>& failures,
                        std::map<std::string, failing::Prepared>& preparations,
                        const std::string& mode);
