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
    // Natively it passed 100 runs in a row on both builds; under qemu-i386, with the library's
    // mends, 0 of 26, as with the code before the last two mends of the failure path (0 of 6):
    // qemu itself ending on a segmentation fault, or no stop message. Its small program of the
    // same steps, two frames' handlers of which the first shows a system-modal box, ended with 7
    // in 20 of 20 runs natively, twice, and under qemu-i386 in none of 20 (9 with qemu itself
    // ending on a segmentation fault, 4 hung, 7 otherwise), then in 2 of 20 (7, 6 and 5).
    {"Kinds/FailureKinds.OneStopMessageOneWholeEntryExitCodeZero/twothreads",
     "two threads fail at the same instant: under qemu-i386 the report most often does not come, "
     "or qemu itself fails",
     "two_threads_fail_then_box.c"},
    // Natively it passed 100 runs in a row on both builds; under qemu-i386, with the library's
    // mends, 13 of 15 runs ended otherwise (8 with an unhandled access violation, 2 with exit
    // code 0x80000003, 1 with 0x80000101, 2 hung). Its small program of the same steps ended
    // with 7 after its three faults in 20 of 20 runs natively, and in none of 20 under qemu-i386:
    // 11 with its message box gone without a fault in its procedure, 7 with qemu itself ending
    // on a signal, 2 otherwise.
    {"Reports/BlockedReports.EndWithExitCodeZeroWithoutPartialEntry/lastwords",
     "the report fails inside its handling of a fault, and the thread that shows its last words "
     "fails in turn: under qemu-i386 the process most often ends with an unhandled exception",
     "fault_in_fault_then_box.c"},
    // Natively 100 runs in a row passed on both builds; under qemu-i386, with the library's mends,
    // none of 6, with the move to the spare stack by fiber as by hand (qemu itself ending on a
    // segmentation fault, or no stop message). Its small program ended with 7 in 20 of 20 runs
    // natively, and under qemu-i386 in none of 20 (14 with qemu itself ending on a segmentation
    // fault, 6 otherwise), in later runs in 2 and 1 of 20 (most hung, or segmentation faults).
    {"Kinds/FailureKinds.OneStopMessageOneWholeEntryExitCodeZero/threadoverflowsheapbusy",
     "two threads' stacks run out at once: under qemu-i386 qemu itself most often ends on a "
     "segmentation fault",
     "two_stacks_run_out_at_once.c"},
    {"Storms.StacksThatRunOutBesideBusyHeapsAreReported",
     "two threads' stacks run out at once: under qemu-i386 qemu itself most often ends on a "
     "segmentation fault",
     "two_stacks_run_out_at_once.c"},
    // Under qemu-i386, with the library's mends, 38 of 40 storms broke a rule: exit codes
    // c0000005, 80000003 and 3, and qemu itself ending on a segmentation fault. The small program
    // of two threads failing at once and showing the stop message shows the same with two.
    {"Storms.EveryStormKeepsTheRulesOfTheOneReport",
     "many threads fail at once: under qemu-i386 most storms end with an unhandled exception, or "
     "qemu itself fails",
     "two_threads_fail_then_box.c"},
    {"Storms.ThreadsThatAbortAtOnceAllReachTheOneReport",
     "many threads fail at once: under qemu-i386 most storms end with an unhandled exception, or "
     "qemu itself fails",
     "two_threads_fail_then_box.c"},
};

} // namespace e2e
