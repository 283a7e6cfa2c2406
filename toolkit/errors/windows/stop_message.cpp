#include "stop_message.h"

#include "report_limits.h"
#include "report_state.h"

#include <atomic>
#include <iterator>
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
// How the toolkit's windows answer it, which no other window's procedure does.
constexpr LRESULT disabledAsAsked = 0x46544B;

BOOL CALLBACK disable(HWND hwnd, LPARAM) {
    if (IsWindowEnabled(hwnd))
        EnableWindow(hwnd, FALSE);
    return TRUE;
}

// Thread ids, without the heap.
struct Threads {
    DWORD ids[64];
    std::size_t count = 0;
    bool contain(DWORD thread) const {
        for (std::size_t i = 0; i < count; ++i)
            if (ids[i] == thread)
                return true;
        return false;
    }
    void add(DWORD thread) {
        if (count < std::size(ids))
            ids[count++] = thread;
    }
};

// The other threads of the process as the request reaches them: those that answered for their
// windows are not asked again; those that did not answer in time (failed, or busy for a moment)
// have the request left with each of their windows, without a wait, and a busy one disables its
// windows as soon as it comes back to its loop.
struct ThreadsAsked {
    Threads answered;
    Threads late;
};

// Every window of another thread until that thread has answered: any of them may be the
// toolkit's, which answers for the thread, enabled or not (a thread whose windows are disabled
// under its own message box still shows that box enabled).
BOOL CALLBACK askToDisableIfOthers(HWND hwnd, LPARAM asked) {
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(hwnd, &process);
    auto& threads = *reinterpret_cast<ThreadsAsked*>(asked);
    if (process != GetCurrentProcessId() || thread == GetCurrentThreadId() || !disableYourWindows ||
        threads.answered.contain(thread))
        return TRUE;
    if (!threads.late.contain(thread)) {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutA(hwnd, disableYourWindows, 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG,
                                answerMs, &answer)) {
            if (answer == static_cast<DWORD_PTR>(disabledAsAsked))
                threads.answered.add(thread);
            return TRUE;
        }
        threads.late.add(thread);
    }
    // Left with the window, also with the one that did not answer: a thread taken for hung was
    // never sent the request. Where even that fails, the thread can be asked no other way.
    SendNotifyMessageA(hwnd, disableYourWindows, 0, 0);
    return TRUE;
}

// The threads that show a stop message: the reporting one, and the one that shows the last
// words for it. Each knows its own box from the box's creation on.
struct Showing {
    std::atomic<DWORD> thread{0};
    std::atomic<HWND> box{nullptr};
    std::atomic<UINT_PTR> beat{0};       // the timer of its beat
    std::atomic<bool> answerSeen{false}; // its hook is set, which sees the box's answer
};

Showing showing[2];

Showing* showingOnThisThread() {
    const DWORD me = GetCurrentThreadId();
    for (Showing& s : showing)
        if (s.thread == me)
            return &s;
    return nullptr;
}

Showing* showOnThisThread() {
    if (Showing* mine = showingOnThisThread())
        return mine;
    for (Showing& s : showing) {
        DWORD none = 0;
        if (s.thread.compare_exchange_strong(none, GetCurrentThreadId()))
            return &s;
    }
    return nullptr;
}

// The box is the one dialog that this thread makes while its hook is set: the program's own
// message boxes, made before, are never taken for it. Seen before each message reaches the box.
LRESULT CALLBACK watchForTheBox(int code, WPARAM wParam, LPARAM lParam) {
    Showing* mine = showingOnThisThread();
    if (code == HC_ACTION && mine) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        HWND box = mine->box;
        if (sent.message == WM_CREATE && !box && isMessageBox(sent.hwnd))
            mine->box = sent.hwnd;
        if (box && sent.hwnd == box) {
            if (sent.message == WM_WINDOWPOSCHANGED &&
                (reinterpret_cast<const WINDOWPOS*>(sent.lParam)->flags & SWP_SHOWWINDOW))
                stopMessageIsOnScreen(box);
            // Its OK, or its close, which the box turns into IDCANCEL: its one answer. Told before
            // the box ends, so that what its end sets off (the owner's activation) is not reported
            // again. A hide is no answer: the box is shown again.
            if (sent.message == WM_COMMAND && HIWORD(sent.wParam) == BN_CLICKED &&
                (LOWORD(sent.wParam) == IDOK || LOWORD(sent.wParam) == IDCANCEL))
                stopMessageIsDismissed();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool keepTheStopMessageOnScreen(HWND box) {
    const Showing* mine = showingOnThisThread();
    if (!box || report.dismissed || !IsWindow(box) || !mine || mine->box != box)
        return false;
    if (!mine->answerSeen)
        return IsWindowVisible(box);
    if (IsIconic(box))
        ShowWindow(box, SW_RESTORE);
    else if (!IsWindowVisible(box))
        ShowWindow(box, SW_SHOW);
    if (!MonitorFromWindow(box, MONITOR_DEFAULTTONULL)) {
        RECT rect;
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        if (GetWindowRect(box, &rect) &&
            GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
            const RECT& work = monitor.rcWork;
            SetWindowPos(box, nullptr, (work.left + work.right - (rect.right - rect.left)) / 2,
                         (work.top + work.bottom - (rect.bottom - rect.top)) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    return true;
}

namespace {

void CALLBACK beat(HWND, UINT, UINT_PTR, DWORD) {
    stopMessageBeats();
    if (const Showing* mine = showingOnThisThread())
        keepTheStopMessageOnScreen(mine->box);
}

// A window is drawn by its class's own procedure, as the toolkit's and the system's controls
// draw: a procedure of the program's in front of it (a subclass, such as the tooltip's of the
// report's edit box) is passed by, since it may fail again or never validate.
void drawByItsClass(HWND hwnd) {
    if (IsWindowUnicode(hwnd)) {
        const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(hwnd, GCLP_WNDPROC));
        if (own)
            CallWindowProcW(own, hwnd, WM_PAINT, 0, 0);
    } else {
        const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrA(hwnd, GCLP_WNDPROC));
        if (own)
            CallWindowProcA(own, hwnd, WM_PAINT, 0, 0);
    }
    ValidateRect(hwnd, nullptr); // else it comes back at once, for ever
}

// While this thread shows the stop message, whatever loop runs on it hands out the box's own
// messages and the beat alone: a quit in the queue would end the box's loop, and what else waits
// there (a posted message, a timer) may fail again or recurse without end on what is left of the
// stack. The program's windows are still drawn as they were, each by its class.
LRESULT CALLBACK onlyTheStopMessage(int code, WPARAM removed, LPARAM lParam) {
    Showing* mine = showingOnThisThread();
    if (code == HC_ACTION && mine) {
        MSG& msg = *reinterpret_cast<MSG*>(lParam);
        HWND box = mine->box;
        const bool itsOwn = box && msg.hwnd && (msg.hwnd == box || IsChild(box, msg.hwnd));
        // By its timer: the system may hand the timer's routine over as a handle of its own.
        const bool itsBeat = msg.message == WM_TIMER && !msg.hwnd && msg.wParam == mine->beat;
        if (!itsOwn && !itsBeat) {
            if (msg.message == WM_PAINT && msg.hwnd)
                drawByItsClass(msg.hwnd);
            msg = MSG{};
        }
    }
    return CallNextHookEx(nullptr, code, removed, lParam);
}

} // namespace

void prepareStopMessage() {
    disableYourWindows = RegisterWindowMessageA("FennoriaToolkitReportDisablesYourWindows");
}

bool isAskedToDisableItsWindows(UINT message) {
    return disableYourWindows && message == disableYourWindows;
}

LRESULT disableThisThreadsWindows() {
    EnumThreadWindows(GetCurrentThreadId(), disable, 0);
    return disabledAsAsked;
}

bool aReportIsUnderWay() {
    return report.reporter != 0;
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
    ThreadsAsked asked;
    EnumWindows(askToDisableIfOthers, reinterpret_cast<LPARAM>(&asked));
    // Neither unhooked nor killed: the process ends when the box is dismissed. Without the hooks
    // the watch learns of the box from its beat alone, and the box's loop hands out all it gets.
    Showing* mine = showOnThisThread();
    const UINT_PTR timer = SetTimer(nullptr, 0, stopMessageBeatMs, beat);
    if (mine) {
        mine->beat = timer;
        const DWORD me = GetCurrentThreadId();
        mine->answerSeen = SetWindowsHookExA(WH_CALLWNDPROC, watchForTheBox, nullptr, me);
        SetWindowsHookExA(WH_GETMESSAGE, onlyTheStopMessage, nullptr, me);
    }
    MessageBoxA(owner, text, "Program Error", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}

} // namespace toolkit
