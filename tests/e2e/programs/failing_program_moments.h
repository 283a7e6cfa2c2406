// The failing program's failures at awkward moments: two threads at once, once more under the
// stop message, on another thread while the main window's thread takes messages, has just
// answered one or hangs, and later, while another program's window is the active one.
#pragma once

#include "failing_program_failure.h"

#include <map>
#include <string>

// Each under its command-line name.
void addFailuresAtAwkwardMoments(std::map<std::string, Failure>& failures);
