#include "x_input.h"

#include "unix_command.h"
#include "window_lookup.h"

namespace e2e {

int xdotool(const std::string& arguments) {
    return unixCommand("xdotool " + arguments);
}

bool waitForKeyboard(HWND window) {
    // Wine names a window's X window after its title.
    const std::string title = text(window) + "\n";
    return waitUntil([&] {
        return unixOutput("{ xdotool getwindowfocus getwindowname || :; } 2>/dev/null") == title;
    });
}

void clickAt(POINT p) {
    // No --sync: under Wine it waits about 15 s when the pointer is already there. The X server
    // handles the move before the click in any case: both come from the one connection.
    xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

POINT centreOf(HWND hwnd) {
    RECT r = windowRect(hwnd);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::optional<POINT> closeBoxOf(HWND hwnd) {
    const RECT r = windowRect(hwnd);
    const int row = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    for (int x = r.right - 1; x > r.left; --x) {
        DWORD_PTR hit = 0;
        if (SendMessageTimeoutA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, row), SMTO_ABORTIFHUNG, 5000,
                                &hit) &&
            hit == HTCLOSE)
            return POINT{x - 3, row};
    }
    return std::nullopt;
}

} // namespace e2e
