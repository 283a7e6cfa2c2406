// Replaces one routine that the failing program imports from a system DLL by one of its own: the
// toolkit is linked into the program, so its calls of that routine go to the replacement, as
// if the system's call had behaved so.
#pragma once

// The routine that was imported before; the program ends with exit code 3 where the executable
// imports no such routine.
void* replaceImport(const char* dll, const char* routine, void* replacement);
