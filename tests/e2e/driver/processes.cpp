#include "processes.h"

#include "emulator_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace e2e {

std::string buildDir() {
    if (const char* folder = std::getenv("FENNORIA_TEST_PROGRAMS"); folder && *folder) {
        char path[MAX_PATH];
        DWORD length = GetFullPathNameA(folder, MAX_PATH, path, nullptr);
        if (length == 0 || length >= MAX_PATH)
            throw std::runtime_error(std::string("GetFullPathNameA failed for ") + folder);
        return std::string(path, length);
    }
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        throw std::runtime_error("GetModuleFileNameA failed");
    std::string dir(path, length);
    return dir.substr(0, dir.find_last_of("\\/"));
}

std::string programPath() {
    return buildDir() + "\\Fennoria6Diag.exe";
}

namespace {

bool programUnderTestIs32Bit() {
    DWORD type = 0;
    return GetBinaryTypeA(programPath().c_str(), &type) && type == SCS_32BIT_BINARY;
}

// In a run that emulates 32-bit code, a 64-bit program under test runs natively but shares the
// cores with emulated programs of the other lanes, which take several times their native time:
// its deadlines grow by a factor of their own, smaller than an emulated program's.
int deadlineFactor() {
    static const int factor = [] {
        if (!std::getenv("FENNORIA_32BIT_EMULATED"))
            return 1;
        const char* factor =
            std::getenv(programUnderTestIs32Bit() ? "FENNORIA_DEADLINE_FACTOR"
                                                  : "FENNORIA_64BIT_DEADLINE_FACTOR");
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
        const std::string name = std::string(test.test_suite_name()) + "." + test.name();
        for (const EmulatorFault& fault : emulatorFaults)
            if (fault.test == name) {
                std::printf("Skipped under the emulator: %.*s (tests/emulation/%.*s)\n",
                            static_cast<int>(fault.reason.size()), fault.reason.data(),
                            static_cast<int>(fault.program.size()), fault.program.data());
                std::fflush(stdout);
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
    static const bool emulated =
        std::getenv("FENNORIA_32BIT_EMULATED") && programUnderTestIs32Bit();
    return emulated;
}

Millis deadline(Millis timeout) {
    return timeout * deadlineFactor();
}

Process::Process(const std::string& exe, const std::string& cwd, const std::string& arguments) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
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
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    pid_ = info.dwProcessId;
    threadId_ = info.dwThreadId;
}

Process::~Process() {
    if (running()) {
        TerminateProcess(process_, 1);
        WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
}

std::optional<DWORD> Process::waitExit(Millis timeout) const {
    if (WaitForSingleObject(process_, static_cast<DWORD>(deadline(timeout).count())) !=
        WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process_, &code))
        throw std::runtime_error("GetExitCodeProcess failed");
    return code;
}

bool Process::running() const {
    return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

} // namespace e2e
