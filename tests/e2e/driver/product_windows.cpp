/*
 * Fetches the report's text by finding the window, reading its edit box and only then asking it to
 * close.
 */
#include "product_windows.h"

#include "window_lookup.h"

#include <stdexcept>

namespace e2e {

std::string takeReport(const Process& process, HWND main, Millis timeout) {
    HWND window = waitForWindow(process, reportTitle, timeout);
    if (!window)
        throw std::runtime_error("no report window");
    HWND edit = child(window, "Edit");
    if (!edit)
        throw std::runtime_error("no edit box in the report window");
    std::string shown = utf8Text(edit);
    PostMessageA(window, WM_CLOSE, 0, 0);
    // Both are awaited: a vanished report window does not yet mean that the main window takes
    // input.
    if (!waitUntil([&] { return !IsWindow(window) && IsWindowEnabled(main); }))
        throw std::runtime_error("the report window did not close");
    return shown;
}

} // namespace e2e
