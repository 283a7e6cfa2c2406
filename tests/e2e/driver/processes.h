// The programs under test as processes: where they are, how long the tests wait for them, and
// their start, wait, exit code and kill.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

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

} // namespace e2e
