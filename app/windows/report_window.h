#pragma once

#include <source_location>

#include <string_view>

// A window's place in pixels: its position, column before row, and its outer size.
struct WindowPlace {
    int col, row, width, height;
};
// Where the report window opens and its size, fixed wherever the main window is, and its edit
// box's in its client area: the tests and the benchmarks' baseline read them here.
inline constexpr WindowPlace reportWindowPlace{.col = 310, .row = 70, .width = 500, .height = 500};
inline constexpr WindowPlace reportTextPlace{.col = 10, .row = 10, .width = 480, .height = 460};

// Shows the text in the modal report window; returns once the user has closed it.
void MODAL_CLICK(std::string_view T1, std::source_location from = std::source_location::current());
