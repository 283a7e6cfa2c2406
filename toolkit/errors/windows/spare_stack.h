// The stack that a thread whose own stack ran out handles its failure on. The move onto it
// allocates nothing, takes no lock and waits for nothing: the thread has almost no stack left,
// and another thread may keep the heap's lock (docs/failure-path.md).
#pragma once

namespace toolkit {

// Once, at start-up: the stack is reserved and committed now, while memory can be had.
void setAsideSpareStack();
// The first thread to call this goes on on the spare stack, in `body`, and never comes back;
// for every later one, and where the stack could not be set aside, it returns at once.
void goOnOnTheSpareStack(void (*body)());

// For a thread whose stack ran out while another's failure is handled: one of a few smaller stacks,
// set aside with the spare one, on which it goes on in `body` and never comes back; once all are
// taken, it returns at once.
void goOnOnAWaitingStack(void (*body)());

} // namespace toolkit
