// The runtime error report as a failing program meets it: the log in its current directory, the
// stop message "Program Error", the end with exit code 0.
#include "error_report_checks.h"
#include "failing_program_lines.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Fails the program in the folder and checks the stop message and the exit.
void failIn(const ScratchFolder& folder, const FailureCase& failure) {
    // A new process for each failure, since the failure ends the program; only the folder carries
    // the log from one to the next.
    FailingProgram program(failure.mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, failure.stopText());
}

// The expected text grows with each failure and the whole log is compared each time: after the
// fourth it is one header and four entries, so a repeated header or a changed earlier entry shows.
TEST(ErrorReport, FirstFailureCreatesTheLogAndLaterOnesAppend) {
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
    // The program ran with the scratch folder as its current directory, so a log here would mean
    // that the path was taken from the executable.
    EXPECT_FALSE(readFile(buildDir() + "\\ErrorLog.Htm")) << "a log beside the program";
}

TEST(ErrorReport, EmptyLogGetsTheEntryWithoutHeader) {
    ScratchFolder folder;
    // A log that exists with no bytes differs from a missing one: the entry is expected alone,
    // without a header.
    writeFile(folder.log(), "");
    failIn(folder, exceptionCase());
    // A missing log compares as "(none)", so the check fails with a readable difference.
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")), exceptionCase().entry());
}

TEST(ErrorReport, ForeignLogIsAppendedTo) {
    ScratchFolder folder;
    // Neither the header nor an entry's ending: the new entry must follow these bytes directly,
    // with nothing inserted or mended.
    const std::string foreign = "<html>not ours\n";
    writeFile(folder.log(), foreign);
    failIn(folder, misuseCase());
    EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
              foreign + misuseCase().entry());
}

TEST(ErrorReport, DivisionByZeroYieldsZeroAndTheProgramGoesOn) {
    ScratchFolder folder;
    FailingProgram program("divide", folder.windowsPath());
    program.pressButton();
    HWND box = waitForWindowOfClass(program.process, "#32770");
    ASSERT_TRUE(box);
    EXPECT_EQ(text(box), "Division");
    // 0xFFFF is the control id that a system message box gives its text.
    EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), "7 / 0 = 0");
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The box must be gone before the main window is asked to close, so that WM_CLOSE reaches a
    // program that has gone on from its message.
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(program.process.running());
    EXPECT_FALSE(readFile(folder.log())) << "a division by zero was logged";
    PostMessageA(program.window, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.process.waitExit(), 0u);
}

// Holds both programs at the point of failure and lets them go together, so that their writes to
// the one log can meet. Whether they do is a matter of timing, hence the rounds.
TEST(ErrorReport, SimultaneousFailuresKeepEveryEntryWhole) {
    const FailureCase failure = togetherCase();
    // Starts at 0 and holds at most 2, one count for each program that reports itself ready.
    HANDLE ready = CreateSemaphoreA(nullptr, 0, 2, togetherReady);
    // Manual reset, so that one SetEvent lets both programs through; an automatic one would
    // release a single waiter.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, togetherGo);
    ASSERT_TRUE(ready && go);
    for (int round = 0; round < 15; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Before the programs start: still set from the round before, the event would let the
        // first one fail alone.
        ResetEvent(go);
        ScratchFolder folder;
        FailingProgram first(failure.mode, folder.windowsPath());
        FailingProgram second(failure.mode, folder.windowsPath());
        first.pressButton();
        second.pressButton();
        // Each wait takes one count, whichever program it came from; after two, both are about to
        // fail.
        ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
        ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
        SetEvent(go);
        // Each process writes its entry before it shows its message.
        ASSERT_TRUE(waitForWindowOfClass(first.process, "#32770"));
        ASSERT_TRUE(waitForWindowOfClass(second.process, "#32770"));
        // Both entries are the same once masked, so the order of the two programs does not matter,
        // but bytes of one inside the other would show.
        EXPECT_EQ(maskDateAndTime(readFile(folder.log()).value_or("(none)")),
                  logHeader() + failure.entry() + failure.entry());
        expectStopMessageAndExit(first, failure.stopText());
        expectStopMessageAndExit(second, failure.stopText());
    }
    CloseHandle(go);
    CloseHandle(ready);
}

} // namespace
