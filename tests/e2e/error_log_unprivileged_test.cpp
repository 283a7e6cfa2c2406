// The error log where the user may not write: run as an unprivileged user, since Wine running as
// root ignores the read-only attribute and folder permissions.
#include "error_report_checks.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

TEST(UnprivilegedErrorLog, ReadOnlyLogStaysUnchanged) {
    ScratchFolder folder;
    const std::string before = "<HTML>an older log\r\n<HR>\r\n";
    writeFile(folder.log(), before);
    ASSERT_TRUE(SetFileAttributesA(folder.log().c_str(), FILE_ATTRIBUTE_READONLY));
    FailingProgram program(exceptionCase().mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, exceptionCase().stopText());
    EXPECT_EQ(readFile(folder.log()), before);
}

TEST(UnprivilegedErrorLog, UnwritableFolderGetsNoLog) {
    ScratchFolder folder;
    ASSERT_EQ(unixCommand("chmod 555 " + folder.unixPath()), 0);
    FailingProgram program(misuseCase().mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, misuseCase().stopText());
    EXPECT_FALSE(readFile(folder.log()));
    EXPECT_EQ(unixCommand("chmod 755 " + folder.unixPath()), 0);
}

} // namespace
