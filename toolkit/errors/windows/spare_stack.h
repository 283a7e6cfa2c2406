// The stack that a thread whose own stack ran out handles its failure on. The move onto it
// allocates nothing, takes no lock and waits for nothing: the thread has almost no stack left,
// and another thread may keep the heap's lock (docs/failure-path.md).
#pragma once

#include <cstddef>

namespace toolkit {

// How many stacks are set aside for threads whose stacks run out while another's failure is
// handled.
inline constexpr std::size_t waitingStacksSetAside = 4;

// Once, at start-up: the stack is reserved and committed now, while memory can be had.
void setAsideSpareStack();
// The first thread to call this goes on on the spare stack, in `body`, and never comes back;
// for every later one, and where the stack could not be set aside, it returns at once.
void goOnOnTheSpareStack(void (*body)());

// For a thread whose stack ran out while another's failure is handled: runs `body` on one of a
// few smaller stacks, set aside with the spare one, then comes back onto the thread's own stack
// and gives the stack back. Where every one is taken by another thread for the moment, or none
// could be set aside, it returns at once.
enum class WaitingStack { ran, allTaken, noneSetAside };
WaitingStack onAWaitingStack(void (*body)());

} // namespace toolkit
