#include "system_failure.h"

#include <windows.h>

namespace toolkit {

namespace {
[[noreturn]] void warnAndExit(const char* text) {
    MessageBoxA(nullptr, text, "Error!", MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL);
    // Without its window the program has nothing left to do.
    ExitProcess(0);
}
} // namespace

void windowRegistrationFailed() {
    warnAndExit("Window Registration Failed!");
}
void windowCreationFailed() {
    warnAndExit("Window Creation Failed!");
}

} // namespace toolkit
