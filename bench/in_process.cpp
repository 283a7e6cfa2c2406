#include "in_process.h"

#include "bench_registry.h"
#include "registry_seed.h"
#include "report.h"
#include "report_lines.h"
#include "treg32.h"

#include <windows.h>

#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::size_t sink; // keeps the work from being optimised away

// As the program's report button does: each report in the memory of the one before.
void buildReport() {
    static std::string report;
    report = BUILD_REPORT(TReg32::Create, std::move(report));
    sink += report.size();
}

// The floor: RegCreateKeyExA's call for each key, with the access TReg32 asks for in this build
// (MAXIMUM_ALLOWED and the 32-bit view), one Unicode query per value, as TReg32 makes, into a
// buffer big enough for any of them (a megabyte of letters is two in UTF-16), and the close.
void bareCalls() {
    static std::vector<BYTE> buffer((2 << 20) + 2);
    auto readKey = [](HKEY root, const char* path, std::span<const reportRules::Line> lines) {
        HKEY key;
        if (RegCreateKeyExA(root, path, 0, nullptr, 0, MAXIMUM_ALLOWED | KEY_WOW64_32KEY, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            throw std::runtime_error("RegCreateKeyExA failed");
        for (const reportRules::Line& line : lines) {
            DWORD size = static_cast<DWORD>(buffer.size());
            // Every value is there: a failed query would make the floor look lower than it is.
            const std::string_view name = line.valueName; // ASCII
            if (RegQueryValueExW(key, std::wstring(name.begin(), name.end()).c_str(), nullptr,
                                 nullptr, buffer.data(), &size) != ERROR_SUCCESS)
                throw std::runtime_error(std::string("RegQueryValueExW failed for ") +
                                         line.valueName);
            sink += size;
        }
        RegCloseKey(key);
    };
    readKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarby Software\\Fennoria 6", reportRules::machineLines);
    readKey(HKEY_CURRENT_USER, "Software\\Quarby Software\\Fennoria 6\\Settings",
            reportRules::userLines);
}

// One run of both sides: single calls of each in turn, so that whatever else the machine does
// falls on both alike; the mean time of a call of each, in microseconds.
std::pair<double, double> timedInTurn(void (*a)(), void (*b)(), int repetitions) {
    double ta = 0, tb = 0;
    for (int i = 0; i < repetitions; ++i) {
        auto t0 = now();
        a();
        ta += microsSince(t0);
        t0 = now();
        b();
        tb += microsSince(t0);
    }
    return {ta / repetitions, tb / repetitions};
}

} // namespace

void inProcessReport(Table& table, int runs) {
    auto compare = [&](const std::string& figure, int repetitions, std::size_t bytes) {
        Samples a, b;
        for (int i = 0; i <= runs; ++i) {
            const auto [ta, tb] = timedInTurn(buildReport, bareCalls, repetitions);
            if (i == 0)
                continue;
            a.push_back(ta);
            b.push_back(tb);
        }
        table.add(figure, a, b, bytes ? 1.15 : 1.02);
        if (bytes) {
            Samples perByte;
            // Every value of the rules' lines gives that many bytes of the report's text.
            for (double t : a)
                perByte.push_back(t * 1000.0 /
                                  static_cast<double>(reportRules::valueCount * bytes));
            table.note("  the same per byte of value text", perByte, "ns/byte");
        }
    };
    fuzz::seedRegistry(typicalRegistry());
    compare("BUILD_REPORT in process, typical values (us)", 50, 0);
    for (std::size_t bytes : {std::size_t(1) << 10, std::size_t(64) << 10, std::size_t(1) << 20}) {
        fuzz::seedRegistry(registryOfValueSize(bytes));
        compare("BUILD_REPORT, every value " + std::to_string(bytes >> 10) + " KB (us)",
                bytes < (1 << 20) ? 10 : 1, bytes);
    }
}
