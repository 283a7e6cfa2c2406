// Handlings that fail on their own path before their stop message's text is there: the fixed text
// shows, from another thread, the process ends with exit code 0 once it is dismissed, and no
// entry is written, since the handling never had its text.
#include "failure_checks.h"
#include "files.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

class FixedText : public testing::TestWithParam<const char*> {};

TEST_P(FixedText, ShownWithoutAnEntryExitCodeZero) {
    ScratchFolder folder;
    FailingProgram program(GetParam(), folder.windowsPath());
    program.pressButton();
    const auto stopText = expectOnlyStopMessageAndExit(
        program.process, "The program has failed, and the failure could not be reported.");
    EXPECT_TRUE(stopText);
    EXPECT_FALSE(readFile(folder.log())) << "an entry of a handling that failed before its text";
}

// The program's own handler fails on the record after it was made: a failure inside the handling,
// not a record of its own. The handling made on the spare stack after the stack ran out fails as
// it reads a level's name: the failure is handled there too.
INSTANTIATE_TEST_SUITE_P(HandlingFails, FixedText,
                         testing::Values("handlerfails", "overflowunreadable"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
