/*
 * Makes the program's own calls of MessageBoxA or WriteFile fail or block, by pointing its import
 * table entries at the replacements here. addRefusals only registers the preparations; the table
 * changes when one of them is run, and nothing here changes it back.
 */
#include "failing_program_refusals.h"

#include "failing_program_imports.h"

#include <atomic>
#include <windows.h>

namespace failing {

namespace {

// MessageBoxA, as the system answers where it cannot make the box: 0, and the reason.
int WINAPI refuseTheBox(HWND, LPCSTR, LPCSTR, UINT) {
    SetLastError(ERROR_NO_SYSTEM_RESOURCES);
    return 0;
}

using BoxMaker = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
BoxMaker makeBox = nullptr;
std::atomic<int> refused{0};

int WINAPI refuseTheBoxAFewTimes(HWND owner, LPCSTR text, LPCSTR title, UINT type) {
    // The count before this call decides: with boxRefusals at 3, calls one to three see 0, 1 and 2
    // and are refused, and the fourth sees 3 and reaches the system's box.
    if (refused++ < boxRefusals)
        return refuseTheBox(owner, text, title, type);
    return makeBox(owner, text, title, type);
}

void refuseEveryBox(HWND) {
    replaceImport("user32.dll", "MessageBoxA", reinterpret_cast<void*>(refuseTheBox));
}

void refuseTheFirstBoxes(HWND) {
    makeBox = reinterpret_cast<BoxMaker>(
        replaceImport("user32.dll", "MessageBoxA", reinterpret_cast<void*>(refuseTheBoxAFewTimes)));
}

// A pipe that nobody writes to: a read of it blocks until it is cancelled.
HANDLE unwritten = nullptr;
// The pipe's write end, kept open: were it closed, the read would fail at once instead of
// blocking.
HANDLE neverWritten = nullptr;

BOOL WINAPI blockInARead(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    char byte;
    DWORD read = 0;
    *written = 0;
    ReadFile(unwritten, &byte, 1, &read, nullptr); // back only once cancelled
    return FALSE;                                  // with the read's error
}

BOOL WINAPI blockForGood(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED) {
    *written = 0;
    // The process's handle is signalled only when the process ends, and no read or write is
    // pending here to cancel.
    WaitForSingleObject(GetCurrentProcess(), INFINITE);
    return FALSE;
}

void blockTheWrites(HWND) {
    if (!CreatePipe(&unwritten, &neverWritten, nullptr, 0))
        ExitProcess(3);
    replaceImport("kernel32.dll", "WriteFile", reinterpret_cast<void*>(blockInARead));
}

void blockTheWritesForGood(HWND) {
    replaceImport("kernel32.dll", "WriteFile", reinterpret_cast<void*>(blockForGood));
}

} // namespace

void addRefusals(std::map<std::string, Prepared>& preparations) {
    preparations.insert({"boxrefused", {refuseEveryBox}});
    preparations.insert({"boxrefusedafew", {refuseTheFirstBoxes}});
    preparations.insert({"logblocks", {blockTheWrites}});
    preparations.insert({"logblocksforgood", {blockTheWritesForGood}});
}

} // namespace failing
