#pragma once

#include <source_location>

#include <string_view>

// Shows the text in the modal report window; returns once the user has closed it.
void MODAL_CLICK(std::string_view T1, std::source_location from = std::source_location::current());
