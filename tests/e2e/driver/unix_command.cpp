#include "unix_command.h"

#include "files.h"
#include "processes.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <stdexcept>

namespace e2e {

namespace {

std::string windowsPathOf(const std::string& unixPath) {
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
            if (CreateDirectoryA(windowsPathOf(folder_).c_str(), nullptr))
                return;
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                throw std::runtime_error("cannot create " + folder_);
        }
    }
    ~UnixScratch() { RemoveDirectoryA(windowsPathOf(folder_).c_str()); }
    UnixScratch(const UnixScratch&) = delete;
    UnixScratch& operator=(const UnixScratch&) = delete;

    // A new name in the folder, in Unix spelling.
    std::string newFile(const char* kind) {
        return folder_ + "/" + kind + "-" + std::to_string(counter_++);
    }

  private:
    std::string folder_;
    std::atomic<int> counter_{0};
};

UnixScratch& unixScratch() {
    static UnixScratch scratch;
    return scratch;
}

} // namespace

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
            std::ifstream in(windowsMarker);
            return static_cast<bool>(in >> status);
        },
        30s);
    DeleteFileA(windowsMarker.c_str());
    if (!done)
        throw std::runtime_error("no end of: " + commandLine);
    return status;
}

std::string unixOutput(const std::string& commandLine) {
    const std::string file = unixScratch().newFile("out");
    if (unixCommand(commandLine + " > " + file) != 0)
        throw std::runtime_error("failed: " + commandLine);
    const std::string windowsFile = windowsPathOf(file);
    std::string output = readFile(windowsFile).value_or("");
    DeleteFileA(windowsFile.c_str());
    return output;
}

} // namespace e2e
