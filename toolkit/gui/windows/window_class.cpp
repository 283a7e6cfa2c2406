#include "window_class.h"

#include "dispatch_guard.h"
#include "exception_guard.h"
#include "failure_state.h"
#include "stop_message.h"
#include "system_failure.h"
#include "window_close.h"
#include "window_table.h"

namespace toolkit {

namespace {

constexpr wchar_t className[] = L"FennoriaToolkitWindow";

// Held now, or down in the input being handled: a multi-line edit box posts its close request
// while handling the key, and a quick tap may be released before that request is handled. The
// request comes before the key's release in the queue, so the thread's key state still has it.
bool escapeHeld() {
    return ((GetAsyncKeyState(VK_ESCAPE) | GetKeyState(VK_ESCAPE)) & 0x8000) != 0;
}

void onCommand(Window& window, WPARAM wParam, LPARAM lParam) {
    // A disabled window takes no input, not even a click posted to one of its buttons.
    if (HIWORD(wParam) != BN_CLICKED || !IsWindowEnabled(window.hwnd.get()))
        return;
    Control* control = window.findControl(reinterpret_cast<HWND>(lParam));
    if (!control || !control->action)
        return;
    // The action may define or destroy windows: run a copy, not the table's own.
    Action action = control->action;
    atDispatchBoundary(action);
}

void onActivate(Window& window, WPARAM wParam) {
    HWND hwnd = window.hwnd.get();
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd, focus))
            window.savedFocus = focus;
    } else if (!HIWORD(wParam) && window.savedFocus && IsWindow(window.savedFocus)) {
        SetFocus(window.savedFocus);
    }
}

LRESULT handleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Another thread's handling, about to show its stop message: every window of this thread.
    if (isAskedToDisableItsWindows(message)) {
        disableThisThreadsWindows();
        return 0;
    }
    // Under a handling the program's windows stay disabled to the end: one made now, and one that a
    // loop's or a dialog's end, or another program, enables again.
    if ((message == WM_CREATE || (message == WM_ENABLE && wParam)) && aFailureIsBeingHandled())
        EnableWindow(hwnd, FALSE);
    Window* window = windowTable().find(hwnd);
    if (!window)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_COMMAND:
        // Not while this thread handles its failure: a message sent from another thread meanwhile
        // would run an action under the handling, and a failure there, before the stop message is
        // up, would leave the handling to the last words.
        if (!failureIsHandledOnThisThread())
            onCommand(*window, wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        onActivate(*window, wParam);
        return 0;
    case WM_CLOSE:
        // A multi-line edit box turns Esc into a close request of its window: Esc never closes.
        if (!escapeHeld() && IsWindowEnabled(hwnd))
            releaseWindow(*window);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// However the message came in, a failure while handling it is handled.
LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return guarded([&] { return handleMessage(hwnd, message, wParam, lParam); });
}

} // namespace

const wchar_t* toolkitWindowClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = className;
        return RegisterClassExW(&wc) != 0;
    }();
    if (!registered)
        windowRegistrationFailed();
    return className;
}

} // namespace toolkit
