// Activation and the message loop; a modal window's loop runs nested in the call that opened it.
#include "call_levels.h"
#include "failure_path.h"
#include "misuse.h"
#include "stop_message.h"
#include "window_close.h"
#include "window_table.h"

#include <stdexcept>
#include <string>

using namespace toolkit;

namespace {

void runMessageLoop() {
    // Made at start-up; should that have failed, once more before the first message is handled.
    startTheFailureWatch();
    for (;;) {
        MSG msg;
        const BOOL result = GetMessageA(&msg, nullptr, 0, 0);
        // Under a handling the loop never ends: its end would enable the windows below it again,
        // and the main window's would end the program, before the failure's message and entry.
        if (result == 0 && aFailureIsBeingHandled())
            continue;
        if (result == 0)
            return;
        // Not for a loop over all of the thread's windows: a failure of the system itself, which
        // is handled rather than taken for the end of the loop.
        if (result == -1)
            throw std::runtime_error("GetMessageA failed: " + std::to_string(GetLastError()));
        // Keyboard input passes first through its window's dialog navigation.
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (root && windowTable().find(root) && IsDialogMessageA(root, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

HWND firstTabStop(HWND hwnd) {
    return GetNextDlgTabItem(hwnd, nullptr, FALSE);
}

void setOthersEnabled(const Window& window, bool enabled) {
    windowTable().forEach([&](Window& other) {
        if (&other != &window && other.hwnd)
            EnableWindow(other.hwnd.get(), enabled);
    });
}

Window& activatable(std::string_view name) {
    Window* window = windowTable().find(name);
    if (!window)
        MSGTOOLKITERROR("Window: " + std::string(name) + " is not defined. Program terminated");
    if (windowTable().defining())
        MSGTOOLKITERROR(
            "ACTIVATE WINDOW: DEFINE WINDOW Structure is not closed. Program terminated");
    if (window->active)
        MSGTOOLKITERROR("Window: " + std::string(name) + " already active. Program terminated");
    return *window;
}

void show(Window& window) {
    window.active = true;
    HWND hwnd = window.hwnd.get();
    window.savedFocus = firstTabStop(hwnd);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    if (window.savedFocus)
        SetFocus(window.savedFocus);
}

void runModal(Window& window) {
    Window* owner = windowTable().main();
    HWND ownerFocus = GetFocus();
    if (owner && ownerFocus && IsChild(owner->hwnd.get(), ownerFocus))
        owner->savedFocus = ownerFocus;
    setOthersEnabled(window, false);
    show(window);
    runMessageLoop();
    setOthersEnabled(window, true);
    if (owner) {
        SetActiveWindow(owner->hwnd.get());
        if (owner->savedFocus && IsWindow(owner->savedFocus))
            SetFocus(owner->savedFocus);
    }
    windowTable().remove(window); // destroys the window, its tooltip and its font; frees the names
}

} // namespace

void ACTIVATEWINDOW(std::initializer_list<std::string_view> names, std::source_location from) {
    NativeRoutine level("_ACTIVATEWINDOW", from);
    for (std::string_view name : names) {
        Window& window = activatable(name);
        if (window.modal) {
            runModal(window);
            return;
        }
        show(window);
    }
    runMessageLoop();
}

void DOMETHOD(std::string_view windowName, std::string_view method, std::source_location from) {
    NativeRoutine level("DOMETHOD", from);
    Window* window = windowTable().find(windowName);
    if (!window)
        MSGTOOLKITERROR("Window: " + std::string(windowName) +
                        " is not defined. Program terminated");
    if (method == "Release")
        releaseWindow(*window);
}
