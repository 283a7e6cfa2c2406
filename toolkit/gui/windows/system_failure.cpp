#include "system_failure.h"

#include "stop_message.h"
#include "window_close.h"

#include <windows.h>

namespace toolkit {

namespace {
[[noreturn]] void warnAndExit(const char* text) {
    // Under a report its stop message is the one box, and the report ends the process.
    if (aReportIsUnderWay())
        awaitTheReportsEnd();
    MessageBoxA(nullptr, text, "Error!", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    // Without its window the program has nothing left to do.
    endTheProgram();
    awaitTheReportsEnd();
}
} // namespace

void windowRegistrationFailed() {
    warnAndExit("Window Registration Failed!");
}
void windowCreationFailed() {
    warnAndExit("Window Creation Failed!");
}

} // namespace toolkit
