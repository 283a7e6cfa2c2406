#include "stop_message.h"

#include "failure_limits.h"
#include "failure_path.h"
#include "failure_state.h"

#include <atomic>
#include <string_view>

namespace toolkit {

namespace {

// Another thread's windows are disabled by that thread itself: the request is left with every
// window of every other thread at once, without a wait (SendNotifyMessageA), and each thread
// that has a window of the toolkit's disables all of its windows as soon as it is back in its
// loop (its own message box among them, which shows enabled under a disabled owner). A thread
// that has failed too, or hangs, answers nothing, and a wait for each in turn would cost the
// stop message a bound per thread. Never EnableWindow on another thread's window: it waits,
// without a bound, for that thread to handle WM_ENABLE, and the thread may fail after it last
// answered. A window of a thread that has no window of the toolkit's stays as it is.
constexpr UINT answerMs = 200;
constexpr DWORD lookEveryMs = 5;

// Registered at start-up, so that the handling needs no call for it; 0 where that failed.
UINT disableYourWindows = 0;

BOOL CALLBACK disable(HWND hwnd, LPARAM) {
    if (IsWindowEnabled(hwnd))
        EnableWindow(hwnd, FALSE);
    return TRUE;
}

bool ofAnotherThreadOfThisProcess(HWND hwnd) {
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(hwnd, &process);
    return process == GetCurrentProcessId() && thread != GetCurrentThreadId();
}

BOOL CALLBACK askToDisable(HWND hwnd, LPARAM) {
    if (ofAnotherThreadOfThisProcess(hwnd))
        SendNotifyMessageA(hwnd, disableYourWindows, 0, 0);
    return TRUE;
}

BOOL CALLBACK findEnabled(HWND hwnd, LPARAM found) {
    if (ofAnotherThreadOfThisProcess(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

// Asks every other thread at once, then gives the threads that run their loops a moment, in all,
// to disable their windows before the box comes: a busy or hung one takes no input meanwhile.
void askOthersToDisable() {
    if (!disableYourWindows)
        return;
    EnumWindows(askToDisable, 0);
    for (const ULONGLONG since = GetTickCount64(); GetTickCount64() - since < answerMs;
         Sleep(lookEveryMs)) {
        bool enabled = false;
        EnumWindows(findEnabled, reinterpret_cast<LPARAM>(&enabled));
        if (!enabled)
            return;
    }
}

// The threads that show a stop message: the handling one, and the one that shows the last
// words for it. Each knows its own box from the box's creation on.
struct Showing {
    std::atomic<DWORD> thread{0};
    std::atomic<HWND> box{nullptr};
    std::atomic<UINT_PTR> beat{0}; // the timer of its beat
    // The box's own procedure, behind the one that sees its answer; none where it could not be
    // put in front of it.
    std::atomic<WNDPROC> boxProc{nullptr};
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

// In front of the box's own procedure, so that it sees every message of the box, sent or posted,
// whatever hook of the thread is running: the box counts as on screen from just before it shows,
// so that no failure while it is being shown finds it visible and not the failure's; and its
// answer is its OK, or its close, which the box turns into IDCANCEL. That is told before the box
// ends, so that what its end sets off (the owner's activation) is not handled again. A hide is
// no answer: the box is shown again.
LRESULT CALLBACK inFrontOfTheBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const Showing* mine = showingOnThisThread();
    const WNDPROC own = mine ? mine->boxProc.load() : nullptr;
    if (!own)
        return DefDlgProcW(hwnd, message, wParam, lParam);
    if (message == WM_WINDOWPOSCHANGING &&
        (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW))
        stopMessageIsOnScreen(hwnd);
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED &&
        (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        stopMessageIsDismissed();
    return CallWindowProcW(own, hwnd, message, wParam, lParam);
}

// The box is the one dialog that this thread makes while its hook is set: the program's own
// message boxes, made before, are never taken for it. Seen before the box handles its creation.
LRESULT CALLBACK watchForTheBox(int code, WPARAM wParam, LPARAM lParam) {
    Showing* mine = showingOnThisThread();
    if (code == HC_ACTION && mine) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent.message == WM_CREATE && !mine->box && isMessageBox(sent.hwnd)) {
            mine->box = sent.hwnd;
            mine->boxProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                sent.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inFrontOfTheBox)));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

bool keepTheStopMessageOnScreen(HWND box) {
    const Showing* mine = showingOnThisThread();
    if (!box || failure.dismissed || !IsWindow(box) || !mine || mine->box != box)
        return false;
    if (!mine->boxProc)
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
// installation report's edit box) is passed by, since it may fail again or never validate.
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

BOOL CALLBACK hideMenu(HWND hwnd, LPARAM) {
    char name[8];
    if (GetClassNameA(hwnd, name, sizeof name) == 6 && std::string_view(name) == "#32768")
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

LRESULT CALLBACK endTheMenuAtItsFirstLook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_MENU)
        EndMenu();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A menu's loop that this thread runs (the failure came from inside it) keeps the mouse: the box
// would take no click. The loop itself cannot end before the handling does, so the menu's hold on
// the mouse is let go the one way the system offers: a menu of the thread's own, tracked and
// ended at its loop's first look, gives up the hold as it ends. The menu is hidden.
void endTheMenu() {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    if (!GetGUIThreadInfo(GetCurrentThreadId(), &thread) || !(thread.flags & GUI_INMENUMODE))
        return;
    EndMenu();
    EnumThreadWindows(GetCurrentThreadId(), hideMenu, 0);
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return;
    HHOOK look =
        SetWindowsHookExA(WH_MSGFILTER, endTheMenuAtItsFirstLook, nullptr, GetCurrentThreadId());
    if (look && AppendMenuA(menu, MF_STRING, 1, "") &&
        PostMessageA(thread.hwndMenuOwner, WM_NULL, 0, 0))
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, thread.hwndMenuOwner, nullptr);
    if (look)
        UnhookWindowsHookEx(look);
    DestroyMenu(menu);
}

} // namespace

void prepareStopMessage() {
    disableYourWindows = RegisterWindowMessageA("FennoriaToolkitFailureDisablesYourWindows");
}

bool isAskedToDisableItsWindows(UINT message) {
    return disableYourWindows && message == disableYourWindows;
}

void disableThisThreadsWindows() {
    EnumThreadWindows(GetCurrentThreadId(), disable, 0);
}

bool aFailureIsBeingHandled() {
    return failure.handlingThread != 0;
}

bool isMessageBox(HWND hwnd) {
    char name[8];
    return GetClassNameA(hwnd, name, sizeof name) == 6 && std::string_view(name) == "#32770";
}

bool showStopMessage(HWND owner, const char* text) {
    // Without an owner, or shown by another thread than the windows', the box alone would leave
    // the program's windows enabled under it. This thread's first: while another thread's are
    // disabled, this one handles the messages sent to it, and its own windows must run no action.
    disableThisThreadsWindows();
    askOthersToDisable();
    // Neither unhooked nor killed: the process ends when the box is dismissed. Without the hooks
    // the watch learns of the box from its beat alone, and the box's loop hands out all it gets.
    Showing* mine = showOnThisThread();
    const UINT_PTR timer = SetTimer(nullptr, 0, stopMessageBeatMs, beat);
    if (mine) {
        mine->beat = timer;
        const DWORD me = GetCurrentThreadId();
        SetWindowsHookExA(WH_CALLWNDPROC, watchForTheBox, nullptr, me);
        SetWindowsHookExA(WH_GETMESSAGE, onlyTheStopMessage, nullptr, me);
    }
    endTheMenu();
    return MessageBoxA(owner, text, "Program Error", MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL) != 0;
}

void showStopMessageThenEnd(HWND owner, const char* text) {
    while (!showStopMessage(owner, text)) {
        endWhereTheHandlingCannotGoOn();
        Sleep(stopMessageRetryMs);
        if (owner && !IsWindow(owner))
            owner = nullptr; // a box whose owner is gone cannot be made
    }
    endAtOnce();
}

} // namespace toolkit
