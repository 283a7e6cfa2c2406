#include "failing_program_records.h"

#include "call_levels.h"
#include "failing_program_callbacks.h"
#include "failing_program_held_locks.h"
#include "failure_limits.h"
#include "failure_memory.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <windows.h>

namespace {

using failing::startThread;

// The handling fails before its stop message's text is there: another thread shows a fixed text,
// and fails in turn while that message is up.
LRESULT CALLBACK failOnAnyPostedMessage(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_APP)
        failing::writeToNowhere();
    return 0;
}

BOOL CALLBACK takeStopMessage(HWND hwnd, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    // By class: the text of the main window, whose thread waits for the end, cannot be read.
    char name[8] = "";
    GetClassNameA(hwnd, name, sizeof name);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd) &&
        std::string(name) == "#32770") {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI breakTheStopMessage(void*) {
    for (int tries = 0; tries < 1000; ++tries) {
        HWND box = nullptr;
        EnumWindows(takeStopMessage, reinterpret_cast<LPARAM>(&box));
        if (box) {
            SetWindowLongPtrA(box, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(failOnAnyPostedMessage));
            PostMessageA(box, WM_APP, 0, 0);
            return 0;
        }
        Sleep(10);
    }
    return 0;
}

void LAST_WORDS(std::source_location from) {
    Procedure level("LAST_WORDS", from);
    startThread(breakTheStopMessage);
    // A level whose name cannot be read: the handling fails as it writes the call lines.
    Procedure unreadable(std::string_view(failing::unmapped, 8));
    failing::writeToNowhere();
}

// The handling fails before its stop message's text is there, and nothing else fails: the last
// words, a fixed text, are shown by another thread.
void UNREADABLE_LEVEL(std::source_location from) {
    Procedure level("UNREADABLE_LEVEL", from);
    Procedure unreadable(std::string_view(failing::unmapped, 8));
    failing::writeToNowhere();
}

// A C++ exception whose record would not fit in the memory set aside: its text is longer than
// all of that memory, or it leaves thousands of levels. Another thread takes the C runtime's heap
// while it unwinds, after the exception is made and before the handling begins, and keeps it.
struct KeepTheRuntimesHeapOnTheWayOut {
    KeepTheRuntimesHeapOnTheWayOut() = default;
    KeepTheRuntimesHeapOnTheWayOut(const KeepTheRuntimesHeapOnTheWayOut&) = delete;
    KeepTheRuntimesHeapOnTheWayOut& operator=(const KeepTheRuntimesHeapOnTheWayOut&) = delete;
    ~KeepTheRuntimesHeapOnTheWayOut() { keepTheRuntimesHeap(); }
};

std::string textLongerThanTheFailureMemory() {
    std::string text;
    while (text.size() <= toolkit::failureMemorySize)
        text += "long text ";
    return text;
}

void LONG_MESSAGE(std::source_location from) {
    Procedure level("LONG_MESSAGE", from);
    // Nothing left to free on the way out, while the heap is kept.
    const std::runtime_error failure(textLongerThanTheFailureMemory());
    KeepTheRuntimesHeapOnTheWayOut keep;
    throw failure;
}

// Five times as many levels as a handling shows.
constexpr int veryDeep = static_cast<int>(toolkit::shownLevels * 5);

void VERY_DEEP(int depth, std::source_location from = std::source_location::current()) {
    Procedure level("VERY_DEEP", from);
    if (depth == 0) {
        KeepTheRuntimesHeapOnTheWayOut keep;
        throw std::runtime_error("Very deep down");
    }
    VERY_DEEP(depth - 1);
}

// An exception whose text cannot be read, as one whose text was freed: the record of the
// failure faults while it is made.
struct UnreadableText : std::exception {
    const char* what() const noexcept override { return failing::unmapped; }
};

void FAULTY_WHAT(std::source_location from) {
    Procedure level("FAULTY_WHAT", from);
    throw UnreadableText();
}

} // namespace

void addRecordFailures(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"lastwords", LAST_WORDS},
        {"unreadable", UNREADABLE_LEVEL},
        {"longmessage", LONG_MESSAGE},
        {"whatfaults", FAULTY_WHAT},
        {"manylevels",
         [](std::source_location from) {
             VERY_DEEP(veryDeep, from);
         }},
    });
}
