/*
 * Shows a blocking stop box, copying both views into strings first because MessageBoxA needs
 * null-terminated text.
 */
#include "msgstop.h"

#include "call_levels.h"

#include <string>
#include <windows.h>

void MSGSTOP(std::string_view text, std::string_view title, std::source_location from) {
    NativeRoutine level("MSGSTOP", from);
    MessageBoxA(GetActiveWindow(), std::string(text).c_str(), std::string(title).c_str(),
                MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
}
