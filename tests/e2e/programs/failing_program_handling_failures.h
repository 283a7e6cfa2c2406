// The failing program's failures on the handling's own path: requests beyond the memory set aside,
// a failure after the record is made, a fault on the spare stack, a click sent to the handling
// thread before its stop message is up.
#pragma once

#include "failing_program_failure.h"

#include <map>
#include <string>

// Each under its command-line name.
void addHandlingFailures(std::map<std::string, Failure>& failures);
