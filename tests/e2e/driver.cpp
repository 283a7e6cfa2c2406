/*
 * Starts programs and looks at their windows from outside, by window handle and message. A Process
 * keeps the process handle, while its pid picks out the windows that belong to it and its first
 * thread's id leads to the focus and the active window. Searches for a window poll through
 * waitUntil and list the windows afresh on each round, since a window may appear late. Mouse and
 * keyboard input takes another path: a shell command on the Unix side, whose exit status comes
 * back through a temporary file.
 */
#include "driver.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

std::string buildDir() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length equal to the buffer size means that the path was cut off, so it counts as a failure
    // just like 0.
    if (length == 0 || length == MAX_PATH)
        throw std::runtime_error("GetModuleFileNameA failed");
    std::string dir(path, length);
    // Drops the file name and the separator before it: "Z:\build\tests.exe" gives "Z:\build".
    return dir.substr(0, dir.find_last_of("\\/"));
}

std::string programPath() {
    return buildDir() + "\\Fennoria6Diag.exe";
}

Process::Process(const std::string& exe, const std::string& cwd, const std::string& arguments) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // The quotes keep a path with spaces together as the first argument.
    std::string commandLine = "\"" + exe + "\"";
    if (!arguments.empty())
        commandLine += " " + arguments;
    if (!CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &startup, &info))
        throw std::runtime_error("CreateProcessA failed for " + exe + ": " +
                                 std::to_string(GetLastError()));
    // Only the process handle is needed later. The thread's id is kept as a plain number, and
    // closing the handle does not end the thread.
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
}

Process::~Process() {
    // Termination is asynchronous, so the destructor waits up to five seconds for the process to
    // be gone before the next test looks for windows.
    if (running()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

std::optional<DWORD> Process::waitExit(Millis timeout) const {
    if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code))
        throw std::runtime_error("GetExitCodeProcess failed");
    return code;
}

bool Process::running() const {
    // A wait of zero length asks for the state without blocking. Unlike the exit code, it cannot
    // confuse a running process with one that exited with 259 (STILL_ACTIVE).
    return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

std::vector<HWND> topLevelWindows(DWORD pid) {
    struct Search {
        DWORD pid;
        std::vector<HWND> found;
    } search{pid, {}};
    // The callback has to be a plain function pointer, so the lambda captures nothing and gets the
    // search through the LPARAM.
    EnumWindows(
        [](HWND hwnd, LPARAM param) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            if (owner == s.pid)
                s.found.push_back(hwnd);
            // TRUE continues the enumeration; FALSE would stop it after the first window.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {
template <class Match> HWND waitForVisible(const Process& process, Match match, Millis timeout) {
    HWND found = nullptr;
    waitUntil(
        [&] {
            // Visibility is tested first, so hidden windows are never asked for their text.
            for (HWND hwnd : topLevelWindows(process.pid()))
                if (IsWindowVisible(hwnd) && match(hwnd)) {
                    found = hwnd;
                    return true;
                }
            return false;
        },
        timeout);
    return found;
}
} // namespace

HWND waitForWindow(const Process& process, std::string_view title, Millis timeout) {
    return waitForVisible(
        process, [&](HWND hwnd) { return text(hwnd) == title; }, timeout);
}

HWND waitForWindowOfClass(const Process& process, std::string_view name, Millis timeout) {
    return waitForVisible(
        process, [&](HWND hwnd) { return className(hwnd) == name; }, timeout);
}

std::string text(HWND hwnd) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    // One byte more than the length, for the terminating null that WM_GETTEXT writes. A text of 4
    // characters gets a buffer of 5, the message reports 4 copied, and the resize drops the null
    // again.
    std::string buffer(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, buffer.size(),
                             reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG, 5000,
                             &copied))
        return {};
    buffer.resize(copied);
    return buffer;
}

std::string className(HWND hwnd) {
    char name[256];
    int length = GetClassNameA(hwnd, name, sizeof name);
    return std::string(name, length > 0 ? length : 0);
}

std::vector<HWND> children(HWND parent) {
    std::vector<HWND> found;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        found.push_back(c);
    return found;
}

HWND child(HWND parent, std::string_view name, std::string_view childText) {
    // The first match in z-order wins. An empty childText accepts any text, so it cannot be used
    // to look for a child without text.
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
    // The RECT is passed as two points, its top left and bottom right corners. With the parent's
    // client area starting at (100, 50) on the screen, a corner at (110, 70) becomes (10, 20).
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
    // GetGUIThreadInfo fails unless cbSize is set. After a failure the handles are still null, so
    // focusOf and activeOf return null.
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

int unixCommand(const std::string& commandLine) {
    // Together with the process id, the counter gives each command its own marker file, so a
    // status left by an earlier command is not taken for this one's.
    static std::atomic<int> counter{0};
    const std::string marker = "/tmp/fennoria-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(counter++) + ".status";
    // The shell writes to the Unix path, while this process reads the same file through Wine's
    // drive Z:, which maps to the Unix root.
    std::string windowsMarker = "Z:" + marker;
    for (char& c : windowsMarker)
        if (c == '/')
            c = '\\';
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
            // A missing file and one that is still empty both fail the extraction, so polling goes
            // on until a number can be read.
            std::ifstream in(windowsMarker);
            return static_cast<bool>(in >> status);
        },
        30s);
    // Comes before the throw, so that the marker is removed after a timeout too.
    DeleteFileA(windowsMarker.c_str());
    if (!done)
        throw std::runtime_error("no end of: " + commandLine);
    return status;
}

int xdotool(const std::string& arguments) {
    return unixCommand("xdotool " + arguments);
}

void clickAt(POINT p) {
    // With --sync, xdotool waits until the pointer has moved before it clicks.
    xdotool("mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

POINT centreOf(HWND hwnd) {
    RECT r = windowRect(hwnd);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace e2e
