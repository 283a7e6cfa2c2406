// The error log where the user may not write: run as an unprivileged user, since Wine running as
// root ignores the read-only attribute and folder permissions.
#include "failure_checks.h"
#include "files.h"
#include "unix_command.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

TEST(UnprivilegedErrorLog, ReadOnlyLogStaysUnchanged) {
    ScratchFolder folder;
    const std::string before = "<HTML>an older log\r\n<HR>\r\n";
    writeFile(folder.log(), before);
    // Set after the file is written, since the attribute would refuse the test's own write too.
    ASSERT_TRUE(SetFileAttributesA(folder.log().c_str(), FILE_ATTRIBUTE_READONLY));
    FailingProgram program(exceptionCase().mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, exceptionCase().stopText());
    // Compared without masking: not a byte may differ, so there is no new date to hide.
    EXPECT_EQ(readFile(folder.log()), before);
}

TEST(UnprivilegedErrorLog, UnwritableFolderGetsNoLog) {
    ScratchFolder folder;
    // Mode 555 lets the program enter and read the folder but create nothing in it.
    ASSERT_EQ(unixCommand("chmod 555 " + folder.unixPath()), 0);
    FailingProgram program(misuseCase().mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, misuseCase().stopText());
    EXPECT_FALSE(readFile(folder.log()));
    // Without write permission nothing in the folder could be removed, so it is given back before
    // the ScratchFolder goes.
    EXPECT_EQ(unixCommand("chmod 755 " + folder.unixPath()), 0);
}

// Another program holds the log, or the user may not write it: the handling goes on without the
// log, at once, while the holder still holds it, and the file keeps its bytes.
enum class Hold { locked, unshared, readOnly, unwritableFolder };

// Puts the log into one of the four states on construction and keeps it there until release() or
// destruction. It refers to the folder without owning it, so the folder must be declared first.
class LogHolder {
  public:
    LogHolder(const ScratchFolder& folder, Hold hold) : folder_(folder) {
        // No log is written here, so expected_ stays empty and the test then requires that there
        // is still no file.
        if (hold == Hold::unwritableFolder) {
            EXPECT_EQ(unixCommand("chmod 555 " + folder.unixPath()), 0);
            return;
        }
        writeFile(folder.log(), before);
        expected_ = before;
        if (hold == Hold::readOnly) {
            EXPECT_TRUE(SetFileAttributesA(folder.log().c_str(), FILE_ATTRIBUTE_READONLY));
            return;
        }
        // With sharing, another program can open the log and meets the lock only when it reads or
        // writes. With a share mode of 0, the opening itself is refused.
        const DWORD share = hold == Hold::locked ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
        file_ = CreateFileA(folder.log().c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file_, INVALID_HANDLE_VALUE);
        // Zeroed, it starts the lock at byte 0. The length of two MAXDWORD halves reaches far past
        // the file's end, so appended bytes fall under the lock as well.
        OVERLAPPED whole{};
        if (hold == Hold::locked) {
            EXPECT_TRUE(LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole));
        }
    }
    ~LogHolder() { release(); }
    LogHolder(const LogHolder&) = delete;
    LogHolder& operator=(const LogHolder&) = delete;

    // Runs twice in a test, once by the call and once by the destructor: the handle is reset after
    // closing, and repeating the chmod changes nothing.
    void release() {
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_); // its lock goes with it
        file_ = INVALID_HANDLE_VALUE;
        unixCommand("chmod 755 " + folder_.unixPath());
    }
    const std::optional<std::string>& expected() const { return expected_; }

  private:
    static constexpr char before[] = "<HTML>an older log\r\n<HR>\r\n";
    const ScratchFolder& folder_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    std::optional<std::string> expected_;
};

class HeldLogs : public testing::TestWithParam<Hold> {};

TEST_P(HeldLogs, MessageWhileHeldExitCodeZeroFileKeepsItsBytes) {
    ScratchFolder folder;
    LogHolder holder(folder, GetParam());
    FailingProgram program(exceptionCase().mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, exceptionCase().stopText());
    // Only after the message and the exit were checked under the hold, and before the log is read,
    // which the unshared handle or the lock would refuse to the test as well.
    holder.release();
    EXPECT_EQ(readFile(folder.log()), holder.expected());
}

const char* nameOf(Hold hold) {
    // Indexed by the enumerator's value, so the order must be that of Hold: readOnly is 2 and
    // gives the third name.
    constexpr const char* names[] = {"locked", "unshared", "readOnly", "unwritableFolder"};
    return names[static_cast<int>(hold)];
}

// gtest finds this through the namespace of Hold and prints the name in place of the value's
// bytes.
void PrintTo(Hold hold, std::ostream* os) {
    *os << nameOf(hold);
}

// The name becomes the last part of the test's full name, as in
// Holds/HeldLogs.MessageWhileHeldExitCodeZeroFileKeepsItsBytes/locked, so it must be unique and
// without spaces.
std::string holdName(const testing::TestParamInfo<Hold>& info) {
    return nameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(Holds, HeldLogs,
                         testing::Values(Hold::locked, Hold::unshared, Hold::readOnly,
                                         Hold::unwritableFolder),
                         holdName);

} // namespace
