#include "report_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <windows.h>

namespace toolkit {

namespace {

std::byte* reportMemory = nullptr;
// Only the reporting thread allocates and frees here.
std::size_t reportMemoryUsed = 0;
std::size_t lastBlock = 0; // where the block handed out last begins
std::atomic<DWORD> reportingThread{0};

void* fromReportMemory(std::size_t size) {
    if (!reportMemory || reportingThread.load(std::memory_order_relaxed) != GetCurrentThreadId())
        return nullptr;
    constexpr std::size_t alignment = alignof(std::max_align_t);
    const std::size_t left = reportMemorySize - reportMemoryUsed;
    // A request that does not fit takes nothing: the later, smaller ones still do. The first
    // test keeps the rounding from overflowing.
    if (size > left)
        return nullptr; // the process heap, as for any other allocation
    const std::size_t rounded = (size + alignment - 1) & ~(alignment - 1);
    if (rounded > left)
        return nullptr;
    lastBlock = reportMemoryUsed;
    reportMemoryUsed += rounded;
    return reportMemory + lastBlock;
}

bool isReportMemory(const void* p) {
    const auto* byte = static_cast<const std::byte*>(p);
    return reportMemory && byte >= reportMemory && byte < reportMemory + reportMemorySize;
}

// The block handed out last is given back, so that a temporary made and dropped in turn costs
// nothing; any other stays taken until the process ends.
void giveBack(const void* p) {
    if (static_cast<const std::byte*>(p) == reportMemory + lastBlock) {
        reportMemoryUsed = lastBlock;
        lastBlock = reportMemorySize; // no block is the last one until the next is handed out
    }
}

} // namespace

void setAsideReportMemory() {
    reportMemory = static_cast<std::byte*>(
        VirtualAlloc(nullptr, reportMemorySize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

void allocateForTheReportOnThisThread() {
    reportingThread = GetCurrentThreadId();
}

} // namespace toolkit

void* operator new(std::size_t size) {
    if (void* p = toolkit::fromReportMemory(size))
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
    if (toolkit::isReportMemory(p))
        toolkit::giveBack(p);
    else
        std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
