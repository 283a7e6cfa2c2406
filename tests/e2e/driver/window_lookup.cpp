/*
 * Finds windows by listing the top-level ones and testing each for visibility and a match, until
 * one fits or the time is up. The waits differ in whose windows they list, in what they compare,
 * and in whether a miss is explained with the program's state. Text is read either by a message,
 * which the window's thread must answer, or from the system's own copy, which needs no answer. The
 * remaining functions read children, places, styles and focus through direct Win32 calls.
 */
#include "window_lookup.h"

#include "program_state.h"
#include "utf8.h"

#include <algorithm>

namespace e2e {

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            // The callback must be a plain function and so captures nothing: the vector travels
            // through the LPARAM. EnumWindows returns only after the last call, while the vector
            // still exists.
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            // FALSE would end the enumeration at this window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> topLevelWindows(DWORD pid) {
    std::vector<HWND> found;
    for (HWND hwnd : topLevelWindows()) {
        // A window destroyed since the listing leaves the owner at 0, which matches no program's
        // pid.
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == pid)
            found.push_back(hwnd);
    }
    return found;
}

namespace {
// Lists the windows anew at each look, so that one created during the wait is found. Visibility is
// tested first, which spares hidden windows the message that a match by text sends.
template <class Windows, class Match>
HWND waitForVisible(Windows windows, Match match, Millis timeout) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            for (HWND hwnd : windows())
                if (IsWindowVisible(hwnd) && match(hwnd)) {
                    found = hwnd;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}

// A window of the program that is to come: where it does not, the output says what the program
// was doing. A wait of no time is a look, whose miss needs no telling.
template <class Match>
HWND waitForProgramWindow(const Process& process, std::string_view awaited, Match match,
                          Millis timeout) {
    // The windows are listed by pid, so a box shown by another thread of the process is found too.
    HWND found = waitForVisible([&] { return topLevelWindows(process.pid()); }, match, timeout);
    if (!found && timeout > 0ms)
        tellWhyNoWindowCame(process, awaited, deadline(timeout));
    return found;
}

std::string quoted(std::string_view title) {
    return "\"" + std::string(title) + "\"";
}
} // namespace

HWND waitForWindow(const Process& process, std::string_view title, Millis timeout) {
    return waitForProgramWindow(
        process, quoted(title), [&](HWND hwnd) { return text(hwnd) == title; }, timeout);
}

// Goes past waitForProgramWindow, since a window that stays away is the expected outcome here and
// needs no explanation.
bool windowShows(const Process& process, std::string_view title, Millis timeout) {
    return waitForVisible([&] { return topLevelWindows(process.pid()); },
                          [&](HWND hwnd) { return text(hwnd) == title; }, timeout) != nullptr;
}

// A look with text() can wait seconds for a thread that does not answer; keptText() returns
// without it.
HWND waitForWindowKept(const Process& process, std::string_view title, Millis timeout) {
    return waitForProgramWindow(
        process, quoted(title), [&](HWND hwnd) { return keptText(hwnd) == title; }, timeout);
}

HWND waitForAnyWindow(std::string_view title, Millis timeout) {
    return waitForVisible([] { return topLevelWindows(); },
                          [&](HWND hwnd) { return text(hwnd) == title; }, timeout);
}

HWND waitForWindowOfClass(const Process& process, std::string_view name, Millis timeout) {
    return waitForProgramWindow(
        process, "of class " + std::string(name),
        [&](HWND hwnd) { return className(hwnd) == name; }, timeout);
}

namespace {
// WM_GETTEXT sent through SendMessageTimeoutA or SendMessageTimeoutW: ANSI or Unicode text.
template <class Char, class Send> std::basic_string<Char> windowText(HWND hwnd, Send send) {
    // Asks for the length first, then for the text. Each message may wait up to 5000 ms, or less
    // where the thread counts as hung. A failure gives an empty string, which the caller cannot
    // tell from an empty title.
    DWORD_PTR length = 0;
    if (!send(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    // WM_GETTEXT counts the terminator in the buffer's size but not in its result: "OK" has length
    // 2, takes a buffer of 3 and is cut back to 2.
    std::basic_string<Char> buffer(length + 1, Char{});
    DWORD_PTR copied = 0;
    if (!send(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
              SMTO_ABORTIFHUNG, 5000, &copied))
        return {};
    buffer.resize(copied);
    return buffer;
}
} // namespace

std::string text(HWND hwnd) {
    return windowText<char>(hwnd, SendMessageTimeoutA);
}

std::string keptText(HWND hwnd) {
    // Room for 65535 characters and the terminator; longer text is cut.
    std::string text(65536, '\0');
    text.resize(std::max(0, GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string className(HWND hwnd) {
    char name[256];
    int length = GetClassNameA(hwnd, name, sizeof name);
    // A failed call leaves the array unset, so its length of 0 must give an empty name.
    return std::string(name, length > 0 ? length : 0);
}

// Direct children only, from the top of the Z order down.
std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        found.push_back(c);
    return found;
}

// The first match in Z order. Empty childText accepts whatever text the child has, and the class
// is compared first, so that text is asked only of children of that class.
HWND child(HWND parent, std::string_view name, std::string_view childText) {
    for (HWND c : children(parent))
        if (className(c) == name && (childText.empty() || text(c) == childText))
            return c;
    return nullptr;
}

RECT windowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

RECT clientRectInParent(HWND c) {
    RECT r = windowRect(c);
    // The rectangle is passed as its two corner points. With the parent's client area starting at
    // (100, 200) on the screen, a corner at (110, 220) becomes (10, 20).
    MapWindowPoints(HWND_DESKTOP, GetParent(c), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

LONG_PTR style(HWND hwnd) {
    return GetWindowLongPtrA(hwnd, GWL_STYLE);
}
LONG_PTR exStyle(HWND hwnd) {
    return GetWindowLongPtrA(hwnd, GWL_EXSTYLE);
}

GUITHREADINFO guiThreadInfo(const Process& process) {
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is set beforehand. After a failure the handles are
    // still null, which reads as no focus and no active window.
    info.cbSize = sizeof info;
    GetGUIThreadInfo(process.threadId(), &info);
    return info;
}

HWND focusOf(const Process& process) {
    return guiThreadInfo(process).hwndFocus;
}
HWND activeOf(const Process& process) {
    return guiThreadInfo(process).hwndActive;
}

std::wstring unicodeText(HWND hwnd) {
    return windowText<wchar_t>(hwnd, SendMessageTimeoutW);
}

std::string utf8Text(HWND hwnd) {
    return utf8(unicodeText(hwnd));
}

} // namespace e2e
