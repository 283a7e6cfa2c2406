// Memory set aside at start-up for the one handling of the process: while a thread handles it, the
// program's own allocations on it come from there. They need neither the process heap, which the
// failing thread may hold or have corrupted, nor memory that has run out; what the system's own
// calls (the file, the message box) allocate still comes from the process heap.
#pragma once

#include <cstddef>

namespace toolkit {

// How much is set aside, committed at start-up; the tests of the failure's path ask beyond it.
inline constexpr std::size_t failureMemorySize = std::size_t{2} << 20;

// Once, at start-up.
void setAsideFailureMemory();
// From now on, until the process ends, this thread allocates from the memory set aside while it
// lasts; only the block handed out last is given back when it is freed (the handling ends the
// process). What a handling makes fits in it whatever its failure: its message and its levels are
// cut (error_log_text.h).
void allocateForTheFailureOnThisThread();

} // namespace toolkit
