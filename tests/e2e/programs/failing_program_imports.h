// The failing program's own imports, replaced where the test needs a call of the system to fail
// or to be seen: the toolkit is linked into the program, so its calls go through the program's
// import address table too.
#pragma once

namespace failing {

// Puts the replacement in each entry of the program's import address table for the DLL's
// routine, and returns the routine it replaced. Ends the process with exit code 3 where the
// program imports no such routine, or the entry cannot be written.
void* replaceImport(const char* dll, const char* routine, void* replacement);

} // namespace failing
