// The programs' windows found and read from outside through the Win32 API: the top-level windows
// of a process, the waits for one to show, their texts, classes, children, places and styles, and
// which of a thread's windows is active and has the focus.
#pragma once

#include "processes.h"

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

std::vector<HWND> topLevelWindows(DWORD pid);
std::vector<HWND> topLevelWindows(); // of every process
// A visible top-level window of the process whose title is the given one; null after the timeout.
// The waits for a window of the process print, where it does not come, what the process was
// doing (program_state.h); a timeout of 0 is a look, and tells nothing.
HWND waitForWindow(const Process& process, std::string_view title, Millis timeout = 10s);
// Whether such a window shows within the timeout: for a window that must not come.
bool windowShows(const Process& process, std::string_view title, Millis timeout);
// A visible top-level window of any process whose title is the given one; null after the timeout.
HWND waitForAnyWindow(std::string_view title, Millis timeout = 10s);
// A visible top-level window of the process of the given class ("#32770" for message boxes).
HWND waitForWindowOfClass(const Process& process, std::string_view className, Millis timeout = 10s);

std::string text(HWND hwnd); // WM_GETTEXT, which works across processes
// The text that the system keeps for another process's window, read without a message: a thread
// of the program that answers none cannot hold the test up.
std::string keptText(HWND hwnd);
// As waitForWindow, by the title that the system keeps.
HWND waitForWindowKept(const Process& process, std::string_view title, Millis timeout = 10s);
// What a window holds whatever the ANSI code page: WM_GETTEXT sent as Unicode, and the same given
// in UTF-8, as the program holds its own data.
std::wstring unicodeText(HWND hwnd);
std::string utf8Text(HWND hwnd);

std::string className(HWND hwnd);
HWND child(HWND parent, std::string_view className, std::string_view text = {});
std::vector<HWND> children(HWND parent);
RECT windowRect(HWND hwnd);
// The child's rectangle in its parent's client coordinates.
RECT clientRectInParent(HWND child);
LONG_PTR style(HWND hwnd);
LONG_PTR exStyle(HWND hwnd);
GUITHREADINFO guiThreadInfo(const Process& process);
HWND focusOf(const Process& process);
HWND activeOf(const Process& process);

} // namespace e2e
