// A wait for a program's window that ends in vain says what the program was doing: how it ended,
// or its windows and each thread's stack, read without ending it.
#include "processes.h"
#include "product_windows.h"
#include "program_state.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <string>

using namespace e2e;

namespace {

int occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

TEST(ProgramState, AWindowThatNeverCameTellsTheStacksOfARunningProgram) {
    Process program;
    HWND main = waitForWindow(program, mainTitle);
    ASSERT_TRUE(main);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(waitForWindow(program, "Nothing of the kind", 1s));
    const std::string told = testing::internal::GetCapturedStdout();

    EXPECT_NE(told.find("No window \"Nothing of the kind\" of "), std::string::npos) << told;
    EXPECT_NE(told.find("Fennoria6Diag.exe"), std::string::npos) << told;
    EXPECT_NE(told.find("it still runs"), std::string::npos) << told;
    EXPECT_NE(told.find("\"" + std::string(mainTitle) + "\" of class "), std::string::npos) << told;
    const auto threads = told.find(" threads;");
    ASSERT_NE(threads, std::string::npos) << told;
    const int count = std::stoi(told.substr(told.rfind(' ', threads - 1) + 1));
    if (underEmulation())
        EXPECT_NE(told.find("cannot be reached under the emulator"), std::string::npos) << told;
    else
        EXPECT_EQ(occurrences(told, "Backtrace:"), count) << told;

    // The debugger let go: the program runs on and answers.
    EXPECT_TRUE(program.running());
    EXPECT_EQ(text(main), mainTitle);
}

TEST(ProgramState, AProgramThatEndedTellsItsExitCode) {
    Process ended("C:\\windows\\system32\\cmd.exe", {}, "/c exit 5");
    ASSERT_EQ(ended.waitExit(), 5u);
    const std::string state = programState(ended);
    EXPECT_EQ(state.rfind("it ended with exit code 0x5 after ", 0), 0u) << state;
}

// A look, and a window that must not come, tell nothing when they find none.
TEST(ProgramState, ALookTellsNothing) {
    Process program;
    ASSERT_TRUE(waitForWindow(program, mainTitle));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(waitForWindowOfClass(program, "#32770", 0ms));
    EXPECT_FALSE(windowShows(program, "Nothing of the kind", 100ms));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
