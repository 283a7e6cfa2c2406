/*
 * Reads a tooltip's tools out of the process that owns it. A pointer sent with TTM_ENUMTOOLSA must
 * be valid in the tooltip's process, so readTools allocates a block there, writes a request into
 * it, sends the message and copies the answer back. toolsOf chooses the structure's layout by
 * whether that process runs under WOW64, and the overloads of pointTextAt and toolOf hide the
 * difference from readTools.
 */
#include "remote_memory.h"

#include "scoped_handle.h"

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace e2e {

namespace {

// Memory in another process, freed when it goes.
class RemoteMemory {
  public:
    RemoteMemory(HANDLE process, size_t size)
        : process_(process),
          address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {
        if (!address_)
            throw std::runtime_error("VirtualAllocEx failed: " + std::to_string(GetLastError()));
    }
    // MEM_RELEASE requires size 0 and frees the whole block. The process handle is only borrowed
    // and must outlive this object.
    ~RemoteMemory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    // Valid in the other process only: here it serves for arithmetic and must not be dereferenced.
    char* address() const { return static_cast<char*>(address_); }
    void write(size_t offset, const void* data, size_t size) const {
        if (!WriteProcessMemory(process_, address() + offset, data, size, nullptr))
            throw std::runtime_error("WriteProcessMemory failed");
    }
    void read(size_t offset, void* data, size_t size) const {
        if (!ReadProcessMemory(process_, address() + offset, data, size, nullptr))
            throw std::runtime_error("ReadProcessMemory failed");
    }

  private:
    HANDLE process_;
    void* address_;
};

// TTTOOLINFOA as a 32-bit program lays it out: handles and pointers of 32 bits.
struct ToolInfo32 {
    // Eight fields of 4 bytes and a RECT of 16 make 48 bytes; order and widths must match what the
    // control expects.
    UINT cbSize;
    UINT uFlags;
    std::uint32_t hwnd;
    std::uint32_t uId;
    RECT rect;
    std::uint32_t hinst;
    std::uint32_t lpszText;
    std::uint32_t lParam;
    std::uint32_t lpReserved;
};

// A handle of a 32-bit program as this one sees it: sign-extended.
std::intptr_t widened(std::uint32_t handle) {
    // The signed step spreads the top bit: in a 64-bit driver 0xFFFF0001 becomes
    // 0xFFFFFFFFFFFF0001, while 0x00010020 keeps its value.
    return static_cast<std::int32_t>(handle);
}

void pointTextAt(TTTOOLINFOA& info, char* text) {
    info.lpszText = text;
}
void pointTextAt(ToolInfo32& info, char* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    // Throws because the cast below would silently cut off the upper half of the address.
    if (address > UINT32_MAX)
        throw std::runtime_error("memory of a 32-bit process above 4 GB");
    info.lpszText = static_cast<std::uint32_t>(address);
}
Tool toolOf(const TTTOOLINFOA& info, std::string text) {
    return {info.uFlags, info.hwnd, info.uId, std::move(text)};
}
Tool toolOf(const ToolInfo32& info, std::string text) {
    // uId can itself be a window handle (TTF_IDISHWND), so it is widened like one.
    return {info.uFlags, reinterpret_cast<HWND>(widened(info.hwnd)),
            static_cast<UINT_PTR>(widened(info.uId)), std::move(text)};
}

// The tools, read with the tooltip's process's own layout of TTTOOLINFOA.
template <class Info> std::vector<Tool> readTools(HANDLE process, HWND tooltip) {
    // The structure lies at offset 0 and the text right behind it: 48 + 1024 bytes for ToolInfo32.
    constexpr size_t textOffset = sizeof(Info);
    constexpr size_t textSize = 1024;
    RemoteMemory memory(process, textOffset + textSize);
    std::vector<Tool> tools;
    const auto count = SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        Info info{};
        info.cbSize = sizeof info;
        pointTextAt(info, memory.address() + textOffset);
        // Cleared for each tool, so that one without text does not show the previous tool's.
        const char nothing[textSize] = {};
        memory.write(textOffset, nothing, textSize);
        memory.write(0, &info, sizeof info);
        // A tool that the control does not report is left out, so the result may be shorter than
        // count.
        if (!SendMessageA(tooltip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(memory.address())))
            continue;
        char text[textSize];
        memory.read(0, &info, sizeof info);
        memory.read(textOffset, text, textSize);
        // strnlen stops at the buffer's end even if no zero came back.
        tools.push_back(toolOf(info, std::string(text, strnlen(text, textSize))));
    }
    return tools;
}

} // namespace

std::vector<Tool> toolsOf(HWND tooltip) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tooltip, &pid);
    // VM_OPERATION is for allocating and freeing, VM_READ and VM_WRITE for the copies, the query
    // right for IsWow64Process.
    const ScopedHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ |
                                               PROCESS_VM_WRITE | PROCESS_QUERY_LIMITED_INFORMATION,
                                           FALSE, pid));
    if (!process)
        throw std::runtime_error("OpenProcess failed: " + std::to_string(GetLastError()));
    BOOL wow64 = FALSE;
    if (!IsWow64Process(process.get(), &wow64))
        throw std::runtime_error("IsWow64Process failed: " + std::to_string(GetLastError()));
    return wow64 ? readTools<ToolInfo32>(process.get(), tooltip)
                 : readTools<TTTOOLINFOA>(process.get(), tooltip);
}

} // namespace e2e
