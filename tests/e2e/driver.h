// The end-to-end test driver: starts the program, finds and inspects its windows through the
// Win32 API, and drives them with messages and with real X input through xdotool.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

// Polls the condition until it holds or the time is up; true when it held.
template <class Condition> bool waitUntil(Condition condition, Millis timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The folder of the test program, where the program under test is built too.
std::string buildDir();
std::string programPath();

class Process {
  public:
    // Starts the program with the given current directory (the test's own when empty) and the
    // arguments after its name on the command line.
    explicit Process(const std::string& exe = programPath(), const std::string& cwd = {},
                     const std::string& arguments = {});
    ~Process(); // ends the process if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD pid() const { return pid_; }
    DWORD threadId() const { return threadId_; }
    // The exit code, or nothing when the process still runs after the timeout.
    std::optional<DWORD> waitExit(Millis timeout = 10s) const;
    bool running() const;

  private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    DWORD threadId_ = 0;
};

std::vector<HWND> topLevelWindows(DWORD pid);
// A visible top-level window of the process whose title is the given one; null after the timeout.
HWND waitForWindow(const Process& process, std::string_view title, Millis timeout = 10s);
// A visible top-level window of the process of the given class ("#32770" for message boxes).
HWND waitForWindowOfClass(const Process& process, std::string_view className, Millis timeout = 10s);

std::string text(HWND hwnd); // WM_GETTEXT, which works across processes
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

// Runs xdotool with the arguments on the test display and waits for it; its exit status.
int xdotool(const std::string& arguments);
// Runs a shell command line on the Unix side and waits for it; its exit status.
int unixCommand(const std::string& commandLine);
// Clicks with the real mouse at a point of the screen.
void clickAt(POINT screenPoint);
// The screen point at the centre of a window.
POINT centreOf(HWND hwnd);

} // namespace e2e
