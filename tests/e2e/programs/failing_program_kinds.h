// The failing program's failure kinds: what the machine and the runtime raise in the button's
// action, each with its own exception code or end of the runtime.
#pragma once

#include "failing_program_failure.h"

#include <map>
#include <string>

// Each under its command-line name.
void addFailureKinds(std::map<std::string, Failure>& failures);
