// The failing program's failures whose record is hard to make: a text longer than all the memory
// set aside, five times as many levels as are shown, a text or a level's name that cannot be read
// (the handling then fails before its stop message's text is there, and shows its last words).
#pragma once

#include "failing_program_failure.h"

#include <map>
#include <string>

// Each under its command-line name.
void addRecordFailures(std::map<std::string, Failure>& failures);
