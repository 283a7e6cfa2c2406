// The program itself (ERRORSYS, then MAIN), with an observer of its windows and fonts inside the
// process, where GDI handles can be looked at. A hook on the thread keeps every window made and
// takes the fonts of each report's window, edit box and tooltip as they are destroyed. A hidden
// probe window answers the driver: how many windows live, how many of the taken fonts still
// exist. With --leak-font, each report's edit box is given a font nobody deletes, to
// show that the check sees a leak.
#include "dispatch_guard.h"
#include "main_window.h"
#include "startup.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<HWND> liveWindows;
std::vector<HFONT> fontsOfReports; // taken since the probe last answered
bool leakFont;

std::string titleOf(HWND hwnd) {
    char title[64];
    const int length = GetWindowTextA(hwnd, title, sizeof title);
    return std::string(title, length > 0 ? length : 0);
}

bool inReport(HWND hwnd) {
    HWND owner = GetWindow(hwnd, GW_OWNER);
    HWND root = GetAncestor(hwnd, GA_ROOT);
    return titleOf(root) == "Fennoria 6 Info" || (owner && titleOf(owner) == "Fennoria 6 Info");
}

void giveLeakedFont(HWND report) {
    HWND edit = FindWindowExA(report, nullptr, "Edit", nullptr);
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Arial");
    if (edit && font)
        SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void takeFont(HWND hwnd) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    if (font)
        fontsOfReports.push_back(font);
}

// The hook is told of each window made, but only of the window DestroyWindow is called for, not
// of its children: a report's edit box is looked at when its window goes.
LRESULT CALLBACK watch(int code, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
        liveWindows.insert(hwnd);
    } else if (code == HCBT_DESTROYWND && inReport(hwnd)) {
        takeFont(hwnd);
        for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            takeFont(child);
    } else if (code == HCBT_ACTIVATE && leakFont && titleOf(hwnd) == "Fennoria 6 Info") {
        giveLeakedFont(hwnd);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The answer to the driver, in the 32 bits an i686 LRESULT has: windows alive in bits 0-15,
// fonts taken in bits 16-23, of those the ones that still exist in bits 24-31; a count too large
// for its bits shows as the largest. The taken fonts are forgotten after each answer.
LRESULT CALLBACK probe(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT check = RegisterWindowMessageA("FennoriaSoakProbe.Check");
    if (message != check)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    std::erase_if(liveWindows, [](HWND w) { return !IsWindow(w); });
    const std::size_t windows = liveWindows.size();
    std::size_t alive = 0;
    for (HFONT font : fontsOfReports)
        alive += GetObjectType(font) != 0 ? 1 : 0;
    const auto field = [](std::size_t count, std::size_t largest) {
        return static_cast<DWORD>(std::min(count, largest));
    };
    const DWORD answer = field(windows, 0xFFFF) | field(fontsOfReports.size(), 0xFF) << 16 |
                         field(alive, 0xFF) << 24;
    fontsOfReports.clear();
    return answer;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    leakFont = std::strstr(GetCommandLineA(), "--leak-font") != nullptr;
    WNDCLASSA wc{};
    wc.lpfnWndProc = probe;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "FennoriaSoakProbe";
    if (!RegisterClassA(&wc) ||
        !CreateWindowExA(0, wc.lpszClassName, "FennoriaSoakProbe", WS_POPUP, 0, 0, 0, 0, nullptr,
                         nullptr, wc.hInstance, nullptr) ||
        !SetWindowsHookExA(WH_CBT, watch, nullptr, GetCurrentThreadId()))
        return 1;
    ERRORSYS();
    toolkit::atDispatchBoundary([] { MAIN(); });
    return 0;
}
