// A program that fails on purpose inside the action of its one button, in the way its command
// line names, for the tests of the runtime error handling. It starts up as the real program does.
#include "call_levels.h"
#include "dispatch_guard.h"
#include "error_record.h"
#include "failing_program_callbacks.h"
#include "failing_program_failure.h"
#include "failing_program_lines.h"
#include "gui.h"
#include "msgstop.h"
#include "startup.h"

#include <cstdint>
#include <map>
#include <source_location>
#include <stdexcept>
#include <string>
#include <windows.h>

namespace {
// Each failure runs in the action of the program's one button, unless it needs no main window.

void THROW_EXCEPTION(std::source_location from) {
    Procedure level("THROW_EXCEPTION", from);
    // Checked at compile time: __LINE__ - 1 is the line above, and it must equal the constant the
    // tests compare with. Adding or removing a line anywhere before it stops the build until the
    // constant follows.
    static_assert(__LINE__ - 1 == failingLine::throwException);
    throw std::runtime_error("Kaputt: <b> & \"c\"");
}

void ACCESS_VIOLATION(std::source_location from) {
    Procedure level("ACCESS_VIOLATION", from);
    static_assert(__LINE__ - 1 == failingLine::accessViolation);
    volatile std::uintptr_t nowhere = 0; // volatile: the compiler must not see the null pointer
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

void INTEGER_DIVISION(std::source_location from) {
    Procedure level("INTEGER_DIVISION", from);
    static_assert(__LINE__ - 1 == failingLine::integerDivision);
    // Both are volatile so that the division is really carried out at run time: with a plain
    // constant the compiler could fold or drop it, and no processor exception would come.
    volatile int zero = 0;
    volatile int quotient = 7 / zero;
    (void)quotient;
}

void DEFINE_TWICE(std::source_location from) {
    Procedure level("DEFINE_TWICE", from);
    const WindowDef form{
        .name = "Form_T", .title = "T", .col = 0, .row = 0, .width = 9, .height = 9};
    // This first definition is complete, closed by its ENDWINDOW, so the second one repeats
    // nothing but a name already defined.
    DEFINEMODALWINDOW(form);
    ENDWINDOW();
    DEFINEMODALWINDOW(form);
    static_assert(__LINE__ - 1 == failingLine::defineTwice);
}

void DIVIDE_AND_GO_ON(std::source_location from) {
    Procedure level("DIVIDE_AND_GO_ON", from);
    volatile double zero = 0;
    // The cast drops the decimals: a result of 0 is shown as "7 / 0 = 0", where to_string of the
    // double would give "0.000000".
    MSGSTOP("7 / 0 = " + std::to_string(static_cast<long long>(divide(7, zero))), "Division");
}

// A default argument is evaluated where the call stands, so each inner level records the line of
// the recursive call, while the outermost records what its caller passes. DEEP(2, from) has three
// levels open when it throws: one with the caller's line, two with the recursive one.
void DEEP(int depth, std::source_location from = std::source_location::current()) {
    Procedure level("DEEP", from);
    static_assert(__LINE__ - 1 == failingLine::deepest);
    if (depth == 0)
        throw std::runtime_error("Deep down");
    DEEP(depth - 1);
    static_assert(__LINE__ - 1 == failingLine::deeper);
}

// Tells the test that this process is about to fail, then waits until the test lets every such
// process go at once.
void waitForTheOthers() {
    // Both objects are opened, not created: the test must have made them before it starts this
    // process, which otherwise exits with code 3.
    HANDLE ready = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, togetherReady);
    HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, togetherGo);
    if (!ready || !go)
        ExitProcess(3);
    // Counted before the wait: a test that waits for the count before it sets the event would
    // otherwise never see this process arrive.
    ReleaseSemaphore(ready, 1, nullptr);
    WaitForSingleObject(go, INFINITE);
    CloseHandle(go);
    CloseHandle(ready);
}

// Keyed by the name on the command line. WinMain adds the kinds of the other headers before it
// looks a name up.
std::map<std::string, Failure> failures{
    {"exception", THROW_EXCEPTION},
    {"access", ACCESS_VIOLATION},
    {"intdivide", INTEGER_DIVISION},
    {"misuse", DEFINE_TWICE},
    {"divide", DIVIDE_AND_GO_ON},
    {"together",
     [](std::source_location from) {
         waitForTheOthers();
         DEEP(failingDepth, from);
     }},
};

// WinMain sets these three before MAIN runs. The button's action calls failure without testing it,
// which relies on WinMain returning early for an unknown name.
Failure failure = nullptr;
bool beforeMainWindow = false;
failing::Preparation preparation = nullptr;

// Opens a window of its own, as the real program's report button does.
void OPEN() {
    Procedure level("OPEN");
    DEFINEMODALWINDOW(
        {.name = "Form_O", .title = "Opened", .col = 150, .row = 300, .width = 200, .height = 100});
    ENDWINDOW();
    ACTIVATEWINDOW({"Form_O"});
}

BOOL CALLBACK takeWindow(HWND hwnd, LPARAM found) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    // Stops the enumeration at the first window, which is the one kept.
    return FALSE;
}

// Gives the first top-level window enumerated for this thread, or null if it has none, so MAIN
// asks right after defining its window and before it opens another.
HWND mainWindowOfThisThread() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), takeWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

void MAIN() {
    Procedure level("MAIN");
    // The failure gets this call's own line, since no button action exists yet. If it returns,
    // MAIN goes on to build the window as usual.
    if (beforeMainWindow)
        failure(std::source_location::current());
    static_assert(__LINE__ - 1 == failingLine::beforeMainWindow);
    DEFINEWINDOW({.name = "Win_1",
                  .title = "Failing Program",
                  .col = 100,
                  .row = 100,
                  .width = 300,
                  .height = 120});
    DEFINEBUTTON({.name = "Button_Fail", .col = 20, .row = 20, .caption = "Fail", .action = [] {
                      Procedure action("(b)MAIN");
                      // current() gives the line of this call inside the action, and the assertion
                      // below ties that line to the one the tests expect.
                      failure(std::source_location::current());
                      static_assert(__LINE__ - 1 == failingLine::action);
                  }});
    DEFINEBUTTON({.name = "Button_Open", .col = 140, .row = 20, .caption = "Open", .action = [] {
                      Procedure action("(b)MAIN");
                      OPEN();
                  }});
    ENDWINDOW();
    // Runs between definition and activation: a preparation may need the finished window, as
    // "waysin" looks up the "Fail" button in it, and a hook has to be in place before the window
    // is activated.
    if (preparation)
        preparation(mainWindowOfThisThread());
    ACTIVATEWINDOW({"Win_1"});
    static_assert(__LINE__ - 1 == failingLine::main);
}

} // namespace

// Below the lines that the tests name (failing_program_lines.h), which it must not move.
#include "failing_program_answers.h"
#include "failing_program_handling_failures.h"
#include "failing_program_held_box.h"
#include "failing_program_held_locks.h"
#include "failing_program_kinds.h"
#include "failing_program_misuse.h"
#include "failing_program_moments.h"
#include "failing_program_records.h"
#include "failing_program_refusals.h"
#include "failing_program_startup.h"
#include "failing_program_suspended_watch.h"
#include "failing_program_world.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    addFailureKinds(failures);
    addFailuresAtAwkwardMoments(failures);
    addHeldLockFailures(failures);
    addRecordFailures(failures);
    addMisuses(failures);
    addHandlerAnswers(failures);
    addHeldBoxFailures(failures);
    addHandlingFailures(failures);
    std::map<std::string, failing::Prepared> preparations;
    failing::addPreparations(preparations);
    failing::addRefusals(preparations);
    failing::addWorldPreparations(preparations);
    addHeldLockPreparations(preparations);
    addStartupFailures(failures, preparations, commandLine);
    std::string mode = commandLine;
    beforeMainWindow = mode == misuseBeforeMainWindow || mode == heapHeldBeforeMainWindow;
    // A preparation's name stands for two things, what to prepare and which failure follows. The
    // failure's name replaces the mode, so the lookups below work on that and no longer on the
    // command line.
    if (auto prepared = preparations.find(mode); prepared != preparations.end()) {
        preparation = prepared->second.prepare;
        mode = prepared->second.failure;
    }
    const bool suspendsTheWatch = mode.starts_with(watchSuspended);
    if (suspendsTheWatch) {
        keepTheNextThreadFromRunning();
        // std::size counts the terminating null of the array, hence the - 1: a prefix "abc" has
        // size 4, and "abcaccess" leaves "access". The prefix alone selects "unreadable".
        mode = mode == watchSuspended ? "unreadable" : mode.substr(std::size(watchSuspended) - 1);
    }
    auto chosen = failures.find(mode);
    // An unknown name ends the program before any window is made, with a code distinct from the 3
    // of a failed setup.
    if (chosen == failures.end())
        return 2;
    failure = chosen->second;
    ERRORSYS();
    if (suspendsTheWatch)
        makeSureTheWatchWasSuspended();
    toolkit::atDispatchBoundary([] { MAIN(); });
    return 0;
}
