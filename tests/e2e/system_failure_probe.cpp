// The program's start-up in a process where Windows refuses the toolkit its window class
// ("registration") or its window ("creation"), so that the toolkit's own reports can be seen.
#include "gui.h"
#include "main_window.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr char toolkitClass[] = "FennoriaToolkitWindow";

// Taking the toolkit's class name first makes its RegisterClassExA fail.
bool takeToolkitClass() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = toolkitClass;
    return RegisterClassExA(&wc) != 0;
}

// Refuses every window of the toolkit's class; the message box the toolkit then shows passes.
LRESULT CALLBACK refuseToolkitWindows(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        char name[64];
        const int length = GetClassNameA(reinterpret_cast<HWND>(wParam), name, sizeof name);
        if (length > 0 && std::strcmp(name, toolkitClass) == 0)
            return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool refuseToolkitWindowCreation() {
    return SetWindowsHookExA(WH_CBT, refuseToolkitWindows, nullptr, GetCurrentThreadId()) !=
           nullptr;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const bool sabotaged = std::strcmp(commandLine, "registration") == 0 ? takeToolkitClass()
                           : std::strcmp(commandLine, "creation") == 0
                               ? refuseToolkitWindowCreation()
                               : false;
    if (!sabotaged)
        return 2;
    INIT();
    MAIN();
    // The toolkit ends the process inside MAIN; reaching here means it went on without a window.
    return 3;
}
