#include "failure_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <windows.h>

namespace toolkit {

namespace {

std::byte* failureMemory = nullptr;
// Only the handling thread allocates and frees here.
std::size_t failureMemoryUsed = 0;
std::size_t lastBlock = 0; // where the block handed out last begins
std::atomic<DWORD> handlingThread{0};

void* fromFailureMemory(std::size_t size) {
    if (!failureMemory || handlingThread.load(std::memory_order_relaxed) != GetCurrentThreadId())
        return nullptr;
    constexpr std::size_t alignment = alignof(std::max_align_t);
    const std::size_t left = failureMemorySize - failureMemoryUsed;
    // A request that does not fit takes nothing: the later, smaller ones still do. The first
    // test keeps the rounding from overflowing.
    if (size > left)
        return nullptr; // the process heap, as for any other allocation
    const std::size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded > left)
        return nullptr;
    lastBlock = failureMemoryUsed;
    failureMemoryUsed += rounded;
    return failureMemory + lastBlock;
}

bool isFailureMemory(const void* p) {
    const auto* byte = static_cast<const std::byte*>(p);
    return failureMemory && byte >= failureMemory && byte < failureMemory + failureMemorySize;
}

// The block handed out last is given back, so that a temporary made and dropped in turn costs
// nothing; any other stays taken until the process ends.
void giveBack(const void* p) {
    if (static_cast<const std::byte*>(p) == failureMemory + lastBlock) {
        failureMemoryUsed = lastBlock;
        lastBlock = failureMemorySize; // no block is the last one until the next is handed out
    }
}

} // namespace

void setAsideFailureMemory() {
    failureMemory = static_cast<std::byte*>(
        VirtualAlloc(nullptr, failureMemorySize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void allocateForTheFailureOnThisThread() {
    handlingThread = GetCurrentThreadId();
}

} // namespace toolkit

void* operator new(std::size_t size) {
    if (void* p = toolkit::fromFailureMemory(size))
        return p;
    for (;;) {
        if (void* p = std::malloc(size ? size : 1))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* p) noexcept {
    if (toolkit::isFailureMemory(p))
        toolkit::giveBack(p);
    else
        std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
