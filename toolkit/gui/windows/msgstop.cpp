#include "msgstop.h"

#include "call_levels.h"
#include "stop_message.h"
#include "window_close.h"

#include <string>
#include <windows.h>

void MSGSTOP(std::string_view text, std::string_view title, std::source_location from) {
    NativeRoutine level("MSGSTOP", from);
    // Under a handling no box of the program's own comes up beside its stop message, enabled: the
    // thread waits for the handling's end instead.
    if (toolkit::aFailureIsBeingHandled())
        toolkit::awaitTheFailuresEnd();
    MessageBoxA(GetActiveWindow(), std::string(text).c_str(), std::string(title).c_str(),
                MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}
