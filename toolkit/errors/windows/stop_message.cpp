#include "stop_message.h"

#include "fatal_report.h"

#include <string_view>

namespace toolkit {

namespace {

// Another thread's window is disabled by that thread, which must be answering: a thread that has
// failed too waits for the end, answers no message and takes no input anyway. Meanwhile this
// thread handles no message sent to it.
constexpr UINT answerMs = 200;

enum class Whose : LPARAM { thisThread, otherThreads };

bool answers(HWND hwnd) {
    return SendMessageTimeoutA(hwnd, WM_NULL, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG, answerMs,
                               nullptr) != 0;
}

BOOL CALLBACK disableIfOurs(HWND hwnd, LPARAM whose) {
    DWORD process = 0;
    const bool mine = GetWindowThreadProcessId(hwnd, &process) == GetCurrentThreadId();
    if (process != GetCurrentProcessId() || !IsWindowEnabled(hwnd))
        return TRUE;
    if (static_cast<Whose>(whose) == Whose::thisThread ? mine : !mine && answers(hwnd))
        EnableWindow(hwnd, FALSE);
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

bool isMessageBox(HWND hwnd) {
    char name[8];
    return GetClassNameA(hwnd, name, sizeof name) == 6 && std::string_view(name) == "#32770";
}

void showStopMessage(HWND owner, const char* text) {
    // Without an owner, or shown by another thread than the windows', the box alone would leave
    // the program's windows enabled under it. This thread's first: while another thread's are
    // disabled, this one handles the messages sent to it, and its own windows must run no action.
    EnumWindows(disableIfOurs, static_cast<LPARAM>(Whose::thisThread));
    EnumWindows(disableIfOurs, static_cast<LPARAM>(Whose::otherThreads));
    // Not unhooked: the process ends when the box is dismissed.
    if (!SetWindowsHookExA(WH_CALLWNDPROCRET, watchForTheBox, nullptr, GetCurrentThreadId()))
        stopMessageIsOnScreen(); // the watch cannot see it: it must not end the process under it
    MessageBoxA(owner, text, "Program Error", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

} // namespace toolkit
