#include "failing_program_moments.h"

#include "call_levels.h"
#include "failing_program_callbacks.h"

#include <atomic>
#include <windows.h>

namespace {

using failing::startThread;

HANDLE bothGo = nullptr;

// The second thread holds a level of its own: whichever thread claims the handling, its levels
// show which one it was.
DWORD WINAPI failAlongside(void*) {
    Procedure level("FAIL_ALONGSIDE");
    WaitForSingleObject(bothGo, INFINITE);
    failing::writeToNowhere();
    return 0;
}

void TWO_THREADS(std::source_location from) {
    Procedure level("TWO_THREADS", from);
    bothGo = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE other = bothGo ? CreateThread(nullptr, 0, failAlongside, nullptr, 0, nullptr) : nullptr;
    if (!other)
        ExitProcess(3);
    SetEvent(bothGo);
    failing::writeToNowhere();
}

// Fails once more while the stop message is up: its loop hands the main window a message
// that was waiting for it, and the main window's procedure fails on it.
WNDPROC toolkitProc = nullptr;
constexpr UINT failAgain = WM_APP;

LRESULT CALLBACK failOnMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == failAgain)
        failing::writeToNowhere();
    return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
}

void FAIL_IN_HANDLING(std::source_location from) {
    Procedure level("FAIL_IN_HANDLING", from);
    HWND main = GetActiveWindow();
    toolkitProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(failOnMessage)));
    if (!toolkitProc || !PostMessageA(main, failAgain, 0, 0))
        ExitProcess(3);
    failing::writeToNowhere();
}

// Fails on another thread while the main window's thread goes on taking messages.
DWORD WINAPI failAlone(void*) {
    Sleep(100);
    failing::writeToNowhere();
    return 0;
}

// The main window's thread fails just after it answered a message that another thread sent it,
// as a thread does whose action, run by a click sent from another thread, fails: the worker's
// handling, which asks that thread to disable its windows, must not wait for it again.
std::atomic<bool> workerFails{false};

LRESULT CALLBACK failAfterAnswering(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == failAgain)
        failing::writeToNowhere();
    const LRESULT result = CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
    if (workerFails && InSendMessage() && !PostMessageA(hwnd, failAgain, 0, 0))
        ExitProcess(3);
    return result;
}

DWORD WINAPI failOnWorker(void*) {
    Procedure level("FAIL_ON_WORKER");
    Sleep(100);
    workerFails = true;
    failing::writeToNowhere();
    return 0;
}

void MAIN_FAILS_AFTER_ANSWERING(std::source_location from) {
    Procedure level("MAIN_FAILS_AFTER_ANSWERING", from);
    toolkitProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        GetActiveWindow(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(failAfterAnswering)));
    if (!toolkitProc)
        ExitProcess(3);
    startThread(failOnWorker);
}

void THREAD_FAILS(std::source_location from) {
    Procedure level("THREAD_FAILS", from);
    startThread(failAlone);
}

// The same while the main window's thread hangs in the action and answers nothing.
void HUNG_WINDOW(std::source_location from) {
    Procedure level("HUNG_WINDOW", from);
    startThread(failAlone);
    Sleep(INFINITE);
}

// Fails a while after the click, when the test has made another program's window the active one:
// a timer hands the main window the button's click once more, as a notification, which takes no
// focus and so does not activate it again. (A timer's own procedure would not do: the system
// swallows what fails in it.)
HWND clickedButton = nullptr;

void CALLBACK clickAgain(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    PostMessageA(GetParent(clickedButton), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(clickedButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(clickedButton));
}

BOOL CALLBACK takeFailButton(HWND hwnd, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = FindWindowExA(hwnd, nullptr, "Button", "Fail");
    return *reinterpret_cast<HWND*>(found) == nullptr;
}

void FAIL_LATER(std::source_location from) {
    Procedure level("FAIL_LATER", from);
    if (clickedButton)
        failing::writeToNowhere();
    EnumThreadWindows(GetCurrentThreadId(), takeFailButton,
                      reinterpret_cast<LPARAM>(&clickedButton));
    constexpr UINT whenInTheBackground = 1500;
    if (!clickedButton || !SetTimer(nullptr, 0, whenInTheBackground, clickAgain))
        ExitProcess(3);
}

} // namespace

void addFailuresAtAwkwardMoments(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"twothreads", TWO_THREADS},
        {"inhandling", FAIL_IN_HANDLING},
        {"threadfails", THREAD_FAILS},
        {"answersthenfails", MAIN_FAILS_AFTER_ANSWERING},
        {"hungwindow", HUNG_WINDOW},
        {"background", FAIL_LATER},
    });
}
