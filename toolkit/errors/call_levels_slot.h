// Where a thread keeps the address of its call levels, for the handling to find them: on its way a
// thread may never have entered a level, and nothing there may allocate. Natively a thread_local
// (call_levels_slot.cpp); on Windows a slot of the system's own thread-local storage
// (windows/call_levels_slot.cpp), since the toolchain's thread_local is emulated there and takes
// memory from the C runtime's heap on a thread's first touch.
#pragma once

// Null on a thread that has kept none.
void* levelsOfThisThread();
void keepLevelsOfThisThread(void* levels);
