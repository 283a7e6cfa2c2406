// The runtime error handling where a failure meets the system's own machinery: the ways a message
// reaches the program, exceptions that others raise and handle, the process's end, handlings that
// cannot be completed, and the stop message's hold on the program's windows.
#include "failing_program_callbacks.h"
#include "failing_program_held_box.h"
#include "failing_program_suspended_watch.h"
#include "failure_checks.h"
#include "failure_limits.h"
#include "files.h"
#include "processes.h"
#include "window_lookup.h"
#include "x_input.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

const std::string accessViolation = "Error WIN32/3221225477  Access violation: write";

// One way for a message to reach the program's main window; the toolkit's own handling of it
// runs the failing button's action.
struct WayIn {
    const char* name;
    void (*deliver)(const FailingProgram& program, const ForeignWindow& foreign);
};

// Arms the program's window for the way in, before the test goes on.
void arm(const FailingProgram& program, UINT way) {
    ASSERT_TRUE(SendMessageTimeoutA(program.window, way, 0, 0, SMTO_NORMAL, 5000, nullptr));
}

void PrintTo(const WayIn& way, std::ostream* os) {
    *os << way.name;
}

class WaysIn : public testing::TestWithParam<WayIn> {};

TEST_P(WaysIn, FailureInTheHandlingIsLoggedAndShown) {
    ScratchFolder folder;
    ForeignWindow foreign;
    FailingProgram program("waysin", folder.windowsPath());
    ASSERT_TRUE(program.button);
    GetParam().deliver(program, foreign);
    expectOneStopMessageAndEntry(program.process, folder, accessViolation, "ACCESS_VIOLATION");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, WaysIn,
    testing::Values(
        WayIn{"posted",
              [](const FailingProgram& program, const ForeignWindow&) {
                  program.pressButton();
              }},
        WayIn{"sent_from_its_own_thread",
              [](const FailingProgram& program, const ForeignWindow&) {
                  PostMessageA(program.window, failing::sendFromThisThread, 0, 0);
              }},
        WayIn{"sent_from_another_of_its_threads",
              [](const FailingProgram& program, const ForeignWindow&) {
                  PostMessageA(program.window, failing::sendFromAnotherThread, 0, 0);
              }},
        // As automation, remote-support and accessibility tools click: the sender waits.
        WayIn{"sent_from_another_process",
              [](const FailingProgram& program, const ForeignWindow&) {
                  SendMessageTimeoutA(program.button, BM_CLICK, 0, 0, SMTO_NORMAL, 500, nullptr);
              }},
        WayIn{"sent_by_the_system_on_activation",
              [](const FailingProgram& program, const ForeignWindow& foreign) {
                  foreign.activate();
                  arm(program, failing::failOnActivation);
                  ASSERT_TRUE(waitUntil([&] { return activeOf(program.process) == nullptr; }));
                  SetForegroundWindow(program.window);
              }},
        WayIn{"sent_by_the_system_on_deactivation",
              [](const FailingProgram& program, const ForeignWindow& foreign) {
                  // Made the active one here: the program takes it as it starts, but the test's
                  // own window, made before, may still take it back as that thread runs on.
                  SetForegroundWindow(program.window);
                  ASSERT_TRUE(waitUntil([&] { return activeOf(program.process) != nullptr; }));
                  arm(program, failing::failOnDeactivation);
                  foreign.activate();
              }},
        WayIn{"sent_by_the_system_on_destruction",
              [](const FailingProgram& program, const ForeignWindow&) {
                  PostMessageA(program.window, failing::failOnDestruction, 0, 0);
              }}),
    [](const auto& info) { return std::string(info.param.name); });

// A hook of the program's thread raises and handles an access violation and an MSVC C++
// exception at every window's creation, activation and focus: the program works on, and its
// handling is its own, owned by its main window.
TEST(OthersExceptions, HandledByOthersAreNoFailure) {
    ScratchFolder folder;
    FailingProgram program("hooked", folder.windowsPath());
    PostMessageA(child(program.window, "Button", "Open"), BM_CLICK, 0, 0);
    HWND opened = waitForWindow(program.process, "Opened");
    ASSERT_TRUE(opened) << "the program did not work on";
    PostMessageA(opened, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(opened); }));
    EXPECT_TRUE(program.process.running());
    EXPECT_FALSE(readFile(folder.log())) << "logged";

    program.pressButton();
    const FailureCase failure = accessViolationCase();
    expectStopMessageAndExit(program, failure.stopText());
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
              logHeader() + failure.entry());
}

// Presses OK on the access violation's stop message: the process has ended with exit code 0
// within the time, its one entry logged.
void okEndsWithin(const FailingProgram& program, const ScratchFolder& folder, Millis time) {
    HWND box = waitForWindowOfClass(program.process, "#32770");
    ASSERT_TRUE(box) << "no stop message";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.process.waitExit(time), 0u) << "not ended in time after OK";
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
              logHeader() + accessViolationCase().entry());
}

// A DLL's detach routine that raises an exception when the process ends, handled or not, or that
// waits: the end after OK runs none of them, the normal end runs each.
class TheEnd : public testing::TestWithParam<const char*> {};

TEST_P(TheEnd, AfterTheFailureNothingRunsOnceOkIsPressed) {
    ScratchFolder folder;
    FailingProgram program(GetParam(), folder.windowsPath());
    program.pressButton();
    okEndsWithin(program, folder, 1s);
}

TEST_P(TheEnd, TheNormalEndIsUnchanged) {
    ScratchFolder folder;
    FailingProgram program(GetParam(), folder.windowsPath());
    PostMessageA(program.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.process.waitExit(), 0u);
    EXPECT_FALSE(readFile(folder.log())) << "logged";
}

INSTANTIATE_TEST_SUITE_P(Routines, TheEnd, testing::Values("endhandled", "endfails", "endwaits"),
                         [](const auto& info) { return std::string(info.param); });

// The program fails once more as the stop message's OK gives the activation back: it ends all the
// same.
TEST(AfterOk, AFailureEndsAtOnce) {
    ScratchFolder folder;
    ForeignWindow foreign;
    FailingProgram program("waysin", folder.windowsPath());
    foreign.activate();
    arm(program, failing::failOnEveryActivation);
    ASSERT_TRUE(waitUntil([&] { return activeOf(program.process) == nullptr; }));
    SetForegroundWindow(program.window);
    okEndsWithin(program, folder, 2s);
}

// A handling that cannot be completed: no stop message, but the end within the watch's bound, and
// no part of an entry in the log.
class BlockedHandling : public testing::TestWithParam<const char*> {};

TEST_P(BlockedHandling, EndWithExitCodeZeroWithoutPartialEntry) {
    ScratchFolder folder;
    FailingProgram program(GetParam(), folder.windowsPath());
    // A click once the program is up; one before it was idle: ClickedBeforeTheFirstIdle….
    ASSERT_EQ(WaitForInputIdle(program.process.handle(), 10000), 0u);
    program.pressButton();
    expectEndWithoutPartialEntry(program, folder);
}

// A second thread fails holding the heap's lock while the first is handled; the handling fails
// before its text is there, and the thread that shows the fixed text fails in turn; a thread that
// never fails holds the heap's lock, or the loader lock, and sleeps, so that only the failure's
// watch is left to end it, also where the stack ran out before the handling was claimed; the stop
// message's box can never be made, and is tried again until the watch ends the handling; the
// second thread fails holding the heap's lock where the watch never ran, so that only that
// thread's own look at the handling ends it.
INSTANTIATE_TEST_SUITE_P(Blocked, BlockedHandling,
                         testing::Values("heapheld", "lastwords", "heapasleep", "loaderasleep",
                                         "overflowheapasleep", "boxrefused",
                                         "watchsuspendedheapheld"),
                         [](const auto& info) { return std::string(info.param); });

// Before the main window: the watch, made at start-up, and the second failing thread's own wait
// for the end both bound the blocked handling.
TEST(BlockedHandling, BeforeTheMainWindowABlockedHandlingEnds) {
    ScratchFolder folder;
    FailingProgram program("heapheldfirst", folder.windowsPath(), false);
    expectEndWithoutPartialEntry(program, folder);
}

// A click that comes before the program was ever idle, as an automation tool's can: the watch is
// there all the same, and ends the handling that a sleeping thread's heap lock blocks.
TEST(BlockedHandling, ClickedBeforeTheFirstIdleTheWatchEndsIt) {
    ScratchFolder folder;
    FailingProgram program("heapasleepclickedfirst", folder.windowsPath(), false);
    expectEndWithoutPartialEntry(program, folder);
}

// The watch's thread was made but never ran: the handling that fails before its stop message's
// text is there shows the last words on a thread of its own, not through the absent watch. The
// program makes sure that the thread it suspended is the watch, and names it.
TEST(BlockedHandling, AWatchThatNeverRanIsNotAskedForTheLastWords) {
    ScratchFolder folder;
    FailingProgram program(watchSuspended, folder.windowsPath());
    ASSERT_EQ(WaitForInputIdle(program.process.handle(), 10000), 0u);
    const auto watch = readFile(folder.windowsPath() + "\\" + suspendedWatchFile);
    ASSERT_TRUE(watch) << "the program did not name the watch it suspended";
    program.pressButton();
    HWND box = waitForWindowOfClass(program.process, "#32770");
    ASSERT_TRUE(box);
    const DWORD shownBy = GetWindowThreadProcessId(box, nullptr);
    EXPECT_NE(std::to_string(shownBy), *watch) << "shown by the watch";
    EXPECT_NE(shownBy, program.process.threadId()) << "shown by the failing thread";
    const auto stopText = expectOnlyStopMessageAndExit(
        program.process, "The program has failed, and the failure could not be reported.");
    EXPECT_TRUE(stopText);
    EXPECT_FALSE(readFile(folder.log())) << "an entry of a handling that failed before its text";
}

// Has the program's main window drawn again, as another window that moves away from it would.
void redrawTheMainWindow(const FailingProgram& program) {
    ASSERT_TRUE(InvalidateRect(program.window, nullptr, TRUE));
}

// A stop message on screen stays however long its user takes: left up a second past the watch's
// patience, more than the watch needs to look again and end a process it counts as blocked. The
// main window, which draws itself with a routine of its own, is to be drawn again meanwhile.
TEST(BlockedHandling, StopMessageOnScreenStaysPastTheWatch) {
    ScratchFolder folder;
    FailingProgram program("paintrecurses", folder.windowsPath());
    program.pressButton();
    ASSERT_TRUE(waitForWindowOfClass(program.process, "#32770"));
    redrawTheMainWindow(program);
    Sleep(toolkit::stopMessagePatienceMs + 1000);
    expectOneStopMessageAndEntry(program.process, folder, accessViolation, "PAINT_RECURSES");
}

// While the stop message is up, the program's windows take no input and run no action, whoever
// shows the message.
struct Stopped {
    const char* mode;
    bool inBackground;
};

void PrintTo(const Stopped& stopped, std::ostream* os) {
    *os << stopped.mode;
}

class StopMessage : public testing::TestWithParam<Stopped> {};

TEST_P(StopMessage, DisablesTheProgramsWindows) {
    ScratchFolder folder;
    ForeignWindow foreign;
    FailingProgram program(GetParam().mode, folder.windowsPath());
    HWND open = child(program.window, "Button", "Open");
    ASSERT_TRUE(open);
    if (GetParam().inBackground) {
        // The click as its notification, which takes no focus: a click would activate the
        // program's window again, should it come after the other window's activation.
        PostMessageA(program.window, WM_COMMAND,
                     MAKEWPARAM(GetDlgCtrlID(program.button), BN_CLICKED),
                     reinterpret_cast<LPARAM>(program.button));
        foreign.activate();
        ASSERT_TRUE(waitUntil([&] { return activeOf(program.process) == nullptr; }, 1s))
            << "the program's window stayed active";
    } else {
        program.pressButton();
    }
    HWND box = waitForWindowOfClass(program.process, "#32770");
    ASSERT_TRUE(box) << "no stop message";
    if (GetParam().inBackground) {
        EXPECT_FALSE(GetWindow(box, GW_OWNER)) << "the program had an active window";
    }
    EXPECT_FALSE(IsWindowEnabled(program.window));
    PostMessageA(open, BM_CLICK, 0, 0);
    RECT boxRect = windowRect(box), openRect = windowRect(open), both;
    if (!IntersectRect(&both, &boxRect, &openRect))
        clickAt(centreOf(open));
    EXPECT_FALSE(windowShows(program.process, "Opened", 1s)) << "a window opened";
    EXPECT_TRUE(IsWindow(box) && IsWindowVisible(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.process.waitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Shown, StopMessage,
                         testing::Values(Stopped{"threadfails", false}, Stopped{"background", true},
                                         Stopped{"stackoverflow", false}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Whatever the failing thread's queue, windows and stack hold, the stop message stays until its
// OK, and the OK ends the process.
struct Held {
    const char* name;
    const char* mode;
    std::string message;
    std::string failing;
    // What the test does once the button is pressed, before it looks for the stop message.
    void (*meanwhile)(const FailingProgram& program) = nullptr;
};

void PrintTo(const Held& held, std::ostream* os) {
    *os << held.name;
}

void postQuit(const FailingProgram& program) {
    ASSERT_TRUE(
        PostThreadMessageA(GetWindowThreadProcessId(program.window, nullptr), WM_QUIT, 0, 0));
}

int visibleBoxes(const Process& process) {
    int boxes = 0;
    for (HWND hwnd : topLevelWindows(process.pid()))
        boxes += IsWindowVisible(hwnd) && className(hwnd) == "#32770";
    return boxes;
}

// The program's visible message boxes at every look for the time: never more than one.
void expectNoSecondBoxFor(const Process& process, Millis time) {
    const auto end = std::chrono::steady_clock::now() + deadline(time);
    do {
        ASSERT_LE(visibleBoxes(process), 1) << "a second message";
        Sleep(10);
    } while (std::chrono::steady_clock::now() < end);
}

class HeldStopMessage : public testing::TestWithParam<Held> {};

TEST_P(HeldStopMessage, StaysUntilItsOk) {
    ScratchFolder folder;
    FailingProgram program(GetParam().mode, folder.windowsPath());
    program.pressButton();
    if (GetParam().meanwhile)
        GetParam().meanwhile(program);
    expectOneStopMessageAndEntry(program.process, folder, GetParam().message, GetParam().failing);
}

const std::string stackOverflow = "Error WIN32/3221225725  Stack overflow";

INSTANTIATE_TEST_SUITE_P(
    Queues, HeldStopMessage,
    testing::Values(
        // As a tool that ends programs politely posts it: behind the click, and under the box.
        Held{"quit_behind_the_click", "access", accessViolation, "ACCESS_VIOLATION", postQuit},
        Held{"quit_under_the_box", "access", accessViolation, "ACCESS_VIOLATION",
             [](const FailingProgram& program) {
                 ASSERT_TRUE(waitForWindowOfClass(program.process, "#32770"));
                 postQuit(program);
                 Sleep(500);
             }},
        // The handler of a message that waits for the stop message's loop recurses without end.
        Held{"recursion_waits", "recursionwaits", accessViolation, "RECURSION_WAITS"},
        Held{"recursion_waits_on_the_spare_stack", "recursionwaitsoverflow", stackOverflow,
             "RECURSION_WAITS_OVERFLOW"},
        // The main window's own drawing, which recurses without end, is asked for under the box.
        Held{"paint_recurses_on_the_spare_stack", "paintrecursesoverflow", stackOverflow,
             "PAINT_RECURSES_OVERFLOW",
             [](const FailingProgram& program) {
                 ASSERT_TRUE(waitForWindowOfClass(program.process, "#32770"));
                 redrawTheMainWindow(program);
                 Sleep(500);
             }},
        // Another thread sends the main window a message under the box whose handler recurses
        // without end: the box shown stays the only one.
        Held{"recursion_sent_under_the_box", "recursionsentunderthebox", accessViolation,
             "RECURSION_SENT_UNDER_THE_BOX",
             [](const FailingProgram& program) {
                 ASSERT_TRUE(waitForWindowOfClass(program.process, "#32770"));
                 expectNoSecondBoxFor(program.process, 1s);
             }}),
    [](const auto& info) { return std::string(info.param.name); });

// Found by the title that the system keeps: the thread of the program's own box answers no
// message once it has failed.
HWND programError(const FailingProgram& program) {
    return waitForWindowKept(program.process, "Program Error");
}

// The failure's write to the log blocks, as on a share that went away: cancelled by the watch, or,
// where it cannot be, left while a thread of its own shows the stop message. Either way the
// message comes within its due time and the OK ends the process; the log keeps its bytes.
struct BlockedWrite {
    const char* mode;
    bool cancelled; // the handling shows its own message, owned by the program's window
};

void PrintTo(const BlockedWrite& blocked, std::ostream* os) {
    *os << blocked.mode;
}

class BlockedLogs : public testing::TestWithParam<BlockedWrite> {};

TEST_P(BlockedLogs, HoldNeitherTheMessageNorTheEnd) {
    ScratchFolder folder;
    writeFile(folder.log(), logHeader());
    FailingProgram program(GetParam().mode, folder.windowsPath());
    program.pressButton();
    FailureJudge judge(program.process);
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box);
    EXPECT_EQ(GetWindow(box, GW_OWNER), GetParam().cancelled ? program.window : nullptr);
    EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), accessViolationCase().stopText());
    judge.pressOkAndWatchTheEnd();
    EXPECT_EQ(readFile(folder.log()), logHeader());
}

INSTANTIATE_TEST_SUITE_P(Logs, BlockedLogs,
                         testing::Values(BlockedWrite{"logblocks", true},
                                         BlockedWrite{"logblocksforgood", false}),
                         [](const auto& info) { return std::string(info.param.mode); });

// The program's own message box is up when the handling begins: the handling shows its own stop
// message, never that box in its place, and the box takes no input under it.
TEST(OwnMessageBox, AFailingHandlingShowsTheLastWordsNotTheOwnBox) {
    ScratchFolder folder;
    FailingProgram program("ownboxthenhandlingfails", folder.windowsPath());
    program.pressButton();
    HWND box = programError(program);
    ASSERT_TRUE(box) << "no stop message";
    EXPECT_EQ(keptText(GetDlgItem(box, 0xFFFF)),
              "The program has failed, and the failure could not be reported.");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.process.waitExit(), 0u);
}

// Another thread fails under the program's own box, or while the main thread is busy in the
// button's action: the main thread disables its windows when asked, or, where it was busy then,
// as soon as it comes back to its loop.
struct OtherThread {
    const char* name;
    const char* mode;
    const char* window; // the main thread's window that must take no input: its title
    Millis busy;
};

void PrintTo(const OtherThread& thread, std::ostream* os) {
    *os << thread.name;
}

class ThreadUnderTheStopMessage : public ::testing::TestWithParam<OtherThread> {};

TEST_P(ThreadUnderTheStopMessage, TakesNoInput) {
    ScratchFolder folder;
    FailingProgram program(GetParam().mode, folder.windowsPath());
    program.pressButton();
    HWND window = waitForWindowKept(program.process, GetParam().window);
    ASSERT_TRUE(window) << "no window " << GetParam().window;
    HWND box = programError(program);
    ASSERT_TRUE(box) << "no stop message";
    EXPECT_TRUE(waitUntil([&] { return !IsWindowEnabled(window); }, GetParam().busy + 2s))
        << GetParam().window << " takes input under the stop message";
    EXPECT_TRUE(IsWindowVisible(box) && IsWindowEnabled(box));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.process.waitExit(), 0u);
    const std::string log = readFile(folder.log()).value_or("");
    EXPECT_NE(log.find(accessViolation), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Threads, ThreadUnderTheStopMessage,
    ::testing::Values(OtherThread{"at_rest", "ownboxthreadfails", ownBoxTitle, 0ms},
                      OtherThread{"busy", "ownboxthreadbusy", ownBoxTitle,
                                  Millis(mainThreadBusyMs)},
                      OtherThread{"busy_in_the_action", "mainbusyintheaction", "Failing Program",
                                  Millis(mainThreadBusyMs)}),
    [](const auto& info) { return std::string(info.param.name); });

// Once the stop message is up a thread that never fails takes the process heap's lock, and the
// box's thread waits for it as the box is hidden by its OK, before the handling sees it hidden: the
// OK still ends the process, within the watch's bound.
TEST(TheWatch, BoundsTheEndAfterOk) {
    ScratchFolder folder;
    FailingProgram program("heaptakenunderthebox", folder.windowsPath());
    program.pressButton();
    HWND box = programError(program);
    ASSERT_TRUE(box) << "no stop message; the program "
                     << (program.process.running()
                             ? "runs"
                             : "ended with " + std::to_string(*program.process.waitExit()));
    const std::string process = std::to_string(program.process.pid());
    HANDLE take = OpenEventA(EVENT_MODIFY_STATE, FALSE, (takeTheHeapEventPrefix + process).c_str());
    HANDLE taken = OpenEventA(SYNCHRONIZE, FALSE, (heapTakenEventPrefix + process).c_str());
    ASSERT_TRUE(take && taken);
    SetEvent(take);
    EXPECT_EQ(WaitForSingleObject(taken, 10000), WAIT_OBJECT_0) << "the heap was not taken";
    CloseHandle(taken);
    CloseHandle(take);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.process.waitExit(watchBound), 0u);
}

// The handling has seen its box hidden by the OK; then a thread that never fails takes the process
// heap's lock, and the box's thread waits for it: the end comes at once all the same.
TEST(TheWatch, EndsAtOnceOnOkWhateverTheBoxsThreadWaitsFor) {
    ScratchFolder folder;
    FailingProgram program("heaptakenafterthehide", folder.windowsPath());
    program.pressButton();
    HWND box = programError(program);
    ASSERT_TRUE(box) << "no stop message";
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.process.waitExit(endAfterOk), 0u);
}

// The handling thread's stack runs out under its box, once another thread's stack ran out and
// took the stack set aside for that: no stack is left to run the box on, and the process ends at
// once, with exit code 0 and the entry whole, the box the only one ever seen.
TEST(SpareStackTaken, AnOverflowUnderTheBoxEndsAtOnce) {
    ScratchFolder folder;
    FailingProgram program("overflowwiththesparetaken", folder.windowsPath());
    program.pressButton();
    HWND box = waitForWindowOfClass(program.process, "#32770");
    ASSERT_TRUE(box) << "no stop message";
    const std::string stopText = keptText(GetDlgItem(box, 0xFFFF));
    EXPECT_TRUE(stopText.starts_with(accessViolation +
                                     "\r\n\r\nCalled from OVERFLOW_WITH_THE_SPARE_TAKEN("))
        << stopText;
    HANDLE go = OpenEventA(
        EVENT_MODIFY_STATE, FALSE,
        (overflowBesideTheBoxEventPrefix + std::to_string(program.process.pid())).c_str());
    ASSERT_TRUE(go);
    SetEvent(go);
    CloseHandle(go);
    constexpr Millis overflowsAndTheEnd = 5s;
    const auto end = std::chrono::steady_clock::now() + deadline(overflowsAndTheEnd);
    while (program.process.running() && std::chrono::steady_clock::now() < end) {
        ASSERT_LE(visibleBoxes(program.process), 1) << "a second message";
        Sleep(10);
    }
    EXPECT_EQ(program.process.waitExit(0ms), 0u);
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
              logHeader() + entryOf(accessViolation, stopText));
}

// More threads run out of stack at once than there are stacks set aside for them: every one
// disables its windows, also one that found every waiting stack taken. Its windows must read
// disabled at every look under the box, whether or not their thread answers.
TEST(WaitingStacksTaken, EveryOverflowingThreadsWindowsAreDisabled) {
    ScratchFolder folder;
    FailingProgram program("overflowsbeyondthestacks", folder.windowsPath());
    program.pressButton();
    const HWND box = waitForWindowOfClass(program.process, "#32770", watchBound);
    ASSERT_TRUE(box) << "no stop message";
    std::size_t enabled = 0;
    for (const auto shown = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - shown < keptUnderTheBox && program.process.running();
         Sleep(5))
        for (HWND hwnd : topLevelWindows(program.process.pid()))
            if (hwnd != box && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd))
                ++enabled;
    EXPECT_EQ(enabled, 0u) << "times a window of the program was found enabled under the box";
    expectOneStopMessageAndEntry(program.process, folder, "Error WIN32/3221225725  Stack overflow",
                                 "OVERFLOWS_BEYOND_THE_STACKS", "OVERFLOW_WITH_A_WINDOW");
}

// The stop message's hook cannot be set, and the box that comes next cannot be made while a
// thread that never fails keeps the process heap: the watch ends the process all the same.
TEST(TheWatch, BoundsAStopMessageWithoutItsHook) {
    ScratchFolder folder;
    FailingProgram program("nohookheaptaken", folder.windowsPath());
    program.pressButton();
    expectEndWithoutPartialEntry(program, folder);
}

} // namespace
