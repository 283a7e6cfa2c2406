#include "stop_message.h"

#include "fatal_report.h"

#include <string_view>

namespace toolkit {

namespace {

// Another thread's windows are disabled by that thread itself, asked through one of its windows
// within a bounded wait: a thread that has failed too waits for the end, answers no message and
// takes no input anyway. Never EnableWindow on another thread's window: it waits, without a
// bound, for that thread to handle WM_ENABLE, and the thread may fail after it last answered.
// Meanwhile this thread handles no message sent to it.
constexpr UINT answerMs = 200;

// Registered at start-up, so that the report needs no call for it; 0 where that failed.
UINT disableYourWindows = 0;

BOOL CALLBACK disable(HWND hwnd, LPARAM) {
    if (IsWindowEnabled(hwnd))
        EnableWindow(hwnd, FALSE);
    return TRUE;
}

BOOL CALLBACK askToDisableIfOthers(HWND hwnd, LPARAM) {
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(hwnd, &process);
    if (process == GetCurrentProcessId() && thread != GetCurrentThreadId() &&
        IsWindowEnabled(hwnd) && disableYourWindows)
        SendMessageTimeoutA(hwnd, disableYourWindows, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, answerMs,
                            nullptr);
    return TRUE;
}

// The box is the one dialog that this thread shows, and then hides, while the hook is set; the
// tooltips of the program's windows come and go meanwhile.
LRESULT CALLBACK watchForTheBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto& sent = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        const bool moved =
            sent.message == WM_WINDOWPOSCHANGING || sent.message == WM_WINDOWPOSCHANGED;
        const UINT flags = moved ? reinterpret_cast<const WINDOWPOS*>(sent.lParam)->flags : 0;
        if ((flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) && isMessageBox(sent.hwnd)) {
            if (sent.message == WM_WINDOWPOSCHANGED && (flags & SWP_SHOWWINDOW))
                stopMessageIsOnScreen();
            // Its OK: what the hiding sets off (the owner's activation) is not reported again.
            if (flags & SWP_HIDEWINDOW)
                stopMessageIsDismissed();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void prepareStopMessage() {
    disableYourWindows = RegisterWindowMessageA("FennoriaToolkitReportDisablesYourWindows");
}

bool isAskedToDisableItsWindows(UINT message) {
    return disableYourWindows && message == disableYourWindows;
}

void disableThisThreadsWindows() {
    EnumThreadWindows(GetCurrentThreadId(), disable, 0);
}

bool isMessageBox(HWND hwnd) {
    char name[8];
    return GetClassNameA(hwnd, name, sizeof name) == 6 && std::string_view(name) == "#32770";
}

void showStopMessage(HWND owner, const char* text) {
    // Without an owner, or shown by another thread than the windows', the box alone would leave
    // the program's windows enabled under it. This thread's first: while another thread's are
    // disabled, this one handles the messages sent to it, and its own windows must run no action.
    disableThisThreadsWindows();
    EnumWindows(askToDisableIfOthers, 0);
    // Not unhooked: the process ends when the box is dismissed.
    if (!SetWindowsHookExA(WH_CALLWNDPROCRET, watchForTheBox, nullptr, GetCurrentThreadId()))
        stopMessageIsOnScreen(); // the watch cannot see it: it must not end the process under it
    MessageBoxA(owner, text, "Program Error", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

} // namespace toolkit
