// The error log on a disk that fills: run beside a small filesystem of the test's own
// (run-on-a-small-disk.sh, FENNORIA_SMALL_DISK), filled by the test up to the room each case
// leaves. Whatever the room, the stop message shows and the process ends with exit code 0; the
// log holds whole entries only, and the bytes it held before are never touched.
#include "failure_checks.h"
#include "files.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace e2e;

namespace {

// A page of the filesystem: a file takes room in whole pages, so the only room left on a full
// disk is what the last page of each file has spare.
constexpr std::size_t page = 4096;

// An entry as the handling writes it, with a date and a time.
std::string dated(const std::string& maskedEntry) {
    std::string entry = maskedEntry;
    entry.replace(entry.find("<date>"), 6, "01/02/27");
    entry.replace(entry.find("<time>"), 6, "20:15:00");
    return entry;
}

// The failure's entry in these cases, as written.
const FailureCase failure = accessViolationCase();
const std::size_t entrySize = dated(failure.entry()).size();

// The header and two whole entries of earlier failures, the first one's message as long as it
// takes for the log to leave the given room in its last page.
std::string earlierLog(std::size_t room) {
    const auto entry = [](const std::string& message) {
        FailureCase earlier = failure;
        earlier.message = message;
        return dated(earlier.entry());
    };
    const std::string message = "Error C++/1  Earlier";
    const std::size_t unpadded = logHeader().size() + 2 * entry(message).size();
    const std::size_t pad = (2 * page - room - unpadded % page) % page;
    return logHeader() + entry(message + std::string(pad, '.')) + entry(message);
}

// Fills the disk: a file of whole pages, written until no page is left.
void fill(const ScratchFolder& folder) {
    HANDLE filler = CreateFileA((folder.windowsPath() + "\\filler").c_str(), GENERIC_WRITE, 0,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(filler, INVALID_HANDLE_VALUE);
    const std::string block(page, 'f');
    DWORD written = 0;
    while (WriteFile(filler, block.data(), page, &written, nullptr) && written == page) {
    }
    CloseHandle(filler);
}

struct Room {
    const char* name;
    bool earlierEntries; // a log with its header and two whole entries, else no log
    std::size_t room;    // what the disk has left once filled; none: not filled
    bool appended;       // the entry fits: appended whole, else the log stays as it was
};

void PrintTo(const Room& room, std::ostream* os) {
    *os << room.name;
}

class FullDisk : public testing::TestWithParam<Room> {};

TEST_P(FullDisk, TheLogKeepsWholeEntriesAndTheMessageShows) {
    const char* disk = std::getenv("FENNORIA_SMALL_DISK");
    ASSERT_TRUE(disk && *disk) << "to be run by run-on-a-small-disk.sh";
    const Room& room = GetParam();
    ScratchFolder folder(disk);
    const std::string before = room.earlierEntries ? earlierLog(room.room) : "";
    if (room.earlierEntries)
        writeFile(folder.log(), before);
    if (!room.appended)
        fill(folder);
    FailingProgram program(failure.mode, folder.windowsPath());
    program.pressButton();
    expectStopMessageAndExit(program, failure.stopText());
    const std::optional<std::string> log = readFile(folder.log());
    if (!room.earlierEntries && !room.appended) {
        EXPECT_FALSE(log) << "a log without room for its header: " << *log;
        return;
    }
    ASSERT_TRUE(log) << "the log is gone";
    const std::string expected =
        room.appended ? maskDateAndTime(before) + failure.entry() : maskDateAndTime(before);
    EXPECT_EQ(maskDateAndTime(*log), expected);
}

INSTANTIATE_TEST_SUITE_P(Disks, FullDisk,
                         testing::Values(
                             // The entry's first half fits, the write of the rest fails.
                             Room{"half_an_entry_after_two", true, entrySize / 2, false},
                             Room{"no_room_after_two", true, 0, false},
                             Room{"no_room_for_a_new_log", false, 0, false},
                             Room{"room_enough", true, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
