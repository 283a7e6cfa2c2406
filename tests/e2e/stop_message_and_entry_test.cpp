// The runtime error handling as a failing program meets it: the log in its current directory, the
// stop message "Program Error", the end with exit code 0.
#include "failing_program_lines.h"
#include "failure_checks.h"
#include "failure_limits.h"
#include "files.h"
#include "processes.h"
#include "product_windows.h"
#include "window_lookup.h"

#include <gtest/gtest.h>
#include <regex>

using namespace e2e;

namespace {

// Fails the program in the folder and checks the stop message and the exit.
void failIn(const ScratchFolder& folder, const FailureCase& failure) {
    FailingProgram program(failure.mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, failure.stopText());
}

TEST(TheLog, FirstFailureCreatesTheLogAndLaterOnesAppend) {
    ScratchFolder folder;
    std::string expected = logHeader();
    for (const FailureCase& failure :
         {exceptionCase(), accessViolationCase(), integerDivisionCase(), misuseCase()}) {
        SCOPED_TRACE(failure.mode);
        failIn(folder, failure);
        expected += failure.entry();
        const auto log = readFile(folder.log());
        ASSERT_TRUE(log) << "no log in the current directory";
        EXPECT_EQ(maskDateAndTime(*log), expected);
    }
    EXPECT_FALSE(readFile(buildDir() + "\\ErrorLog.Htm")) << "a log beside the program";
}

TEST(TheLog, EmptyLogGetsTheEntryWithoutHeader) {
    ScratchFolder folder;
    writeFile(folder.log(), "");
    failIn(folder, exceptionCase());
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")), exceptionCase().entry());
}

TEST(TheLog, ForeignLogIsAppendedTo) {
    ScratchFolder folder;
    const std::string foreign = "<html>not ours\n";
    writeFile(folder.log(), foreign);
    failIn(folder, misuseCase());
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
              foreign + misuseCase().entry());
}

TEST(TheLog, DivisionByZeroYieldsZeroAndTheProgramGoesOn) {
    ScratchFolder folder;
    FailingProgram program("divide", folder.windowsPath());
    program.pressButton();
    HWND box = waitForWindowOfClass(program.process, "#32770");
    ASSERT_TRUE(box);
    EXPECT_EQ(text(box), "Division");
    EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), "7 / 0 = 0");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(program.process.running());
    EXPECT_FALSE(readFile(folder.log())) << "a division by zero was logged";
    PostMessageA(program.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.process.waitExit(), 0u);
}

TEST(TheLog, SimultaneousFailuresKeepEveryEntryWhole) {
    const FailureCase failure = togetherCase();
    HANDLE ready = CreateSemaphoreA(nullptr, 0, 2, togetherReady);
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, togetherGo);
    ASSERT_TRUE(ready && go);
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ResetEvent(go);
        ScratchFolder folder;
        FailingProgram first(failure.mode, folder.windowsPath());
        FailingProgram second(failure.mode, folder.windowsPath());
        first.pressButton();
        second.pressButton();
        ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
        ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
        SetEvent(go);
        // Each process writes its entry before it shows its message.
        ASSERT_TRUE(waitForWindowOfClass(first.process, "#32770"));
        ASSERT_TRUE(waitForWindowOfClass(second.process, "#32770"));
        EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
                  logHeader() + failure.entry() + failure.entry());
        expectStopMessageAndExit(first, failure.stopText());
        expectStopMessageAndExit(second, failure.stopText());
    }
    CloseHandle(go);
    CloseHandle(ready);
}

// The real program's report button, failing in the report window's define: the call lines run
// from the toolkit operation through the program's procedures and the button's action to MAIN;
// the click posted, or sent from another process as automation tools send it.
class ReportButton : public testing::TestWithParam<bool> {};

TEST_P(ReportButton, FailureNamesEveryLevelToMain) {
    ScratchFolder folder;
    Process program(buildDir() + "\\report_failure_program.exe", folder.windowsPath());
    HWND main = waitForWindow(program, mainTitle);
    ASSERT_TRUE(main);
    ASSERT_TRUE(waitUntil([&] {
        for (HWND hwnd : topLevelWindows(program.pid()))
            if (text(hwnd) == "Taken")
                return true;
        return false;
    })) << "the report window's name was not taken";
    HWND button = child(main, "Button", reportCaption);
    if (GetParam())
        SendMessageTimeoutA(button, BM_CLICK, 0, 0, SMTO_NORMAL, 500, nullptr);
    else
        PostMessageA(button, BM_CLICK, 0, 0);

    HWND box = waitForWindowOfClass(program, "#32770");
    ASSERT_TRUE(box) << "no stop message";
    EXPECT_EQ(text(box), "Program Error");
    EXPECT_EQ(GetWindow(box, GW_OWNER), main);
    const std::string stopText = text(GetDlgItem(box, 0xFFFF));
    static const std::regex expected("Fennoria Runtime 1\\.0 Fennoria Toolkit 1\\.0\r\n"
                                     "Window: Form_2 already defined\\. Program Terminated\r\n\r\n"
                                     "Called from _DEFINEMODALWINDOW\\(0\\)\r\n"
                                     "Called from MODAL_CLICK\\([1-9][0-9]*\\)\r\n"
                                     "Called from REG_1\\([1-9][0-9]*\\)\r\n"
                                     "Called from \\(b\\)MAIN\\([1-9][0-9]*\\)\r\n"
                                     "Called from _ACTIVATEWINDOW\\(0\\)\r\n"
                                     "Called from MAIN\\([1-9][0-9]*\\)\r\n");
    EXPECT_TRUE(std::regex_match(stopText, expected)) << stopText;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program.waitExit(), 0u);

    const std::string log = maskDateAndTime(readFile(folder.log()).value_or("(none)"));
    const std::string callLines = stopText.substr(stopText.find("Called from"));
    EXPECT_NE(log.find(std::regex_replace(callLines, std::regex("\r\n"), "\r\n<BR>\r\n")),
              std::string::npos)
        << log;
}

INSTANTIATE_TEST_SUITE_P(Clicks, ReportButton, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "sent" : "posted"; });

// Whatever fails, and however: one stop message naming the failing procedure first, one whole
// entry, exit code 0.
struct FailureKind {
    const char* mode;
    std::string message;
    std::string failing; // the innermost call level; empty for a thread that holds none
    // The one level of a second thread that fails at the same moment: either may claim the
    // handling, and it shows the levels of the one that did.
    std::string alongside{};
    // How many levels the stop message shows, where the failure left more than it shows.
    std::size_t levels = 0;
};

void PrintTo(const FailureKind& kind, std::ostream* os) {
    *os << kind.mode;
}

class FailureKinds : public testing::TestWithParam<FailureKind> {};

TEST_P(FailureKinds, OneStopMessageOneWholeEntryExitCodeZero) {
    ScratchFolder folder;
    FailingProgram program(GetParam().mode, folder.windowsPath());
    program.pressButton();
    const auto stopText = expectOneStopMessageAndEntry(program.process, folder, GetParam().message,
                                                       GetParam().failing, GetParam().alongside);
    if (stopText && GetParam().levels != 0) {
        std::size_t shown = 0;
        for (std::size_t at = stopText->find("Called from "); at != std::string::npos;
             at = stopText->find("Called from ", at + 1))
            ++shown;
        EXPECT_EQ(shown, GetParam().levels);
    }
}

const std::string accessViolation = "Error WIN32/3221225477  Access violation: write";

// The beginning of the text, longer than the memory set aside, that "longmessage" fails with.
const std::string longText = [] {
    std::string text;
    while (text.size() < toolkit::shownMessageLimit)
        text += "long text ";
    return text;
}();

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureKinds,
    testing::Values(
        FailureKind{"illegal", "Error WIN32/3221225501  Illegal instruction",
                    "ILLEGAL_INSTRUCTION"},
        FailureKind{"privileged", "Error WIN32/3221225622  Privileged instruction",
                    "PRIVILEGED_INSTRUCTION"},
        FailureKind{"breakpoint", "Error WIN32/2147483651  Breakpoint", "BREAKPOINT"},
        FailureKind{"floatdivide", "Error WIN32/3221225614  Floating-point division by zero",
                    "FLOAT_DIVISION"},
        FailureKind{"unknown", "Error WIN32/3770744814  Unknown exception", "UNKNOWN_EXCEPTION"},
        FailureKind{"stackoverflow", "Error WIN32/3221225725  Stack overflow", "STACK_OVERFLOW"},
        FailureKind{"overflowheapbusy", "Error WIN32/3221225725  Stack overflow",
                    "OVERFLOW_HEAP_BUSY"},
        FailureKind{"threadoverflowsheapbusy", "Error WIN32/3221225725  Stack overflow",
                    "OVERFLOW_ON_THREAD", "OVERFLOW_ALONGSIDE"},
        FailureKind{"heaplocked", accessViolation, "HEAP_LOCKED"},
        FailureKind{"twothreads", accessViolation, "TWO_THREADS", "FAIL_ALONGSIDE"},
        FailureKind{"inhandling", accessViolation, "FAIL_IN_HANDLING"},
        FailureKind{"threadexception", "Error C++/1  Nobody catches this", ""},
        FailureKind{"terminate", "Error C++/3  Terminate called", "TERMINATE"},
        FailureKind{"abort", "Error CRT/1  Abnormal program termination", "ABORT"},
        FailureKind{"purevirtual", "Error C++/4  Pure virtual function call", "PURE_VIRTUAL_CALL"},
        FailureKind{"heapcorrupt", "Error WIN32/3221226356  Heap corruption", "HEAP_CORRUPTION"},
        FailureKind{"runtimeheapasleep", accessViolation, "RUNTIME_HEAP_ASLEEP"},
        FailureKind{"runtimeheapnolevels", accessViolation, ""},
        // A failure is handled within the memory set aside, whatever its failure left: the message
        // cut at shownMessageLimit bytes, the innermost shownLevels levels
        // (docs/failure-path.md).
        FailureKind{"longmessage",
                    ("Error C++/1  " + longText).substr(0, toolkit::shownMessageLimit),
                    "LONG_MESSAGE"},
        // The record of the failure faults while it is made: the entry records that fault.
        FailureKind{"whatfaults", "Error WIN32/3221225477  Access violation: read", "FAULTY_WHAT"},
        FailureKind{"manylevels", "Error C++/1  Very deep down", "VERY_DEEP", "",
                    toolkit::shownLevels},
        // A what() that asks for more than is left, then makes and drops large texts in turn,
        // while another thread keeps the C runtime's heap.
        FailureKind{"whatallocates", "Error C++/1  Made when asked", "WHAT_ALLOCATES"},
        // A click sent to the main window while its thread handles its failure and the window still
        // reads as enabled: its action, which opens a window, is not run.
        FailureKind{"clickinhandling", accessViolation, "CLICK_IN_HANDLING"},
        FailureKind{"hungwindow", accessViolation, ""},
        FailureKind{"answersthenfails", accessViolation, "FAIL_ON_WORKER"},
        // The stop message's box cannot be made the first few times: tried again, it shows.
        FailureKind{"boxrefusedafew", accessViolation, "ACCESS_VIOLATION"}),
    [](const auto& info) { return std::string(info.param.mode); });

// The toolkit's misuse of every kind: its message, found by the operation that was misused.
struct Misuse {
    const char* mode;
    std::string message;
    std::string operation;
    bool hasWindow = true;
};

void PrintTo(const Misuse& misuse, std::ostream* os) {
    *os << misuse.mode;
}

class Misuses : public testing::TestWithParam<Misuse> {};

TEST_P(Misuses, HandledAsMisuseOfTheToolkit) {
    const Misuse& misuse = GetParam();
    ScratchFolder folder;
    FailingProgram program(misuse.mode, folder.windowsPath(), misuse.hasWindow);
    if (misuse.hasWindow)
        program.pressButton();
    const auto stopText = expectOnlyStopMessageAndExit(
        program.process, toolkitStopStart(misuse.message, misuse.operation));
    ASSERT_TRUE(stopText);
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
              logHeader() + toolkitEntryOf(misuse.message, *stopText));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, Misuses,
    testing::Values(
        Misuse{"controltwice", "Control: Button_T Of Form_T Already defined. Program Terminated",
               "_DEFINEBUTTON"},
        Misuse{"secondmain", "Main Window Already Defined. Program Terminated", "_DEFINEWINDOW"},
        Misuse{"modalfirst", "Main Window Not Defined. Program Terminated", "_DEFINEMODALWINDOW",
               false},
        Misuse{"activetwice", "Window: Win_1 already active. Program terminated",
               "_ACTIVATEWINDOW"},
        Misuse{"activateopen",
               "ACTIVATE WINDOW: DEFINE WINDOW Structure is not closed. Program terminated",
               "_ACTIVATEWINDOW"},
        Misuse{"releasenowhere", "Window: Win_X is not defined. Program terminated", "DOMETHOD"}),
    [](const auto& info) { return std::string(info.param.mode); });

// The handler's answers that replace the fatal handling: the program goes on, nothing is shown by
// the handler and nothing is logged. The zero divisor's answer:
// DivisionByZeroYieldsZeroAndTheProgramGoesOn.
struct DefaultAnswer {
    const char* mode;
    std::string title; // of the program's own message that shows the answer
    std::string text;
};

void PrintTo(const DefaultAnswer& answer, std::ostream* os) {
    *os << answer.mode;
}

class DefaultAnswers : public testing::TestWithParam<DefaultAnswer> {};

TEST_P(DefaultAnswers, ProgramGoesOnWithoutStopMessage) {
    ScratchFolder folder;
    FailingProgram program(GetParam().mode, folder.windowsPath());
    program.pressButton();
    HWND box = waitForWindowOfClass(program.process, "#32770");
    ASSERT_TRUE(box);
    EXPECT_EQ(text(box), GetParam().title);
    EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), GetParam().text);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(program.process.running());
    EXPECT_FALSE(readFile(folder.log())) << "logged";
    PostMessageA(program.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.process.waitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DefaultAnswers,
    testing::Values(DefaultAnswer{"openshared", "Default", "answer false, NETERR true"},
                    DefaultAnswer{"appendlock", "Default", "answer false, NETERR true"}),
    [](const auto& info) { return std::string(info.param.mode); });

} // namespace
