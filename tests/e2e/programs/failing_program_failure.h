// A failure of the failing program: a routine that fails in its own way, called with the place
// it is called from, which its level names. Each pair of files of the program adds its own under
// their command-line names.
#pragma once

#include <source_location>

using Failure = void (*)(std::source_location from);
