// The rules of the failure path that the start-up sets: the failure's watch made and running
// before the first failure, also where a call of the system that it needs fails or another
// thread keeps the loader lock, and every abort() straight to the handling.
#include "failure_checks.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Started, and its button clicked once it is idle where the failure comes from the click.
struct Blocked {
    const char* mode;
    bool clicked;
};

void PrintTo(const Blocked& blocked, std::ostream* os) {
    *os << blocked.mode;
}

class WatchAtStartUp : public testing::TestWithParam<Blocked> {};

TEST_P(WatchAtStartUp, EndsTheBlockedHandling) {
    ScratchFolder folder;
    FailingProgram program(GetParam().mode, folder.windowsPath(), GetParam().clicked);
    if (GetParam().clicked) {
        ASSERT_EQ(WaitForInputIdle(program.process.handle(), 10000), 0u);
        program.pressButton();
    }
    expectEndWithoutPartialEntry(program, folder);
}

// The watch's first thread cannot be made: the message loop makes it before its first message,
// and it ends the handling that a sleeping thread's heap lock blocks. A failure before the main
// window's loop, blocked the same way: only the watch made at start-up can end it. The loader
// lock kept from before the watch is made until the start-up waits for it: the start-up goes on
// only once the watch runs, which then ends the handling that a loader lock kept later blocks.
INSTANTIATE_TEST_SUITE_P(StartUp, WatchAtStartUp,
                         testing::Values(Blocked{"watchthreadrefused", true},
                                         Blocked{"heapasleepbeforetheloop", false},
                                         Blocked{"loaderkeptfromthewatch", true}),
                         [](const auto& info) { return std::string(info.param.mode); });

// The watch's events cannot be made at start-up: a handling still shows its stop message, a
// second failing thread that waits for the end still ends it, and so does the watch a handling
// blocked by a sleeping thread's heap lock, also where the loader lock kept its thread from
// running until the start-up looked for it.
class WatchWithoutEvents : public testing::TestWithParam<const char*> {};

TEST_P(WatchWithoutEvents, TheHandlingStillEnds) {
    ScratchFolder folder;
    FailingProgram program(std::string("watcheventsrefused") + GetParam(), folder.windowsPath());
    ASSERT_EQ(WaitForInputIdle(program.process.handle(), 10000), 0u);
    program.pressButton();
    if (std::string(GetParam()) == "access")
        expectOneStopMessageAndEntry(program.process, folder,
                                     "Error WIN32/3221225477  Access violation: write",
                                     "ACCESS_VIOLATION");
    else
        expectEndWithoutPartialEntry(program, folder);
}

INSTANTIATE_TEST_SUITE_P(StartUp, WatchWithoutEvents,
                         testing::Values("access", "heapheld", "heapasleep",
                                         "loaderkeptfromthewatch"),
                         [](const auto& info) { return std::string(info.param); });

// A thread aborts while the first abort is inside the SIGABRT handler, where the C runtime has
// given SIGABRT its default handling back: no abort of the program goes through that table, so
// the first is handled, and the second adds nothing.
TEST(AbortAtStartUp, AnAbortWhileAnotherIsInTheSignalHandlerIsHandled) {
    ScratchFolder folder;
    FailingProgram program("abortinthehandler", folder.windowsPath());
    program.pressButton();
    expectOneStopMessageAndEntry(program.process, folder,
                                 "Error CRT/1  Abnormal program termination",
                                 "ABORT_IN_THE_HANDLER");
}

} // namespace
