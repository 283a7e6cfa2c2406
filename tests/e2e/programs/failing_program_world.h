// The failing program where the system refuses the report what it asks for: a stop message's box
// that cannot be made (no USER objects or desktop heap left), for a moment or for good.
#pragma once

#include "failing_program_callbacks.h"

#include <map>
#include <string>

namespace failing {

// How many times the box is refused in "boxrefusedafew" before it can be made.
inline constexpr int boxRefusals = 3;

// Each under its command-line name, with the access violation after it.
void addRefusals(std::map<std::string, Prepared>& preparations);

} // namespace failing
