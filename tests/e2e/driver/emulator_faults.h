// The tests that cannot pass where 32-bit programs run under the qemu-i386 emulator, each for a
// fault of the emulator that a small i686 program of tests/emulation shows without the product.
// Where the program under test is a 32-bit program under the emulator, the driver counts these
// as skipped, with the reason; everywhere else they run. What the emulator gets wrong and the
// test environment can mend is mended in scripts/emulation/qemu_mends.c instead. The evidence for
// each entry, with what the test and its small program showed natively and emulated, is in
// tests/emulation/README.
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
    {"Kinds/FailureKinds.OneStopMessageOneWholeEntryExitCodeZero/twothreads",
     "two threads fail at the same instant: under qemu-i386 the handling most often does not come, "
     "or qemu itself fails",
     "two_threads_fail_then_box.c"},
    {"Blocked/BlockedHandling.EndWithExitCodeZeroWithoutPartialEntry/lastwords",
     "the handling fails inside its handling of a fault, and the thread that shows its last words "
     "fails in turn: under qemu-i386 the process most often ends with an unhandled exception",
     "fault_in_fault_then_box.c"},
    {"Kinds/FailureKinds.OneStopMessageOneWholeEntryExitCodeZero/threadoverflowsheapbusy",
     "two threads' stacks run out at once: under qemu-i386 qemu itself most often ends on a "
     "segmentation fault",
     "two_stacks_run_out_at_once.c"},
    {"Storms.StacksThatRunOutBesideBusyHeapsAreHandled",
     "two threads' stacks run out at once: under qemu-i386 qemu itself most often ends on a "
     "segmentation fault",
     "two_stacks_run_out_at_once.c"},
    {"Storms.EveryStormKeepsTheRulesOfTheFailurePath",
     "many threads fail at once: under qemu-i386 most storms end with an unhandled exception, or "
     "qemu itself fails",
     "two_threads_fail_then_box.c"},
    {"Storms.ThreadsThatAbortAtOnceAllReachTheOneStopMessage",
     "many threads fail at once: under qemu-i386 most storms end with an unhandled exception, or "
     "qemu itself fails",
     "two_threads_fail_then_box.c"},
};

} // namespace e2e
