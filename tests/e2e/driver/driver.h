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

// A deadline for the program under test: as given, or FENNORIA_DEADLINE_FACTOR times as long
// where it is a 32-bit program that runs under the emulator, several times slower than natively,
// and FENNORIA_64BIT_DEADLINE_FACTOR times where it is a 64-bit one beside such programs.
Millis deadline(Millis timeout);
// Whether the program under test is a 32-bit program under the emulator: another process's
// memory cannot be reached there.
bool underEmulation();

// Polls the condition until it holds or the deadline for the time given is up; true when it held.
template <class Condition> bool waitUntil(Condition condition, Millis timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + e2e::deadline(timeout);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The program's own texts, as the tests look for its windows and buttons.
inline constexpr char mainTitle[] = "Fennoria 6 Diagnose Tool";
inline constexpr char reportCaption[] = "Fennoria 6 Infos holen";
inline constexpr char closeCaption[] = "Schlie\xDF"
                                       "en";
inline constexpr char reportTitle[] = "Fennoria 6 Info";

// The folder of the programs under test: the program and the test programs that stand in for it.
// FENNORIA_TEST_PROGRAMS names it (the i686 run); otherwise it is the test program's own folder,
// where the x86-64 build is.
std::string buildDir();
std::string programPath();

class Process {
  public:
    // Starts the program with the given current directory (the test's own when empty) and
    // command-line arguments after the program's name.
    explicit Process(const std::string& exe = programPath(), const std::string& cwd = {},
                     const std::string& arguments = {});
    ~Process(); // ends the process if it still runs
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD pid() const { return pid_; }
    HANDLE handle() const { return process_; }
    DWORD threadId() const { return threadId_; }
    // The exit code, or nothing when the process still runs after the deadline for the timeout.
    std::optional<DWORD> waitExit(Millis timeout = 10s) const;
    bool running() const;

  private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    DWORD threadId_ = 0;
};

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

// The visible icon of a message box: its static control with SS_ICON; null when it has none.
HWND iconControl(HWND box);
// How many pixels of the window on the screen differ from the system icon (IDI_WARNING …) drawn
// on the window's background; 0 when it shows that icon.
long pixelsUnlikeIcon(HWND hwnd, LPCSTR systemIcon);

// The text of the report window that is open or opening, read once it shows, in UTF-8 as the
// program holds it; the window is then closed and the main window enabled again. Throws when
// any of that does not happen.
std::string takeReport(const Process& process, HWND main, Millis timeout = 20s);

// Runs xdotool with the arguments on the test display and waits for it; its exit status.
int xdotool(const std::string& arguments);
// Waits until real keys go to the top-level window: until the X input focus is on its X window.
// Wine gives it that focus once the window is active, and under the emulator on a machine of few
// cores noticeably later than the window reads as active, so a key sent at once was lost.
bool waitForKeyboard(HWND window);
// Runs a shell command line on the Unix side and waits for it; its exit status.
int unixCommand(const std::string& commandLine);
// Clicks with the real mouse at a point of the screen.
void clickAt(POINT screenPoint);
// The screen point at the centre of a window.
POINT centreOf(HWND hwnd);
// A screen point on the window's close box, found by hit-testing its title bar.
std::optional<POINT> closeBoxOf(HWND hwnd);

// What a Unix command line writes to its standard output.
std::string unixOutput(const std::string& commandLine);

// The tools of a tooltip control in another process, read through memory allocated there.
struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    std::string text;
};
std::vector<Tool> toolsOf(HWND tooltip);

// The clipboard's CF_TEXT, or nothing when it holds none.
std::optional<std::string> clipboardText();
bool emptyClipboard();

// Whole files, byte for byte; nothing when the file cannot be read.
std::optional<std::string> readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);

// Texts as Unicode: what a window holds whatever the ANSI code page, and the clipboard's
// CF_UNICODETEXT.
std::wstring unicodeText(HWND hwnd); // WM_GETTEXT sent as Unicode
std::optional<std::wstring> clipboardUnicodeText();

// The program's own data is UTF-8: Windows' conversions between it and UTF-16, and the window's
// text read as Unicode and given in UTF-8.
std::string utf8(std::wstring_view units);
std::wstring utf16(std::string_view utf8);
std::string utf8Text(HWND hwnd);

} // namespace e2e
