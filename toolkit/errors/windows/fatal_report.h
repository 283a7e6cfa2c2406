// The one report of the process: whatever fails, and however often, one entry is written and one
// stop message is shown, and the process ends with exit code 0.
#pragma once

#include "call_levels.h"

namespace toolkit {

// Makes one report from what its caller gathered: logs it, shows it, ends the process.
struct FatalReport {
    virtual void make() const = 0;
    // The stop message's text once it is known: shown in its place should the report itself
    // fail after that.
    static void stopTextIsReady(const char* text);

  protected:
    ~FatalReport() = default;
};

// Once, at start-up: the thread that reports for a thread without stack, and the memory that
// every report uses. A stack overflow is reported through the given routine on that thread.
using StackOverflowReport = void (*)(const LevelStack* levels);
void prepareFatalReports(StackOverflowReport onStackOverflow);

// The first failure of the process makes its report here, on this thread. Any other failure,
// on another thread or inside the report, waits here until the first report has ended the
// process; where the report itself fails, its stop message (or a fixed one) is shown elsewhere.
[[noreturn]] void endWithReport(const FatalReport& report);
// Whether this thread is making the report.
bool reportingOnThisThread();
// A failure inside the report: its stop message, once it is there, stays the only one; before
// that, another thread shows it (or a fixed text).
[[noreturn]] void endFailureInsideTheReport();
// As endWithReport for a thread whose stack has run out: the report is made on another thread.
[[noreturn]] void endWithStackOverflowReport();

} // namespace toolkit
