// The tests that cannot pass where 32-bit programs run under the qemu-i386 emulator, each for a
// fault of the emulator that a small i686 program of tests/emulation shows without the product.
// Where the program under test is a 32-bit program under the emulator, the driver reports these
// as skipped, with the reason; everywhere else they run. What the emulator gets wrong and the
// test environment can mend is mended in scripts/emulation/qemu_mends.c instead.
#pragma once

#include <string_view>

namespace e2e {

struct EmulatorFault {
    std::string_view test; // the test's full name, as gtest names it
    std::string_view reason;
    std::string_view program; // in tests/emulation
};

inline constexpr EmulatorFault emulatorFaults[] = {
    {"Kinds/FailureKinds.OneStopMessageOneWholeEntryExitCodeZero/floatdivide",
     "qemu-i386 raises no x87 floating-point exception: the division by zero gives infinity "
     "and no failure",
     "x87_divide_by_zero.c"},
    {"Reports/BlockedReports.EndWithExitCodeZeroWithoutPartialEntry/lastwords",
     "two threads fail at once, and under qemu-i386 one of them can go on with the other's "
     "segment bases",
     "two_threads_fail_at_once.c"},
    // 38 of 40 storms broke a rule under the emulator: exit codes c0000005 and 80000003, and
    // qemu itself ending on a segmentation fault.
    {"Storms.EveryStormKeepsTheRulesOfTheOneReport",
     "threads fail at once, and under qemu-i386 one of them can go on with another's segment "
     "bases",
     "two_threads_fail_at_once.c"},
    {"Storms.ThreadsThatAbortAtOnceAllReachTheOneReport",
     "threads fail at once, and under qemu-i386 one of them can go on with another's segment "
     "bases",
     "two_threads_fail_at_once.c"},
};

} // namespace e2e
