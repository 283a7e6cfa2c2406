/*
 * Starts the program under test, finds its windows by polling the visible top-level ones, and
 * reads or drives them through messages, memory in their process and Unix commands. The window
 * waits all end in waitForVisible; those that go through waitForProgramWindow also tell why
 * nothing came. xdotool and unixOutput rest on unixCommand, which learns the end of a command from
 * a file in this process's one scratch folder. Two objects handed to gtest during static
 * initialization can end the whole test program as skipped, before the tests or at the start of
 * one.
 */
#include "driver.h"

#include "emulator_faults.h"
#include "program_state.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <type_traits>

namespace e2e {

std::string buildDir() {
    // A folder named in the environment wins over the test program's own; an empty value counts as
    // unset.
    if (const char* folder = std::getenv("FENNORIA_TEST_PROGRAMS"); folder && *folder) {
        char path[MAX_PATH];
        DWORD length = GetFullPathNameA(folder, MAX_PATH, path, nullptr);
        // When the buffer is too small, the call returns the size it needs, which is MAX_PATH or
        // more, so both failures are caught here.
        if (length == 0 || length >= MAX_PATH)
            throw std::runtime_error(std::string("GetFullPathNameA failed for ") + folder);
        return std::string(path, length);
    }
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Unlike GetFullPathNameA, this call cuts a path that is too long and returns the buffer's
    // size, so a length of exactly MAX_PATH means a cut path.
    if (length == 0 || length == MAX_PATH)
        throw std::runtime_error("GetModuleFileNameA failed");
    std::string dir(path, length);
    // The folder comes without a separator at its end, so programPath adds one: "C:\t\tests.exe"
    // gives "C:\t".
    return dir.substr(0, dir.find_last_of("\\/"));
}

std::string programPath() {
    return buildDir() + "\\Fennoria6Diag.exe";
}

namespace {

bool programUnderTestIs32Bit() {
    DWORD type = 0;
    // Reads the type from the program's file without running it. If the call fails, as for a file
    // that does not exist, the answer is false and the program counts as not 32-bit.
    return GetBinaryTypeA(programPath().c_str(), &type) && type == SCS_32BIT_BINARY;
}

// In a run that emulates 32-bit code, a 64-bit program under test runs natively but shares the
// cores with emulated programs of the other lanes, which take several times their native time:
// its deadlines grow by a factor of their own, smaller than an emulated program's.
int deadlineFactor() {
    // Worked out at the first call and kept, so later changes of the environment have no effect.
    static const int factor = [] {
        if (!std::getenv("FENNORIA_32BIT_EMULATED"))
            return 1;
        const char* factor =
            std::getenv(programUnderTestIs32Bit() ? "FENNORIA_DEADLINE_FACTOR"
                                                  : "FENNORIA_64BIT_DEADLINE_FACTOR");
        // The factor never shortens a deadline: "3" gives 3, while "0", a negative number or text
        // that is no number gives 1.
        return factor ? std::max(1, std::atoi(factor)) : 1;
    }();
    return factor;
}

// A 32-bit program under test where the test environment runs no 32-bit code: the test program
// ends before any test with the environment's reason and the exit code that CTest takes for
// "skipped" (SKIP_RETURN_CODE of the i686 run), so that the run shows neither as passed nor as
// failed. gtest itself would count tests skipped here as passed. Under the emulator it says by
// how much its deadlines grow. The status is tests/numbers', handed in by CMake.
constexpr int skippedExitCode = TEST_SKIPPED_STATUS;

class SkipWhereProgramCannotRun : public testing::Environment {
  public:
    void SetUp() override {
        const char* reason = std::getenv("FENNORIA_NO_32BIT_CODE");
        if (reason && programUnderTestIs32Bit()) {
            std::printf("Skipped: %s is a 32-bit program and %s\n", programPath().c_str(), reason);
            std::fflush(stdout);
            // _Exit runs no destructors and does not flush the output, so the reason is flushed
            // first; otherwise it could be lost when the output is a pipe.
            std::_Exit(skippedExitCode);
        }
        if (deadlineFactor() > 1)
            std::printf("Deadlines x %d: %s\n", deadlineFactor(),
                        std::getenv("FENNORIA_32BIT_EMULATED"));
    }
};
// gtest owns its environments.
testing::Environment* const skipWhereProgramCannotRun =
    testing::AddGlobalTestEnvironment(std::make_unique<SkipWhereProgramCannotRun>().release());

// A test of the list of emulator faults, under the emulator: skipped as above, with its reason.
class SkipEmulatorFaults : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& test) override {
        if (!underEmulation())
            return;
        // The list holds full names, suite and test joined by a dot as in "CodePage.IsTheLocales",
        // and only an exact match counts.
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        for (const EmulatorFault& fault : emulatorFaults)
            if (fault.test == name) {
                std::printf("Skipped under the emulator: %.*s (tests/emulation/%.*s)\n",
                            static_cast<int>(fault.reason.size()), fault.reason.data(),
                            static_cast<int>(fault.program.size()), fault.program.data());
                std::fflush(stdout);
                // This ends the process and not just the one test: tests that would follow in the
                // same run do not start.
                std::_Exit(skippedExitCode);
            }
    }
};

// Made before gtest's main runs the tests; gtest owns its listeners.
const bool emulatorFaultsSkipped = [] {
    testing::UnitTest::GetInstance()->listeners().Append(
        std::make_unique<SkipEmulatorFaults>().release());
    return true;
}();

} // namespace

bool underEmulation() {
    // Both must hold: a 64-bit program in an emulating run is not itself emulated and gets false.
    static const bool emulated =
        std::getenv("FENNORIA_32BIT_EMULATED") && programUnderTestIs32Bit();
    return emulated;
}

Millis deadline(Millis timeout) {
    // With a factor of 3, 10 s become 30 s; a timeout of zero stays zero.
    return timeout * deadlineFactor();
}

Process::Process(const std::string& exe, const std::string& cwd, const std::string& arguments) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The quotes keep a path with blanks together as the program's first argument. The arguments
    // are added as they are, so the caller quotes those that need it.
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    const auto start = [&] {
        return CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                              cwd.empty() ? nullptr : cwd.c_str(), &startup, &info);
    };
    // Wine has been seen to fail a start with ERROR_INTERNAL_ERROR, seldom, before the program ran
    // at all (as scripts/wine/wine-exec's silent starts): started once more.
    bool started = start();
    if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
        std::printf("Wine did not start %s (ERROR_INTERNAL_ERROR); once more\n", exe.c_str());
        started = start();
    }
    if (!started)
        throw std::runtime_error("CreateProcessA failed for " + exe + ": " +
                                 std::to_string(GetLastError()));
    // The thread's handle is not needed, and closing it does not end the thread. The process
    // handle is kept until the destructor, which also keeps the process id from being used again
    // meanwhile.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
}

Process::~Process() {
    // TerminateProcess returns before the process is gone, so the destructor waits up to 5 s for
    // its end. The handle is closed last, as both calls need it.
    if (running()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

std::optional<DWORD> Process::waitExit(Millis timeout) const {
    // The timeout is stretched by deadline here, so callers pass the native time. The exit code is
    // read only after the process has ended, so it cannot be mistaken for the code Windows gives
    // for one still running.
    if (WaitForSingleObject(process_, static_cast<DWORD>(deadline(timeout).count())) !=
        WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code))
        throw std::runtime_error("GetExitCodeProcess failed");
    return code;
}

bool Process::running() const {
    // A wait of zero only looks at the state. A failed wait also counts as not running.
    return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> found;
    // EnumWindows takes a plain function, so the lambda captures nothing and gets the vector
    // through its LPARAM. Returning TRUE keeps the enumeration going.
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> topLevelWindows(DWORD pid) {
    std::vector<HWND> found;
    for (HWND hwnd : topLevelWindows()) {
        // The owner starts at 0 for each window, so one that vanished after the enumeration is not
        // credited to the process of the window before it.
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner == pid)
            found.push_back(hwnd);
    }
    return found;
}

namespace {
template <class Windows, class Match>
HWND waitForVisible(Windows windows, Match match, Millis timeout) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            // The windows are listed anew at each poll, so one created during the wait is found.
            // Visibility is asked first because match may send messages to the window, which can
            // take seconds if its program hangs.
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

// For a caller to whom a missing window is a proper answer: a miss gives false and prints nothing,
// unlike waitForWindow.
bool windowShows(const Process& process, std::string_view title, Millis timeout) {
    return waitForVisible([&] { return topLevelWindows(process.pid()); },
                          [&](HWND hwnd) { return text(hwnd) == title; }, timeout) != nullptr;
}

// Compares the title Windows keeps for the window rather than the program's answer to WM_GETTEXT,
// so a window is found even while its thread handles no messages.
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
    // Windows carries WM_GETTEXT's buffer across processes, so a local one will do. Each message
    // waits at most 5 s, and a failure gives an empty text, which a caller cannot tell from a
    // window without text. The caller names Char to suit the function: char with
    // SendMessageTimeoutA, wchar_t with SendMessageTimeoutW.
    DWORD_PTR length = 0;
    if (!send(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    // The length leaves out the terminating zero, for which WM_GETTEXT needs room: "Info" gives 4,
    // a buffer of 5 and 4 copied, to which the string is then cut.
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
    std::string text(65536, '\0');
    // For another process's window, GetWindowTextA sends no message but reads the stored caption.
    // That works for top-level windows, not for the contents of a control such as an edit box.
    text.resize(std::max(0, GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::string className(HWND hwnd) {
    char name[256];
    int length = GetClassNameA(hwnd, name, sizeof name);
    return std::string(name, length > 0 ? length : 0);
}

// Direct children only, in Z-order from the top. Tests that pick a button by its index depend on
// this order.
std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        found.push_back(c);
    return found;
}

HWND child(HWND parent, std::string_view name, std::string_view childText) {
    // The class must match in case too, and the first fitting child wins. An empty childText means
    // any text, so a child cannot be sought for having none. The parameters are not called
    // className and text because they would hide the functions used here.
    for (HWND c : children(parent))
        if (className(c) == name && (childText.empty() || text(c) == childText))
            return c;
    return nullptr;
}

RECT windowRect(HWND hwnd) {
    // If the window is gone, the rectangle stays all zero.
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

RECT clientRectInParent(HWND c) {
    RECT r = windowRect(c);
    // The rectangle is passed as two points, its top left and bottom right corners. With the
    // parent's client area at (100, 50) on the screen, (110, 70)-(160, 90) becomes (10, 20)-(60,
    // 40).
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
    // The call fails unless cbSize is set. Any failure leaves the handles null, so focusOf and
    // activeOf then report no window. Only the thread the process started with is asked.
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

HWND iconControl(HWND box) {
    // The low bits of a static control's style hold one number, not separate flags: SS_ICON is 3,
    // and testing its bits alone would also accept SS_CENTER (1) and SS_RIGHT (2).
    for (HWND c : children(box))
        if (className(c) == "Static" && (style(c) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(c))
            return c;
    return nullptr;
}

namespace {
// A top-down 32-bit picture of the given size in a memory device context.
struct Picture {
    int width, height;
    HDC dc = CreateCompatibleDC(nullptr);
    std::uint32_t* pixels = nullptr;
    HBITMAP bitmap;
    HGDIOBJ previous;

    Picture(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        // The negative height puts the top row first, so pixels[0] is the top left corner. At 32
        // bits a pixel the rows have no padding, and the picture is one run of width * height
        // values.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&pixels),
                                       nullptr, 0)
                    : nullptr;
        // A constructor that throws gets no destructor call, so the device context is deleted
        // here.
        if (!bitmap) {
            if (dc)
                DeleteDC(dc);
            throw std::runtime_error("cannot make a picture in memory");
        }
        previous = SelectObject(dc, bitmap);
    }
    ~Picture() {
        // A bitmap cannot be deleted while it is selected in a device context, so the earlier one
        // is put back first.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};
} // namespace

// Returns how many pixels differ, 0 for a perfect match. It reads the screen itself, so whatever
// covers the window is compared as well.
long pixelsUnlikeIcon(HWND hwnd, LPCSTR systemIcon) {
    const RECT r = windowRect(hwnd);
    Picture seen(r.right - r.left, r.bottom - r.top);
    HDC screen = GetDC(nullptr);
    const BOOL copied =
        BitBlt(seen.dc, 0, 0, seen.width, seen.height, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    // A system icon is shared and must not be destroyed, so nothing frees it.
    HICON icon = LoadIconA(nullptr, systemIcon);
    if (!copied || !icon)
        throw std::runtime_error("cannot read the screen or load the icon");

    // Drawn as a static control draws its icon, over the background seen in its corner.
    Picture expected(seen.width, seen.height);
    const std::uint32_t background = seen.pixels[0];
    std::fill(expected.pixels, expected.pixels + seen.width * seen.height, background);
    DrawIconEx(expected.dc, 0, 0, icon, seen.width, seen.height, 0, nullptr, DI_NORMAL);
    // GDI may hold drawing calls back; they must be carried out before the pixels are read
    // straight from memory.
    GdiFlush();
    // Used as a count: each pair of pixels gives 1 if they differ, and the ones are added up. The
    // top byte is masked off because it holds no colour, so 0xFF102030 equals 0x00102030.
    return static_cast<long>(std::inner_product(
        seen.pixels, seen.pixels + seen.width * seen.height, expected.pixels, 0L, std::plus<>(),
        [](std::uint32_t a, std::uint32_t b) { return (a & 0xFFFFFF) != (b & 0xFFFFFF); }));
}

namespace {

std::string windowsPathOf(const std::string& unixPath) {
    // Z: is Wine's drive for the Unix root, so the path must be absolute: "/tmp/a" becomes
    // "Z:\tmp\a".
    std::string path = "Z:" + unixPath;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// The folder of this process's files for Unix commands, made anew: Wine's process ids repeat
// from prefix to prefix, and the test lanes' prefixes run at the same time, so a name made of
// the id alone may be another process's, or left by one.
class UnixScratch {
  public:
    UnixScratch() {
        for (int n = 0;; ++n) {
            folder_ = "/tmp/fennoria-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                      std::to_string(n);
            // Creating the folder is also the test whether its name is free, so two processes
            // cannot both take it. A name in use leads to the next number; any other error throws,
            // as trying on would never end.
            if (CreateDirectoryA(windowsPathOf(folder_).c_str(), nullptr))
                return;
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                throw std::runtime_error("cannot create " + folder_);
        }
    }
    // Only an empty folder can be removed, so those who take names from newFile delete their files
    // themselves.
    ~UnixScratch() { RemoveDirectoryA(windowsPathOf(folder_).c_str()); }
    UnixScratch(const UnixScratch&) = delete;
    UnixScratch& operator=(const UnixScratch&) = delete;

    // A new name in the folder, in Unix spelling.
    std::string newFile(const char* kind) {
        // Only makes the name; the file comes from whoever writes it. One counter serves all
        // kinds, so the first unixOutput uses "out-0" and, for its command, "status-1".
        return folder_ + "/" + kind + "-" + std::to_string(counter_++);
    }

  private:
    std::string folder_;
    std::atomic<int> counter_{0};
};

UnixScratch& unixScratch() {
    // Made at the first use and removed when the process ends normally.
    static UnixScratch scratch;
    return scratch;
}

} // namespace

// Returns the shell's status for the command, such as 0 for success or 127 for a command not
// found. The command line stands inside double quotes, so an unescaped one within it would end the
// shell's argument early.
int unixCommand(const std::string& commandLine) {
    const std::string marker = unixScratch().newFile("status");
    const std::string windowsMarker = windowsPathOf(marker);
    // Wine starts a Unix program without waiting for it: the program writes its status when done.
    std::string line = "/bin/sh -c \"" + commandLine + "; echo $? > " + marker + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        throw std::runtime_error("cannot start: " + line);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    int status = -1;
    const bool done = waitUntil(
        [&] {
            // The shell creates the file before echo fills it. A missing or still empty file
            // yields no number, so the polling goes on.
            std::ifstream in(windowsMarker);
            return static_cast<bool>(in >> status);
        },
        30s);
    // Deleted before the throw too, so that a marker does not keep the scratch folder from being
    // removed.
    DeleteFileA(windowsMarker.c_str());
    if (!done)
        throw std::runtime_error("no end of: " + commandLine);
    return status;
}

std::string takeReport(const Process& process, HWND main, Millis timeout) {
    HWND window = waitForWindow(process, reportTitle, timeout);
    if (!window)
        throw std::runtime_error("no report window");
    HWND edit = child(window, "Edit");
    if (!edit)
        throw std::runtime_error("no edit box in the report window");
    // The text is read before the window is told to close, as the box goes with it.
    std::string shown = utf8Text(edit);
    PostMessageA(window, WM_CLOSE, 0, 0);
    // Waits until the main window is enabled again as well, so the caller can use it at once, for
    // instance to open the next report.
    if (!waitUntil([&] { return !IsWindow(window) && IsWindowEnabled(main); }))
        throw std::runtime_error("the report window did not close");
    return shown;
}

int xdotool(const std::string& arguments) {
    return unixCommand("xdotool " + arguments);
}

bool waitForKeyboard(HWND window) {
    // Wine names a window's X window after its title.
    const std::string title = text(window) + "\n";
    return waitUntil([&] {
        // When no window has the focus, xdotool fails; "|| :" turns that into success with no
        // matching output, so unixOutput does not throw and the polling goes on. The braces let
        // its redirection cover the whole group. xdotool ends the name with a line feed, hence the
        // one added to the title.
        return unixOutput("{ xdotool getwindowfocus getwindowname || :; } 2>/dev/null") == title;
    });
}

void clickAt(POINT p) {
    // No --sync: under Wine it waits about 15 s when the pointer is already there. The X server
    // handles the move before the click in any case: both come from the one connection.
    xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

POINT centreOf(HWND hwnd) {
    RECT r = windowRect(hwnd);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

std::optional<POINT> closeBoxOf(HWND hwnd) {
    const RECT r = windowRect(hwnd);
    // The middle of the title bar: with the top at 100, a frame of 4 and a caption of 18, the row
    // is 113.
    const int row = r.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    // Goes left from the right edge, asking the window what lies at each point. The first HTCLOSE
    // is the button's right edge, and the point returned lies 3 pixels further in. A window
    // without a close button gives nothing.
    for (int x = r.right - 1; x > r.left; --x) {
        DWORD_PTR hit = 0;
        if (SendMessageTimeoutA(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, row), SMTO_ABORTIFHUNG, 5000,
                                &hit) &&
            hit == HTCLOSE)
            return POINT{x - 3, row};
    }
    return std::nullopt;
}

std::string unixOutput(const std::string& commandLine) {
    const std::string file = unixScratch().newFile("out");
    // The redirection belongs to the last command of the line, so a line of several commands needs
    // braces to have all its output caught.
    if (unixCommand(commandLine + " > " + file) != 0)
        throw std::runtime_error("failed: " + commandLine);
    const std::string windowsFile = windowsPathOf(file);
    // Read in binary, so the output keeps its line feeds, the last one included.
    std::string output = readFile(windowsFile).value_or("");
    DeleteFileA(windowsFile.c_str());
    return output;
}

namespace {

// Memory in another process, freed when it goes.
class RemoteMemory {
  public:
    // The process handle is borrowed: it must stay open until this object is gone, since the
    // destructor frees the memory through it.
    RemoteMemory(HANDLE process, size_t size)
        : process_(process),
          address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {
        if (!address_)
            throw std::runtime_error("VirtualAllocEx failed: " + std::to_string(GetLastError()));
    }
    // With MEM_RELEASE the size must be 0; the whole block is freed.
    ~RemoteMemory() { VirtualFreeEx(process_, address_, 0, MEM_RELEASE); }
    RemoteMemory(const RemoteMemory&) = delete;
    RemoteMemory& operator=(const RemoteMemory&) = delete;

    // Valid only in the other process: here it serves for sums and to be passed on, never to be
    // read through.
    char* address() const { return static_cast<char*>(address_); }
    void write(size_t offset, const void* data, size_t size) const {
        if (!WriteProcessMemory(process_, address() + offset, data, size, nullptr))
            throw std::runtime_error("WriteProcessMemory failed");
    }
    void read(size_t offset, void* data, size_t size) const {
        if (!ReadProcessMemory(process_, address() + offset, data, size, nullptr))
            throw std::runtime_error("ReadProcessMemory failed");
    }

  private:
    HANDLE process_;
    void* address_;
};

struct HandleCloser {
    // Not called for a null handle, which is what OpenProcess returns when it fails.
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using ScopedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// TTTOOLINFOA as a 32-bit program lays it out: handles and pointers of 32 bits.
struct ToolInfo32 {
    // Tells the tooltip which layout it gets. The fields add up to 48 bytes without padding, with
    // lpszText at offset 36, and must keep their order and widths.
    UINT cbSize;
    UINT uFlags;
    std::uint32_t hwnd;
    std::uint32_t uId;
    RECT rect;
    std::uint32_t hinst;
    std::uint32_t lpszText;
    std::uint32_t lParam;
    std::uint32_t lpReserved;
};

// A handle of a 32-bit program as this one sees it: sign-extended.
std::intptr_t widened(std::uint32_t handle) {
    // In a 64-bit test program 0xFFFF0001 becomes 0xFFFFFFFFFFFF0001, while a handle with a clear
    // top bit keeps its value.
    return static_cast<std::int32_t>(handle);
}

// The overloads of pointTextAt and toolOf hide the difference between the two layouts, so
// readTools is written once.
void pointTextAt(TTTOOLINFOA& info, char* text) {
    info.lpszText = text;
}
void pointTextAt(ToolInfo32& info, char* text) {
    const auto address = reinterpret_cast<std::uintptr_t>(text);
    if (address > UINT32_MAX)
        throw std::runtime_error("memory of a 32-bit process above 4 GB");
    info.lpszText = static_cast<std::uint32_t>(address);
}
Tool toolOf(const TTTOOLINFOA& info, std::string text) {
    return {info.uFlags, info.hwnd, info.uId, std::move(text)};
}
Tool toolOf(const ToolInfo32& info, std::string text) {
    // uId is widened like a handle because, with TTF_IDISHWND set, it is one.
    return {info.uFlags, reinterpret_cast<HWND>(widened(info.hwnd)),
            static_cast<UINT_PTR>(widened(info.uId)), std::move(text)};
}

// The tools, read with the tooltip's process's own layout of TTTOOLINFOA.
template <class Info> std::vector<Tool> readTools(HANDLE process, HWND tooltip) {
    // One block in the tooltip's process holds the structure at its start and the text right
    // behind it, at byte 48 for ToolInfo32.
    constexpr size_t textOffset = sizeof(Info);
    constexpr size_t textSize = 1024;
    RemoteMemory memory(process, textOffset + textSize);
    std::vector<Tool> tools;
    const auto count = SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        Info info{};
        info.cbSize = sizeof info;
        // Windows does not carry the structures of tooltip messages across processes, so both the
        // structure and the text it points to must lie in the tooltip's own memory.
        pointTextAt(info, memory.address() + textOffset);
        const char nothing[textSize] = {};
        // Cleared for each tool, so a tool that writes no text does not show the text of the one
        // before.
        memory.write(textOffset, nothing, textSize);
        memory.write(0, &info, sizeof info);
        if (!SendMessageA(tooltip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(memory.address())))
            continue;
        char text[textSize];
        memory.read(0, &info, sizeof info);
        memory.read(textOffset, text, textSize);
        // strnlen stops at the end of the buffer even if no zero was written.
        tools.push_back(toolOf(info, std::string(text, strnlen(text, textSize))));
    }
    return tools;
}

} // namespace

std::vector<Tool> toolsOf(HWND tooltip) {
    DWORD pid = 0;
    GetWindowThreadProcessId(tooltip, &pid);
    // The rights are those the later calls need: memory operations to allocate and free, reading
    // and writing, and the query for IsWow64Process. For a window that is gone the id stays 0 and
    // opening fails.
    const ScopedHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ |
                                               PROCESS_VM_WRITE | PROCESS_QUERY_LIMITED_INFORMATION,
                                           FALSE, pid));
    if (!process)
        throw std::runtime_error("OpenProcess failed: " + std::to_string(GetLastError()));
    BOOL wow64 = FALSE;
    if (!IsWow64Process(process.get(), &wow64))
        throw std::runtime_error("IsWow64Process failed: " + std::to_string(GetLastError()));
    // True for a 32-bit process on a 64-bit Windows, which needs the narrow layout. Otherwise the
    // test program's own TTTOOLINFOA is used.
    return wow64 ? readTools<ToolInfo32>(process.get(), tooltip)
                 : readTools<TTTOOLINFOA>(process.get(), tooltip);
}

namespace {
// The clipboard's text in the format, CF_TEXT or CF_UNICODETEXT, up to its terminating zero.
template <class Char> std::optional<std::basic_string<Char>> clipboardOf(UINT format) {
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::basic_string<Char>> text;
    // The clipboard keeps ownership of the data: it is locked and copied, never freed, and the
    // copy is made before the clipboard closes.
    if (HANDLE data = GetClipboardData(format))
        if (const auto* letters = static_cast<const Char*>(GlobalLock(data))) {
            // GlobalSize counts bytes and may exceed the text: a block of 16 bytes is 8 wchar_t,
            // of which those before the first zero are kept.
            const std::basic_string_view<Char> whole(letters, GlobalSize(data) / sizeof(Char));
            text = std::basic_string<Char>(whole.substr(0, whole.find(Char{})));
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}
} // namespace

std::optional<std::string> clipboardText() {
    return clipboardOf<char>(CF_TEXT);
}

bool emptyClipboard() {
    if (!OpenClipboard(nullptr))
        return false;
    const bool emptied = EmptyClipboard() != FALSE;
    CloseClipboard();
    return emptied;
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Nothing means the file could not be opened; an empty file gives an empty string.
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const std::string& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Flushed here because the destructor would hide a failed write.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

std::wstring unicodeText(HWND hwnd) {
    return windowText<wchar_t>(hwnd, SendMessageTimeoutW);
}

std::optional<std::wstring> clipboardUnicodeText() {
    return clipboardOf<wchar_t>(CF_UNICODETEXT);
}

std::string utf8(std::wstring_view units) {
    // The conversion refuses a length of 0 and returns 0, which further down means failure, so an
    // empty text is answered first.
    if (units.empty())
        return {};
    const int count = static_cast<int>(units.size());
    // The first call only measures and the second fills the string. The length is given without a
    // terminating zero, so none is counted: one u umlaut gives exactly 2 bytes.
    std::string bytes(
        WideCharToMultiByte(CP_UTF8, 0, units.data(), count, nullptr, 0, nullptr, nullptr), '\0');
    if (bytes.empty() || WideCharToMultiByte(CP_UTF8, 0, units.data(), count, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr,
                                             nullptr) != static_cast<int>(bytes.size()))
        throw std::runtime_error("WideCharToMultiByte failed");
    return bytes;
}

std::wstring utf16(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int count = static_cast<int>(utf8.size());
    // Without flags, bytes that are not valid UTF-8 are replaced rather than reported as an error.
    std::wstring units(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, nullptr, 0), L'\0');
    if (units.empty() ||
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, units.data(),
                            static_cast<int>(units.size())) != static_cast<int>(units.size()))
        throw std::runtime_error("MultiByteToWideChar failed");
    return units;
}

// Goes through Unicode, so letters the ANSI code page lacks survive, which text cannot promise.
std::string utf8Text(HWND hwnd) {
    return utf8(unicodeText(hwnd));
}

} // namespace e2e
