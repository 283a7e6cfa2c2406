// A modal window opened from the main window's button and closed again, with every window
// destruction watched from inside the process: exit code 0 when no message sent while a toolkit
// window was being destroyed found that window still in the toolkit's table, 1 when one did.
#include "gui.h"
#include "startup.h"
#include "window_table.h"

#include <windows.h>

namespace {

bool foundWhileDestroyed = false;

LRESULT CALLBACK watchDestruction(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_DESTROY && toolkit::windowTable().find(sent->hwnd))
        foundWhileDestroyed = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void openAndCloseModal() {
    DEFINEMODALWINDOW(
        {.name = "Form_T", .title = "Modal", .col = 50, .row = 50, .width = 200, .height = 150});
    DEFINEEDITBOX({.name = "Edit_T",
                   .col = 10,
                   .row = 10,
                   .width = 150,
                   .height = 80,
                   .text = "text",
                   .tooltip = "tip"});
    ENDWINDOW();
    ACTIVATEWINDOW({"Form_T"}); // returns once the window is closed and released
    ExitProcess(foundWhileDestroyed ? 1 : 0);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (!SetWindowsHookExA(WH_CALLWNDPROC, watchDestruction, nullptr, GetCurrentThreadId()))
        return 2;
    INIT();
    DEFINEWINDOW(
        {.name = "Win_1", .title = "Probe", .col = 0, .row = 0, .width = 300, .height = 200});
    DEFINEBUTTON({.name = "Button_Open",
                  .col = 10,
                  .row = 10,
                  .caption = "Open",
                  .action = openAndCloseModal});
    ENDWINDOW();
    ACTIVATEWINDOW({"Win_1"});
    return 3;
}
