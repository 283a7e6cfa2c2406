// The stop message: a system-modal box with the stop icon and one OK button.
#pragma once

#include <source_location>
#include <string_view>

// Owned by the active window (none when no window of the program is active); returns when
// dismissed.
void MSGSTOP(std::string_view text, std::string_view title = "",
             std::source_location from = std::source_location::current());
