#include "report_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <windows.h>

namespace toolkit {

namespace {

constexpr std::size_t reportMemorySize = std::size_t{2} << 20;

std::byte* reportMemory = nullptr;
std::atomic<std::size_t> reportMemoryUsed{0};
std::atomic<DWORD> reportingThread{0};

void* fromReportMemory(std::size_t size) {
    if (!reportMemory || reportingThread.load(std::memory_order_relaxed) != GetCurrentThreadId())
        return nullptr;
    const std::size_t rounded =
        (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const std::size_t at = reportMemoryUsed.fetch_add(rounded);
    if (at + rounded > reportMemorySize)
        return nullptr; // used up: the process heap, as for any other allocation
    return reportMemory + at;
}

bool isReportMemory(const void* p) {
    const auto* byte = static_cast<const std::byte*>(p);
    return reportMemory && byte >= reportMemory && byte < reportMemory + reportMemorySize;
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
    if (!toolkit::isReportMemory(p))
        std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
