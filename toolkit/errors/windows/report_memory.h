// Memory set aside at start-up for the one report of the process: while a thread reports, the
// program's own allocations on it come from there. They need neither the process heap, which the
// failing thread may hold or have corrupted, nor memory that has run out; what the system's own
// calls (the file, the message box) allocate still comes from the process heap.
#pragma once

namespace toolkit {

// Once, at start-up.
void setAsideReportMemory();
// From now on, until the process ends, this thread allocates from the memory set aside while it
// lasts; only the block handed out last is given back when it is freed (the report ends the
// process). What a report makes fits in it whatever its failure: its message and its levels are
// cut (error_log_text.h).
void allocateForTheReportOnThisThread();

} // namespace toolkit
