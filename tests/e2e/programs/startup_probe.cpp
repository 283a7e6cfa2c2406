// The program's start-up under conditions a test sets with the command line:
//   registration  Windows refuses the toolkit its window class
//   creation      Windows refuses the toolkit its window
//   fonts FILE    once the main window runs, its controls' fonts are written to FILE, one line
//                 each: "caption|face|lfHeight|lfWeight|lfItalic"; then exit 0
// Font handles do not cross processes: only the process itself can read them.
#include "gui.h"
#include "main_window.h"
#include "startup.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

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

std::string fontsFile;

std::string describeFont(HWND control) {
    char caption[256];
    const int captionLength = GetWindowTextA(control, caption, sizeof caption);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0));
    LOGFONTA logFont{};
    if (!font || !GetObjectA(font, sizeof logFont, &logFont))
        return std::string(caption, captionLength) + "|no font";
    return std::string(caption, captionLength) + "|" + logFont.lfFaceName + "|" +
           std::to_string(logFont.lfHeight) + "|" + std::to_string(logFont.lfWeight) + "|" +
           std::to_string(logFont.lfItalic);
}

// A named callback, not a lambda: on i686 only a function declared CALLBACK has the stdcall
// convention Windows calls it with.
BOOL CALLBACK describeFontsOfChildren(HWND window, LPARAM lines) {
    auto& out = *reinterpret_cast<std::string*>(lines);
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        out += describeFont(c) + "\n";
    return TRUE;
}

void CALLBACK writeFonts(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    std::string lines;
    EnumThreadWindows(GetCurrentThreadId(), describeFontsOfChildren,
                      reinterpret_cast<LPARAM>(&lines));
    FILE* out = std::fopen(fontsFile.c_str(), "wb");
    const bool written = out && std::fwrite(lines.data(), 1, lines.size(), out) == lines.size();
    if (out)
        std::fclose(out);
    ExitProcess(written ? 0 : 4);
}

// A thread timer fires from the message loop, once the main window runs.
bool writeFontsOnceRunning(const char* file) {
    fontsFile = file;
    return SetTimer(nullptr, 0, 0, writeFonts) != 0;
}

bool prepare(const char* commandLine) {
    if (std::strcmp(commandLine, "registration") == 0)
        return takeToolkitClass();
    if (std::strcmp(commandLine, "creation") == 0)
        return refuseToolkitWindowCreation();
    if (std::strncmp(commandLine, "fonts ", 6) == 0)
        return writeFontsOnceRunning(commandLine + 6);
    return false;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    if (!prepare(commandLine))
        return 2;
    INIT();
    MAIN();
    // The program ends inside MAIN; reaching here means it went on without a window.
    return 3;
}
