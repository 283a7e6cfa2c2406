// Memory set aside at start-up for the one report of the process: while a thread reports, the
// program's own allocations on it come from there, so that the report needs neither a process
// heap that the failing thread holds or has corrupted nor memory that has run out.
#pragma once

namespace toolkit {

// Once, at start-up.
void setAsideReportMemory();
// From now on, until the process ends, this thread allocates from the memory set aside while it
// lasts (nothing there is freed: the report ends the process).
void allocateForTheReportOnThisThread();

} // namespace toolkit
