// The handling against the world around the program: other programs that hide, minimize, move,
// enable or close its windows, and its own threads that end loops and boxes and make windows,
// while the handling runs. Each is judged by the shared judge (FailureJudge), at every look, not
// at first sight.
#include "failing_program_world.h"
#include "failure_checks.h"
#include "files.h"
#include "pixels.h"
#include "processes.h"
#include "window_lookup.h"

#include <cstdint>
#include <gtest/gtest.h>

using namespace e2e;

namespace {

const std::string accessViolation = "Error WIN32/3221225477  Access violation: write";

// How long after a failure, whose handling waits for a held log, the world acts; how long an end
// it asks for is given before the program must still run; how long the judge then watches.
constexpr DWORD actAfterMs = 300;
constexpr DWORD endGivenMs = 400;
constexpr Millis watchedAfterTheAct = 1500ms;

// The judge of the world tests: every window of the program disabled under the stop message,
// whether its thread answers or not, since each of the program's threads that has a visible
// window answers here, if only after a moment.
FailureJudge worldJudge(const FailingProgram& program) {
    return FailureJudge(program.process, FailureJudge::Disabled::everyWindow);
}

// The OK ends the process at once, with exit code 0 and the one whole entry of the failure whose
// stop message it was, its first level the one named.
void expectOkEnds(FailureJudge& judge, const ScratchFolder& folder, HWND box,
                  const std::string& failing) {
    const std::string stopText = keptText(GetDlgItem(box, 0xFFFF));
    judge.pressOkAndWatchTheEnd();
    expectTextAndEntry(folder, stopText, accessViolation, failing);
}

// What another program does to the stop message, or to the window that owns it: no answer.
struct Act {
    const char* name;
    void (*act)(HWND box);
};

void PrintTo(const Act& act, std::ostream* os) {
    *os << act.name;
}

class BoxAnswer : public testing::TestWithParam<Act> {};

TEST_P(BoxAnswer, OnlyItsOkEndsTheProcess) {
    ScratchFolder folder;
    FailingProgram program("access", folder.windowsPath());
    FailureJudge judge = worldJudge(program);
    program.pressButton();
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box && judge.held());
    GetParam().act(box);
    judge.expectOnScreenAgain(1s);
    judge.hold(watchedAfterTheAct);
    expectOkEnds(judge, folder, box, "ACCESS_VIOLATION");
}

INSTANTIATE_TEST_SUITE_P(
    Others, BoxAnswer,
    // Windows hides owned windows so on the owner's minimize (Win+D, Win+M); Wine leaves them
    // shown, and a minimized box is restored by the box itself there.
    testing::Values(Act{"hidden",
                        [](HWND box) {
                            ShowWindow(box, SW_HIDE);
                        }},
                    Act{"moved_away_and_hidden",
                        [](HWND box) {
                            SetWindowPos(box, nullptr, -5000, -5000, 0, 0,
                                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                             SWP_HIDEWINDOW);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// A request to end the program, while another thread's handling waits for the log.
struct EndRequest {
    const char* name;
    void (*request)(const FailingProgram& program);
};

void PrintTo(const EndRequest& request, std::ostream* os) {
    *os << request.name;
}

void postQuit(const FailingProgram& program) {
    ASSERT_TRUE(
        PostThreadMessageA(GetWindowThreadProcessId(program.window, nullptr), WM_QUIT, 0, 0));
}

class EndUnderTheFailure : public testing::TestWithParam<EndRequest> {};

TEST_P(EndUnderTheFailure, WaitsForTheFailuresEnd) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    HeldLog held(folder);
    PostMessageA(program.window, failing::threadFailsNow, 0, 0);
    Sleep(actAfterMs);
    GetParam().request(program);
    Sleep(endGivenMs);
    ASSERT_TRUE(program.process.running()) << "ended before the handling's end";
    // Due from the log's release on: until then the handling waits for what it needs.
    FailureJudge judge = worldJudge(program);
    held.release();
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box);
    expectOkEnds(judge, folder, box, "WORLD_THREAD");
}

INSTANTIATE_TEST_SUITE_P(Requests, EndUnderTheFailure,
                         testing::Values(EndRequest{"close_request",
                                                    [](const FailingProgram& program) {
                                                        PostMessageA(program.window, WM_CLOSE, 0,
                                                                     0);
                                                    }},
                                         EndRequest{"release",
                                                    [](const FailingProgram& program) {
                                                        PostMessageA(program.window,
                                                                     failing::releaseTheMainWindow,
                                                                     0, 0);
                                                    }},
                                         EndRequest{"loop_ended", postQuit}),
                         [](const auto& info) { return std::string(info.param.name); });

// What would enable a window of the program again under the stop message, or make one: its
// own thread's loops and boxes that end, another program, a window made later.
struct ComeBack {
    const char* name;
    // Before the failure, on the main window's thread.
    void (*before)(const FailingProgram& program);
    // Once the stop message is up.
    void (*after)(const FailingProgram& program, HWND box);
};

void PrintTo(const ComeBack& comeBack, std::ostream* os) {
    *os << comeBack.name;
}

void openTheTextWindow(const FailingProgram& program) {
    PostMessageA(program.window, failing::openTheTextWindow, 0, 0);
    ASSERT_TRUE(waitForWindow(program.process, failing::textWindowTitle));
}

void showAnOwnBox(const FailingProgram& program) {
    PostMessageA(program.window, failing::ownBoxNow, 0, 0);
    ASSERT_TRUE(waitForWindowKept(program.process, failing::worldOwnBoxTitle));
}

class WindowsUnderTheFailure : public testing::TestWithParam<ComeBack> {};

TEST_P(WindowsUnderTheFailure, StayDisabledToTheEnd) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    if (GetParam().before)
        GetParam().before(program);
    FailureJudge judge = worldJudge(program);
    PostMessageA(program.window, failing::threadFailsNow, 0, 0);
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box && judge.held());
    GetParam().after(program, box);
    judge.hold(watchedAfterTheAct);
    expectOkEnds(judge, folder, box, "WORLD_THREAD");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, WindowsUnderTheFailure,
    testing::Values(ComeBack{"modal_loop_ended", openTheTextWindow,
                             [](const FailingProgram& program, HWND) {
                                 postQuit(program);
                             }},
                    ComeBack{"own_box_ended", showAnOwnBox,
                             [](const FailingProgram& program, HWND) {
                                 PostMessageA(
                                     waitForWindowKept(program.process, failing::worldOwnBoxTitle),
                                     WM_COMMAND, IDOK, 0);
                             }},
                    ComeBack{"enabled_by_another_program", nullptr,
                             [](const FailingProgram& program, HWND) {
                                 EnableWindow(program.window, TRUE);
                             }},
                    ComeBack{"window_made_later", nullptr,
                             [](const FailingProgram& program, HWND) {
                                 PostMessageA(program.window, failing::openTheTextWindow, 0, 0);
                                 EXPECT_TRUE(
                                     waitForWindow(program.process, failing::textWindowTitle, 2s));
                             }},
                    ComeBack{"toolkit_gives_up_later", nullptr,
                             [](const FailingProgram& program, HWND) {
                                 PostMessageA(program.window, failing::toolkitGivesUp, 0, 0);
                                 Sleep(actAfterMs);
                             }},
                    ComeBack{"own_box_made_later", nullptr,
                             [](const FailingProgram& program, HWND) {
                                 PostMessageA(program.window, failing::ownBoxNow, 0, 0);
                                 Sleep(actAfterMs);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure on the thread of a window whose edit box its tooltip subclasses, as the installation
// report's: the window, scrolled and scrolled back under the stop message, shows what it showed.
TEST(DrawnUnderTheFailure, TheTextWindowStaysAsItWas) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    openTheTextWindow(program);
    HWND window = waitForWindow(program.process, failing::textWindowTitle);
    ASSERT_TRUE(window);
    FailureJudge judge = worldJudge(program);
    PostMessageA(program.window, failing::failHereNow, 0, 0);
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box && judge.held());
    // Out of the window's way, which is no answer.
    SetWindowPos(box, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    judge.hold(500ms);
    const RECT shown = windowRect(window);
    const std::vector<std::uint32_t> before = screenPixels(shown);
    // As another program may scroll it: a page down and back, each drawn by the edit box.
    HWND edit = child(window, "Edit");
    SendMessageTimeoutA(edit, WM_VSCROLL, SB_PAGEDOWN, 0, SMTO_NORMAL, 1000, nullptr);
    judge.hold(300ms);
    SendMessageTimeoutA(edit, WM_VSCROLL, SB_PAGEUP, 0, SMTO_NORMAL, 1000, nullptr);
    judge.hold(500ms);
    const std::vector<std::uint32_t> after = screenPixels(shown);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        differ += before[i] != after[i];
    EXPECT_EQ(differ, 0u) << "pixels of the window not drawn again";
    expectOkEnds(judge, folder, box, "_ACTIVATEWINDOW");
}

// The main window's thread fails again while the stop message's box is being shown, visible but
// not yet through its showing: at every look from the failure on, one stop message at most, then
// the first failure's until its OK.
TEST(OneBox, AlsoWhileItIsBeingShown) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    ASSERT_TRUE(SendMessageTimeoutA(program.window, failing::failAsTheNextBoxIsShown, 0, 0,
                                    SMTO_NORMAL, 5000, nullptr));
    FailureJudge judge = worldJudge(program);
    program.pressButton();
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box);
    judge.hold(watchedAfterTheAct);
    ASSERT_TRUE(judge.held());
    // Its thread runs the box on in place of the box's own loop: a hide is no answer there either.
    ShowWindow(box, SW_HIDE);
    judge.expectOnScreenAgain(1s);
    judge.hold(500ms);
    expectOkEnds(judge, folder, box, "ACCESS_VIOLATION");
}

// Many other threads own windows and answer nothing: the stop message comes within its due
// time all the same.
TEST(ManyThreadsWithWindows, TheStopMessageComesInTime) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    DWORD_PTR started = 0;
    ASSERT_TRUE(SendMessageTimeoutA(program.window, failing::startThreadsWithWindows, 0, 0,
                                    SMTO_NORMAL, 20000, &started));
    ASSERT_EQ(started, static_cast<DWORD_PTR>(failing::threadsWithWindows));
    FailureJudge judge = worldJudge(program);
    program.pressButton();
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box);
    expectOkEnds(judge, folder, box, "ACCESS_VIOLATION");
}

// The main window's thread fails inside its window menu's loop: the box takes the real mouse's
// click on its OK.
TEST(MenuUnderTheFailure, TheBoxTakesTheClick) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    ASSERT_TRUE(waitUntil([&] { return activeOf(program.process) == program.window; }));
    FailureJudge judge = worldJudge(program);
    PostMessageA(program.window, failing::failInTheMenu, 0, 0);
    PostMessageA(program.window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    ASSERT_TRUE(judge.stopMessage());
    // A click that does not take leaves the process running past the bound.
    judge.clickOkAndWatchTheEnd(2s);
}

// The main window's thread is busy for a moment when another thread's handling asks it to disable
// its windows: they are disabled before the stop message shows, at the first look.
TEST(BusyForAMoment, ItsWindowsAreDisabledBeforeTheBoxShows) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    FailureJudge judge = worldJudge(program);
    PostMessageA(program.window, failing::threadFailsWhileBusy, 0, 0);
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box);
    expectOkEnds(judge, folder, box, "WORLD_THREAD");
}

// The toolkit gives up for want of a window and warns; another thread fails while the warning is
// up, and the log is held for a moment; then the user answers the warning: the handling still ends
// the process, with its message and its entry.
TEST(EndUnderTheFailure, TheToolkitsOwnEndWaitsForIt) {
    ScratchFolder folder;
    FailingProgram program(failing::worldActs, folder.windowsPath());
    HeldLog held(folder);
    PostMessageA(program.window, failing::toolkitGivesUp, 0, 0);
    HWND warning = waitForWindowKept(program.process, "Error!");
    ASSERT_TRUE(warning) << "no warning";
    PostMessageA(program.window, failing::threadFailsNow, 0, 0);
    Sleep(actAfterMs);
    PostMessageA(warning, WM_COMMAND, IDOK, 0);
    Sleep(endGivenMs);
    ASSERT_TRUE(program.process.running()) << "ended before the handling's end";
    FailureJudge judge = worldJudge(program);
    held.release();
    HWND box = judge.stopMessage();
    ASSERT_TRUE(box);
    expectOkEnds(judge, folder, box, "WORLD_THREAD");
}

} // namespace
