#include "call_levels_slot.h"

#include <atomic>
#include <windows.h>

namespace {

// The slot's index plus one, taken by the first thread that keeps its levels: 0 until then, so
// that a handling before that reads no slot at all.
std::atomic<DWORD> slotPlusOne{0};

// TLS_OUT_OF_INDEXES when the system has no slot left: the levels are then kept nowhere, and
// stop messages and entries show none.
DWORD slot() {
    if (const DWORD taken = slotPlusOne.load())
        return taken - 1;
    const DWORD fresh = TlsAlloc();
    if (fresh == TLS_OUT_OF_INDEXES)
        return fresh;
    DWORD none = 0;
    if (slotPlusOne.compare_exchange_strong(none, fresh + 1))
        return fresh;
    TlsFree(fresh); // another thread took one first
    return none - 1;
}

} // namespace

// TlsGetValue only reads the thread's own block: it neither allocates nor locks.
void* levelsOfThisThread() {
    const DWORD taken = slotPlusOne.load();
    return taken ? TlsGetValue(taken - 1) : nullptr;
}

void keepLevelsOfThisThread(void* levels) {
    if (const DWORD index = slot(); index != TLS_OUT_OF_INDEXES)
        TlsSetValue(index, levels);
}
