// The failing program's ways to fail where the stop message must hold against what the failing
// thread's queue, windows and stack hold: a quit waiting in the queue, a message waiting whose
// handler recurses without end, a window whose own drawing recurses under the box, a message
// sent under the box whose handler recurses, also once the stack set aside is taken, more threads
// running out of stack than there are stacks set aside, the program's own message box up, a main
// thread busy meanwhile, a lock taken once the stop message is up or once it is hidden, a stop
// message whose hook cannot be set.
#pragma once

#include "failing_program_failure.h"

#include <map>
#include <string>

// Each under its command-line name.
void addHeldBoxFailures(std::map<std::string, Failure>& failures);

// The title of the program's own message box in these modes, as the tests look for it.
inline constexpr char ownBoxTitle[] = "Toter Schl\xFCssel";
// The events by which the test asks the program to take the heap under the stop message, and
// the program says it has, each followed by the process id.
inline constexpr char takeTheHeapEventPrefix[] = "FennoriaTestTakeTheHeap-";
inline constexpr char heapTakenEventPrefix[] = "FennoriaTestHeapTaken-";
// The event by which the test lets the program's other threads overflow their stacks beside the
// stop message, followed by the process id.
inline constexpr char overflowBesideTheBoxEventPrefix[] = "FennoriaTestOverflowBesideTheBox-";
// How long the main thread is busy once another thread has begun to fail, in a handler run by its
// own box's loop or in the button's action: longer than the failure's wait for the thread's
// answer, so that the thread answers only after the stop message is up.
inline constexpr unsigned mainThreadBusyMs = 2000;
