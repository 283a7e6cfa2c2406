#include "startup.h"

#include "call_levels.h"
#include "control_font.h"
#include "dispatch_guard.h"
#include "error_handler.h"
#include "system_failure.h"

#include <windows.h>

#include <commctrl.h>

void ERRORSYS(std::source_location from) {
    NativeRoutine level("ERRORSYS", from);
    installRuntimeErrorHandler();
    // From here on a failure of the start-up itself is handled like any other.
    toolkit::atDispatchBoundary([] { INIT(); });
}

void INIT(std::source_location from) {
    NativeRoutine level("INIT", from);
    toolkit::setDefaultFont("Arial", 9);
    // Closing a window asks for no confirmation: the close handling has no prompt to skip.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    // The tooltip class comes from here: without it no window of the toolkit can be complete.
    if (!InitCommonControlsEx(&controls))
        toolkit::windowRegistrationFailed();
}
