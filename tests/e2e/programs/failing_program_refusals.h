// The failing program where the system refuses the handling what it asks for or holds it: a stop
// message's box that cannot be made (no USER objects or desktop heap left), for a moment or for
// good; a write to the log that blocks, as on a share that went away.
#pragma once

#include "failing_program_callbacks.h"

#include <map>
#include <string>

namespace failing {

// How many times the box is refused in "boxrefusedafew" before it can be made.
inline constexpr int boxRefusals = 3;

// "logblocks": each write of the program blocks in a synchronous read of a pipe that nobody
// writes, which the system can cancel; "logblocksforgood": each write waits for good, as in a
// driver that ignores cancellation.
// Each under its command-line name, with the access violation after it.
void addRefusals(std::map<std::string, Prepared>& preparations);

} // namespace failing
