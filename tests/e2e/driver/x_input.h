// Real X input through xdotool on the test display, and the points of a window to aim it at.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace e2e {

// Runs xdotool with the arguments on the test display and waits for it; its exit status.
int xdotool(const std::string& arguments);
// Waits until real keys go to the top-level window: until the X input focus is on its X window.
// Wine gives it that focus once the window is active, and under the emulator on a machine of few
// cores noticeably later than the window reads as active, so a key sent at once was lost.
bool waitForKeyboard(HWND window);
// Clicks with the real mouse at a point of the screen.
void clickAt(POINT screenPoint);
// The screen point at the centre of a window.
POINT centreOf(HWND hwnd);
// A screen point on the window's close box, found by hit-testing its title bar.
std::optional<POINT> closeBoxOf(HWND hwnd);

} // namespace e2e
