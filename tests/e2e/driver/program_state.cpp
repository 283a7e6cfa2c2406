/*
 * Turns a process into text for the output of a test. programState first asks whether the process
 * still runs: an ended one yields its exit code and run time, a running one its thread count, its
 * windows and the stacks that a winedbg child writes into a temporary file. tellWhyNoWindowCame
 * puts the awaited window and the program's path before that text and prints it. Where winedbg
 * cannot start or finish, the reason takes the stacks' place in the text.
 */
#include "program_state.h"

#include "files.h"
#include "scoped_handle.h"
#include "window_lookup.h"

#include <tlhelp32.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace e2e {

namespace {

// A new file of Windows' temporary folder, removed when it goes: the lanes' prefixes have
// folders of their own, and GetTempFileNameA makes each name anew.
class TemporaryFile {
  public:
    TemporaryFile() {
        char folder[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, folder);
        char name[MAX_PATH];
        // The unique number 0 makes GetTempFileNameA create the file too, so the name stays taken
        // until the destructor deletes it.
        if (length == 0 || length >= MAX_PATH || !GetTempFileNameA(folder, "e2e", 0, name))
            throw std::runtime_error("no temporary file: " + std::to_string(GetLastError()));
        path_ = name;
    }
    ~TemporaryFile() { DeleteFileA(path_.c_str()); }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The snapshot holds the threads of the whole system whatever process id it is given, hence the
// comparison with the owner. A failed snapshot gives an empty list, which programState reports as
// 0 threads.
std::vector<DWORD> threadsOf(DWORD pid) {
    std::vector<DWORD> threads;
    const HANDLE taken = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    // Failure is INVALID_HANDLE_VALUE here, not null, so it is tested before ScopedHandle takes
    // over: that would hold it as a real handle.
    if (taken == INVALID_HANDLE_VALUE)
        return threads;
    const ScopedHandle snapshot(taken);
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more;
         more = Thread32Next(snapshot.get(), &entry))
        if (entry.th32OwnerProcessID == pid)
            threads.push_back(entry.th32ThreadID);
    return threads;
}

std::string hex(DWORD value) {
    // The longest result, "0xffffffff", needs 11 bytes with its zero.
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}

std::string windowsOf(const Process& process) {
    std::string lines;
    for (HWND hwnd : topLevelWindows(process.pid()))
        lines += "  \"" + keptText(hwnd) + "\" of class " + className(hwnd) +
                 (IsWindowVisible(hwnd) ? ", visible" : ", hidden") + "\n";
    return lines.empty() ? "  none\n" : lines;
}

// winedbg attaches, prints each thread's stack, and detaches: the process runs on. It reads
// the commands from a file, one stack a thread. Bounded: a debugger that cannot attach must not
// hold the test up in its turn.
std::string stacksOf(const Process& process, const std::vector<DWORD>& threads) {
    if (underEmulation())
        return "  not read: another process's memory cannot be reached under the emulator\n";
    // Declared before the handle on the output file, so destroyed after it: the file is closed by
    // the time it is deleted.
    const TemporaryFile commands, output;
    std::string script;
    // Threads 0x24 and 0x28 give "bt 0x24", "bt 0x28" and "detach", a line each; detach comes last
    // because the stacks need the debugger attached.
    for (DWORD thread : threads)
        script += "bt " + hex(thread) + "\n";
    script += "detach\n";
    writeFile(commands.path(), script);

    // TRUE makes the file's handle inheritable; winedbg gets it only together with the TRUE passed
    // to CreateProcessA below.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE opened = CreateFileA(output.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      &inherited, CREATE_ALWAYS, 0, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return "  not read: cannot write " + output.path() + "\n";
    const ScopedHandle out(opened);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = out.get();
    startup.hStdError = out.get();
    PROCESS_INFORMATION info{};
    std::string commandLine = "winedbg --file \"" + commands.path() + "\" " + hex(process.pid());
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info))
        return "  not read: winedbg did not start (" + std::to_string(GetLastError()) + ")\n";
    const ScopedHandle debugger(info.hProcess), debuggerThread(info.hThread);
    // A fixed limit, not stretched by deadline(). After a kill the second wait lets the debugger
    // go, and with it its inherited handle on the output file.
    if (WaitForSingleObject(debugger.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(debugger.get(), 1);
        WaitForSingleObject(debugger.get(), 5000);
        return "  not read: winedbg did not end within 30 s\n";
    }
    return readFile(output.path()).value_or("  not read: winedbg's output is gone\n");
}

} // namespace

std::string programState(const Process& process) {
    FILETIME created{}, ended{}, kernel{}, user{};
    const bool times = GetProcessTimes(process.handle(), &created, &ended, &kernel, &user);
    if (!process.running()) {
        DWORD code = 0;
        GetExitCodeProcess(process.handle(), &code);
        std::string state = "it ended with exit code " + hex(code);
        if (times) {
            const auto ticks = [](const FILETIME& t) {
                // A FILETIME counts units of 100 ns in two halves, so 1e7 of them make a second: a
                // difference of 25000000 prints as " after 2.50 s".
                return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
            };
            char ran[32];
            std::snprintf(ran, sizeof ran, " after %.2f s",
                          static_cast<double>(ticks(ended) - ticks(created)) / 1e7);
            state += ran;
        }
        return state + "\n";
    }
    // One list serves both the count and the stacks, so the two agree.
    const std::vector<DWORD> threads = threadsOf(process.pid());
    return "it still runs, with " + std::to_string(threads.size()) +
           " threads; its top-level windows:\n" + windowsOf(process) + "its threads' stacks:\n" +
           stacksOf(process, threads);
}

void tellWhyNoWindowCame(const Process& process, std::string_view awaited, Millis waited) {
    std::string name = "the program";
    char path[MAX_PATH];
    DWORD length = MAX_PATH;
    // On input length is the buffer's size, on success the path's length without its zero. On
    // failure the name stays "the program".
    if (QueryFullProcessImageNameA(process.handle(), 0, path, &length))
        name.assign(path, length);
    const std::string state = programState(process);
    std::printf("No window %.*s of %s (process %s) within %lld ms: %s",
                static_cast<int>(awaited.size()), awaited.data(), name.c_str(),
                hex(process.pid()).c_str(), static_cast<long long>(waited.count()), state.c_str());
    std::fflush(stdout);
}

} // namespace e2e
