#include "spare_stack.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <windows.h>

namespace toolkit {

namespace {

// Enough for the handling and its stop message, whose window procedures run on it too.
constexpr SIZE_T spareStackSize = 512 * 1024;
// Left reserved below it and never committed: should the handling overflow this stack as well,
// it faults there, not in whatever memory lies below.
constexpr SIZE_T floorSize = 64 * 1024;

std::atomic<std::byte*> spareStack{nullptr}; // its reserved floor; taken by the first thread

// Enough to disable a thread's windows (their procedures run on it) and wait for the end; a few,
// for the threads whose stacks run out while another's failure is handled.
constexpr SIZE_T waitingStackSize = 32 * 1024;
// Each is taken by one thread at a time and given back once its body has returned, so that any
// number of threads take them in turn.
std::atomic<std::byte*> waitingStacks[waitingStacksSetAside]{};
std::size_t waitingStacksMade = 0; // written once, at start-up

// Where the system keeps the lowest address of the thread's stack allocation, which it reads to
// tell an overflow from another fault; a fiber switch sets it, with the TIB's two limits.
#if defined(__x86_64__)
constexpr std::size_t deallocationStackOffset = 0x1478;
#elif defined(__i386__)
constexpr std::size_t deallocationStackOffset = 0xE0C;
#endif

// The thread's environment block, read as NtCurrentTeb does (whose inline read the compiler
// takes for an access out of bounds).
std::byte* threadEnvironment() {
    std::byte* teb;
#if defined(__x86_64__)
    asm("movq %%gs:0x30, %0" : "=r"(teb));
#elif defined(__i386__)
    asm("movl %%fs:0x18, %0" : "=r"(teb));
#endif
    return teb;
}

// The thread's stack is, for the system, from now on the range that holds both its own stack
// and the spare one: the exception records of the frames it left stay valid on the old stack,
// which the dispatcher checks against these limits (on 32-bit Windows every record of the chain
// at fs:0, all of which must be valid where the chain's checks are on), and new ones are valid
// on the spare.
void widenTheStackLimits(std::byte* floor, std::byte* top) {
    std::byte* teb = threadEnvironment();
    auto* tib = reinterpret_cast<NT_TIB*>(teb);
    tib->StackLimit = std::min(static_cast<std::byte*>(tib->StackLimit), floor + floorSize);
    tib->StackBase = std::max(static_cast<std::byte*>(tib->StackBase), top);
    auto** deallocationStack = reinterpret_cast<std::byte**>(teb + deallocationStackOffset);
    *deallocationStack = std::min(*deallocationStack, floor);
}

// Sets the stack pointer to `top` and calls `body` there; no frame of this function is used
// after the move.
[[noreturn]] __attribute__((noinline)) void moveTo(std::byte* top, void (*body)()) {
#if defined(__x86_64__)
    // The 32 bytes that a called function may use for its register arguments, 16-byte aligned.
    asm volatile("movq %0, %%rsp\n\t"
                 "subq $32, %%rsp\n\t"
                 "callq *%1\n\t"
                 "ud2" ::"r"(top),
                 "r"(body)
                 : "memory");
#elif defined(__i386__)
    asm volatile("movl %0, %%esp\n\t"
                 "calll *%1\n\t"
                 "ud2" ::"r"(top),
                 "r"(body)
                 : "memory");
#else
#error "the move onto the spare stack is written for x86-64 and i686 only"
#endif
    __builtin_unreachable();
}

// A stack of the size, committed, above its reserved floor; null where it cannot be had.
std::byte* setAside(SIZE_T size) {
    auto* floor = static_cast<std::byte*>(
        VirtualAlloc(nullptr, floorSize + size, MEM_RESERVE, PAGE_NOACCESS));
    if (!floor)
        return nullptr;
    if (!VirtualAlloc(floor + floorSize, size, MEM_COMMIT, PAGE_READWRITE)) {
        VirtualFree(floor, 0, MEM_RELEASE);
        return nullptr;
    }
    return floor;
}

// Calls `body` with the stack pointer at `top`, and comes back onto this stack once it returns:
// the stack pointer is kept in a register that the callee keeps.
__attribute__((noinline)) void callAt(std::byte* top, void (*body)()) {
#if defined(__x86_64__)
    asm volatile("movq %%rsp, %%rbx\n\t"
                 "movq %0, %%rsp\n\t"
                 "subq $32, %%rsp\n\t"
                 "callq *%1\n\t"
                 "movq %%rbx, %%rsp" ::"r"(top),
                 "r"(body)
                 : "rax", "rbx", "rcx", "rdx", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "xmm2",
                   "xmm3", "xmm4", "xmm5", "cc", "memory");
#elif defined(__i386__)
    asm volatile("movl %%esp, %%ebx\n\t"
                 "movl %0, %%esp\n\t"
                 "calll *%1\n\t"
                 "movl %%ebx, %%esp" ::"r"(top),
                 "r"(body)
                 : "eax", "ebx", "ecx", "edx", "cc", "memory");
#endif
}

void goOn(std::atomic<std::byte*>& stack, SIZE_T size, void (*body)()) {
    std::byte* floor = stack.exchange(nullptr);
    if (!floor)
        return;
    std::byte* top = floor + floorSize + size;
    widenTheStackLimits(floor, top);
    moveTo(top, body);
}

} // namespace

void setAsideSpareStack() {
    spareStack = setAside(spareStackSize);
    for (std::atomic<std::byte*>& stack : waitingStacks)
        if ((stack = setAside(waitingStackSize)))
            ++waitingStacksMade;
}

void goOnOnTheSpareStack(void (*body)()) {
    goOn(spareStack, spareStackSize, body);
}

WaitingStack onAWaitingStack(void (*body)()) {
    for (std::atomic<std::byte*>& stack : waitingStacks) {
        std::byte* floor = stack.exchange(nullptr);
        if (!floor)
            continue;
        std::byte* top = floor + floorSize + waitingStackSize;
        widenTheStackLimits(floor, top);
        callAt(top, body);
        stack = floor;
        return WaitingStack::ran;
    }
    return waitingStacksMade != 0 ? WaitingStack::allTaken : WaitingStack::noneSetAside;
}

} // namespace toolkit
