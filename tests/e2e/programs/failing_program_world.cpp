#include "failing_program_world.h"

#include "call_levels.h"
#include "exception_guard.h"
#include "gui.h"
#include "msgstop.h"
#include "system_failure.h"

#include <string>

namespace failing {

namespace {

WNDPROC toolkitProc = nullptr;
bool failOnTheNextBox = false;
bool failWhenTheMenuWaits = false;

// A hook of the program's own on the main window's thread, made before any failure's, as
// accessibility tools and input methods make them: it fails, inside the toolkit's frame as the
// program's own procedures run, once the next message box it sees is shown, before the box has
// handled that.
LRESULT CALLBACK failAsTheBoxIsShown(int code, WPARAM wParam, LPARAM lParam) {
    const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && failOnTheNextBox && sent.message == WM_WINDOWPOSCHANGED &&
        (reinterpret_cast<const WINDOWPOS*>(sent.lParam)->flags & SWP_SHOWWINDOW)) {
        char name[8];
        if (GetClassNameA(sent.hwnd, name, sizeof name) == 6 && std::string(name) == "#32770") {
            failOnTheNextBox = false;
            toolkit::guarded([] { writeToNowhere(); });
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI failAtOnce(void*) {
    Procedure level("WORLD_THREAD");
    writeToNowhere();
    return 0;
}

HANDLE windowMade = nullptr;

// A window that answers nothing: the thread never looks at its queue. Made by one thread at a
// time: under Wine, threads that make their first window at the same moment corrupt the heap of
// Wine's own Unix side now and then (glibc then ends the process), whatever the program.
DWORD WINAPI ownAWindowAndSleep(void*) {
    static SRWLOCK oneAtATime = SRWLOCK_INIT;
    AcquireSRWLockExclusive(&oneAtATime);
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ReleaseSRWLockExclusive(&oneAtATime);
    if (!window)
        ExitProcess(3);
    ReleaseSemaphore(windowMade, 1, nullptr);
    Sleep(INFINITE);
    return 0;
}

LRESULT startTheThreadsWithWindows() {
    windowMade = CreateSemaphoreA(nullptr, 0, threadsWithWindows, nullptr);
    if (!windowMade)
        ExitProcess(3);
    for (int thread = 0; thread < threadsWithWindows; ++thread)
        CloseHandle(startThread(ownAWindowAndSleep));
    for (int thread = 0; thread < threadsWithWindows; ++thread)
        if (WaitForSingleObject(windowMade, 10000) != WAIT_OBJECT_0)
            ExitProcess(3);
    return threadsWithWindows;
}

std::string manyLines() {
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += "Zeile " + std::to_string(line) + ": Wert\r\n";
    return text;
}

void OPEN_TEXT() {
    Procedure level("OPEN_TEXT");
    static const std::string text = manyLines();
    DEFINEMODALWINDOW({.name = "Form_Text",
                       .title = textWindowTitle,
                       .col = 420,
                       .row = 80,
                       .width = 300,
                       .height = 400});
    DEFINEEDITBOX({.name = "Edit_Text",
                   .col = 10,
                   .row = 10,
                   .width = 260,
                   .height = 340,
                   .text = text,
                   .tooltip = "Markierten Text mit Strg-C kopieren"});
    ENDWINDOW();
    ACTIVATEWINDOW({"Form_Text"});
}

LRESULT CALLBACK inFrontOfTheToolkit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case threadFailsNow:
        CloseHandle(startThread(failAtOnce));
        return 0;
    case threadFailsWhileBusy:
        CloseHandle(startThread(failAtOnce));
        Sleep(busyForAMomentMs);
        return 0;
    case toolkitGivesUp:
        toolkit::windowCreationFailed();
    case releaseTheMainWindow:
        DOMETHOD("Win_1", "Release");
        return 0;
    case openTheTextWindow:
        OPEN_TEXT();
        return 0;
    case ownBoxNow:
        MSGSTOP("Error creating TReg32 object (-1)", worldOwnBoxTitle);
        return 0;
    case failHereNow:
        writeToNowhere();
        return 0;
    case failInTheMenu:
        failWhenTheMenuWaits = true;
        return 0;
    case WM_ENTERIDLE:
        if (wParam == MSGF_MENU && failWhenTheMenuWaits) {
            failWhenTheMenuWaits = false;
            toolkit::guarded([] { writeToNowhere(); });
        }
        return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
    case startThreadsWithWindows:
        return startTheThreadsWithWindows();
    case failAsTheNextBoxIsShown:
        failOnTheNextBox = true;
        return 0;
    default:
        return CallWindowProcA(toolkitProc, hwnd, message, wParam, lParam);
    }
}

void takeTheWorldsMessages(HWND main) {
    toolkitProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(inFrontOfTheToolkit)));
    if (!toolkitProc ||
        !SetWindowsHookExA(WH_CALLWNDPROC, failAsTheBoxIsShown, nullptr, GetCurrentThreadId()))
        ExitProcess(3);
}

} // namespace

void addWorldPreparations(std::map<std::string, Prepared>& preparations) {
    preparations.insert({{worldActs, {takeTheWorldsMessages}}});
}

} // namespace failing
