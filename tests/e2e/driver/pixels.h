// What the screen shows, read as pixels: a message box's icon against the system's, and the
// colours of a rectangle of the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace e2e {

// The visible icon of a message box: its static control with SS_ICON; null when it has none.
HWND iconControl(HWND box);
// How many pixels of the window on the screen differ from the system icon (IDI_WARNING …) drawn
// on the window's background; 0 when it shows that icon.
long pixelsUnlikeIcon(HWND hwnd, LPCSTR systemIcon);

// The screen's pixels within the rectangle, row by row, as 0xRRGGBB.
std::vector<std::uint32_t> screenPixels(const RECT& rectangle);

} // namespace e2e
