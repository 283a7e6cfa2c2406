// The memory of another process, reached from the driver (VirtualAllocEx, WriteProcessMemory,
// ReadProcessMemory): what a control of that process keeps there. Not under the emulator
// (underEmulation(), processes.h).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

// The tools of a tooltip control in another process, read through memory allocated there.
struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    std::string text;
};
std::vector<Tool> toolsOf(HWND tooltip);

} // namespace e2e
