#include "failing_program_handling_failures.h"

#include "call_levels.h"
#include "error_handler.h"
#include "error_record.h"
#include "failing_program_callbacks.h"
#include "failing_program_held_locks.h"
#include "failure_kinds.h"
#include "failure_memory.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <windows.h>

namespace {

// A thread of the program's own, which runs until the process ends.
void startThread(LPTHREAD_START_ROUTINE routine) {
    CloseHandle(failing::startThread(routine));
}

HANDLE madeEvent() {
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!event)
        ExitProcess(3);
    return event;
}

// Written to, so that the compiler keeps the request.
__attribute__((noipa)) void use(std::string& text) {
    text[0] = 'x';
}

// A request of the size, made and dropped at once.
void scratch(std::size_t size) {
    std::string text(size, ' ');
    use(text);
}

// A what() that makes its text when asked, on the failure's path: first a scratch text larger
// than the whole memory set aside, which the C runtime's heap gives; then, while another thread
// keeps that heap, two of three quarters of the memory, made and dropped in turn. Both fit only
// where the request that did not fit took nothing and the block handed out last was given back;
// the handling's own requests come after them.
struct TextMadeWhenAsked : std::exception {
    const char* what() const noexcept override {
        static std::atomic<bool> asked{false};
        if (!asked.exchange(true)) {
            scratch(toolkit::failureMemorySize);
            keepTheRuntimesHeap();
            scratch(toolkit::failureMemorySize / 4 * 3);
            scratch(toolkit::failureMemorySize / 4 * 3);
        }
        return "Made when asked";
    }
};

void WHAT_ALLOCATES(std::source_location from) {
    Procedure level("WHAT_ALLOCATES", from);
    throw TextMadeWhenAsked();
}

// The program's own handler in front of the toolkit's, as one that keeps a log of its own: it
// reads the text of a C++ exception's record where that text was freed, and fails, after the
// record was made; any other record it hands on.
HandlerAnswer failOnTheRecordsOfCxx(const ErrorRecord& record) {
    const auto* subSystem = std::get_if<std::string>(&record.SubSystem);
    if (subSystem && *subSystem == runtimeEnd::cxx) {
        // volatile: the compiler must not see where it points
        volatile auto freed = reinterpret_cast<std::uintptr_t>(failing::unmapped);
        (void)*reinterpret_cast<const volatile char*>(freed);
    }
    return DEFERROR(record);
}

void HANDLER_FAILS(std::source_location from) {
    Procedure level("HANDLER_FAILS", from);
    installErrorHandler(failOnTheRecordsOfCxx);
    throw std::runtime_error("Handed to a handler that fails");
}

// The handling made on the spare stack fails before its text is there: a level whose name cannot
// be read, in a thread whose stack then runs out.
void OVERFLOW_UNREADABLE(std::source_location from) {
    Procedure level("OVERFLOW_UNREADABLE", from);
    Procedure unreadable(std::string_view(failing::unmapped, 8));
    failing::overflowTheStack();
}

// The main window's thread claims its handling. The first message that reaches the main window
// after the claim, while the window still reads as enabled (WM_CANCELMODE, which disabling it
// sends first), has a hook of the thread's own let another thread of the program click "Open",
// whose action opens a window, and handle the messages sent to the thread until that click was
// answered.
HWND mainWindow = nullptr;
HWND openButton = nullptr;
HANDLE clickerWaits = nullptr;
HANDLE clickNow = nullptr;
HANDLE clickAnswered = nullptr;
std::atomic<bool> clicked{false};
// How long the clicking thread waits for its answer.
constexpr UINT clickAnswerMs = 2000;

DWORD WINAPI clickOpen(void*) {
    SetEvent(clickerWaits);
    WaitForSingleObject(clickNow, INFINITE);
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(mainWindow, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(openButton), BN_CLICKED),
                        reinterpret_cast<LPARAM>(openButton), SMTO_NORMAL, clickAnswerMs, &answer);
    SetEvent(clickAnswered);
    return 0;
}

void handleSentMessagesUntil(HANDLE done) {
    constexpr DWORD recheckMs = 50;
    while (WaitForSingleObject(done, 0) == WAIT_TIMEOUT) {
        MsgWaitForMultipleObjects(1, &done, FALSE, recheckMs, QS_SENDMESSAGE);
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

LRESULT CALLBACK clickAsItIsDisabled(int code, WPARAM wParam, LPARAM lParam) {
    if (code != HC_ACTION)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (sent.hwnd == mainWindow && sent.message == WM_CANCELMODE && !clicked.exchange(true)) {
        // Disabled already, the window would drop the click anyway: the test would show nothing.
        if (!IsWindowEnabled(mainWindow))
            ExitProcess(3);
        SetEvent(clickNow);
        handleSentMessagesUntil(clickAnswered);
    }
    // The box made before the click: the moment was missed, and the test would show nothing.
    if (sent.message == WM_INITDIALOG && !clicked)
        ExitProcess(3);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

BOOL CALLBACK takeWindowWithOpen(HWND hwnd, LPARAM) {
    openButton = FindWindowExA(hwnd, nullptr, "Button", "Open");
    mainWindow = openButton ? hwnd : nullptr;
    return openButton == nullptr;
}

void CLICK_IN_HANDLING(std::source_location from) {
    Procedure level("CLICK_IN_HANDLING", from);
    EnumThreadWindows(GetCurrentThreadId(), takeWindowWithOpen, 0);
    clickNow = madeEvent();
    clickAnswered = madeEvent();
    if (!mainWindow ||
        !SetWindowsHookExA(WH_CALLWNDPROC, clickAsItIsDisabled, nullptr, GetCurrentThreadId()))
        ExitProcess(3);
    // Waiting before the failure comes: its start does not meet the failure's handling.
    clickerWaits = madeEvent();
    startThread(clickOpen);
    WaitForSingleObject(clickerWaits, INFINITE);
    failing::writeToNowhere();
}

} // namespace

void addHandlingFailures(std::map<std::string, Failure>& failures) {
    failures.insert({
        {"whatallocates", WHAT_ALLOCATES},
        {"handlerfails", HANDLER_FAILS},
        {"overflowunreadable", OVERFLOW_UNREADABLE},
        {"clickinhandling", CLICK_IN_HANDLING},
    });
}
