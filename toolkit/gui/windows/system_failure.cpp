#include "system_failure.h"

#include "stop_message.h"
#include "window_close.h"

#include <windows.h>

namespace toolkit {

namespace {
[[noreturn]] void warnAndExit(const char* text) {
    // Under a handling its stop message is the one box, and the handling ends the process.
    if (aFailureIsBeingHandled())
        awaitTheFailuresEnd();
    MessageBoxA(nullptr, text, "Error!", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    // Without its window the program has nothing left to do.
    endTheProgram();
    awaitTheFailuresEnd();
}
} // namespace

void windowRegistrationFailed() {
    warnAndExit("Window Registration Failed!");
}
void windowCreationFailed() {
    warnAndExit("Window Creation Failed!");
}

} // namespace toolkit
