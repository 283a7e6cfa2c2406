// `make bench`: the product against plain Win32 programs doing the same job, each figure the
// median of interleaved runs (A B A B ...) under the same Wine, printed as a table.
#include "bench_registry.h"
#include "in_process.h"
#include "pe_imports.h"
#include "processes.h"
#include "product_windows.h"
#include "registry_seed.h"
#include "timing.h"
#include "window_lookup.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace e2e;

namespace {

// At least 20 runs and 21 by default: BENCH_RUNS=5 still gives 20, as does text that atoi reads as
// 0.
int runs() {
    const char* n = std::getenv("BENCH_RUNS");
    return std::max(20, n ? std::atoi(n) : 21);
}

std::string baselinePath() {
    return buildDir() + "\\bench_baseline.exe";
}
std::string plainBaselinePath() {
    return buildDir() + "\\bench_baseline_plain.exe";
}

// Asks for the report button as well as the title, so that a window still being built does not
// count as ready. Null means not yet there, which lets begin poll it.
HWND mainWindowOf(const Process& p) {
    for (HWND hwnd : topLevelWindows(p.pid()))
        if (IsWindowVisible(hwnd) && text(hwnd) == mainTitle &&
            child(hwnd, "Button", reportCaption))
            return hwnd;
    return nullptr;
}

HWND reportEditOf(const Process& p) {
    for (HWND hwnd : topLevelWindows(p.pid()))
        if (IsWindowVisible(hwnd) && text(hwnd) == reportTitle)
            return child(hwnd, "Edit");
    return nullptr;
}

// A started program, its main window idle.
struct Started {
    std::unique_ptr<Process> process;
    HWND main = nullptr;
    double micros = 0;
};

// The measured time runs from before the process is created until it is idle and its main window
// has been found.
Started begin(const std::string& exe) {
    Started s;
    const auto t0 = now();
    s.process = std::make_unique<Process>(exe);
    if (WaitForInputIdle(s.process->handle(), 10000) != 0)
        throw std::runtime_error(exe + " never became idle");
    if (!spinUntil([&] { return (s.main = mainWindowOf(*s.process)) != nullptr; }))
        throw std::runtime_error(exe + ": no main window");
    s.micros = microsSince(t0);
    return s;
}

// Clicks the report button and waits for the report window to hold the whole text; the time.
double report(const Started& s, const std::string& expected) {
    HWND button = child(s.main, "Button", reportCaption);
    HWND edit = nullptr;
    const auto t0 = now();
    // Posted, not sent: the baseline's click handler runs the report's own message loop, so a sent
    // click would not return until the report was closed.
    PostMessageA(button, BM_CLICK, 0, 0);
    if (!spinUntil(
            [&] {
                // Once found, the edit box is kept, and each further poll asks only for its
                // length. The comparison of the text itself comes after the clock has been read,
                // so its cost is not measured.
                edit = edit ? edit : reportEditOf(*s.process);
                return edit && SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0) ==
                                   static_cast<LRESULT>(expected.size());
            },
            30s))
        throw std::runtime_error("no report window with the whole text");
    const double micros = microsSince(t0);
    if (text(edit) != expected)
        throw std::runtime_error("the report window holds another text");
    HWND window = GetAncestor(edit, GA_ROOT);
    PostMessageA(window, WM_CLOSE, 0, 0);
    // Waits for both: the old window must be gone so that the next search cannot find it, and the
    // main window enabled so that the next click is taken.
    if (!spinUntil([&] { return !IsWindow(window) && IsWindowEnabled(s.main); }))
        throw std::runtime_error("the report window did not close");
    return micros;
}

void stop(Started& s) {
    PostMessageA(s.main, WM_CLOSE, 0, 0);
    if (!s.process->waitExit(10s))
        throw std::runtime_error("the program did not end");
}

// The peak covers the process's life so far, so a reading taken after the report has closed still
// includes it.
double peakWorkingSetKB(const Process& p) {
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(p.handle(), &counters, sizeof counters))
        throw std::runtime_error("GetProcessMemoryInfo failed");
    return static_cast<double>(counters.PeakWorkingSetSize) / 1024.0;
}

// Filled by the start-up, latency and in-process measurements in turn; main prints it and takes
// the exit code from it.
Table table;

// Start-up, and the peak working set after one report, of fresh processes, A B C A B C ...:
// the product, the baseline with the product's manifest (Common Controls 6, as the product
// must have), and the same baseline without it, which shows what the manifest itself costs.
void startUpAndFootprint(const std::string& product, const std::string& expected) {
    const std::string sides[] = {product, baselinePath(), plainBaselinePath()};
    Samples start[3], peak[3];
    // The bound is inclusive to make up for the discarded first round: 21 runs take 22 rounds and
    // leave 21 samples for each side.
    for (int i = 0; i <= runs(); ++i) {
        for (int side = 0; side < 3; ++side) {
            Started s = begin(sides[side]);
            report(s, expected);
            const double peakKB = peakWorkingSetKB(*s.process);
            stop(s);
            if (i == 0)
                continue; // the first run of each warms the caches
            start[side].push_back(s.micros / 1000.0);
            peak[side].push_back(peakKB);
        }
    }
    // The last argument is the highest allowed ratio of product to baseline, here 3 % over. A 0
    // makes the row information only, which allMet does not judge.
    table.add("start-up to idle main window (ms)", start[0], start[1], 1.03);
    table.add("  against the baseline without visual styles", start[0], start[2], 0);
    table.add("peak working set after one report (KB)", peak[0], peak[1], 1.20);
    table.add("  against the baseline without visual styles", peak[0], peak[2], 0);
}

void reportLatency(const std::string& product, const std::string& baseline,
                   const std::string& expected) {
    // Both programs stay open through all rounds, so the samples hold the cost of a click and none
    // of the start-up.
    Started a = begin(product), b = begin(baseline);
    Samples latencyA, latencyB;
    for (int i = 0; i <= runs(); ++i) {
        const double ta = report(a, expected);
        const double tb = report(b, expected);
        if (i == 0)
            continue;
        latencyA.push_back(ta / 1000.0);
        latencyB.push_back(tb / 1000.0);
    }
    stop(a);
    stop(b);
    table.add("click to report window with the whole text (ms)", latencyA, latencyB, 1.20);
}

// Looks at the 32-bit build, not the program that was timed. Its results are printed only and have
// no effect on the exit code.
void footprintOnDisk() {
    const std::string product32 = buildDir() + "\\..\\win32\\Fennoria6Diag.exe";
    const PeFacts facts = peFacts(product32);
    std::printf("\nbuild/win32/Fennoria6Diag.exe (stripped, i686): %zu bytes = %.1f KB "
                "(target <= 256 KB: %s)\n",
                facts.bytes, facts.bytes / 1024.0, facts.bytes <= 256 * 1024 ? "met" : "MISSED");
    std::printf("imports:");
    for (const std::string& dll : facts.imports)
        std::printf(" %s", dll.c_str());
    std::printf(" (Windows' own only: %s)\n", facts.windowsOnly() ? "yes" : "NO");
}

} // namespace

int main() {
    try {
        const std::string product = programPath();
        const fuzz::RegistryCase typical = typicalRegistry();
        // The registry is filled before any program starts, and the expected text comes from the
        // same case, so each report can be compared in full.
        fuzz::seedRegistry(typical);
        const std::string expected = fuzz::expectedReport(typical, fuzz::programMask);

        std::printf("Fennoria6Diag (x86-64) against plain Win32 baselines under wine64, %d runs "
                    "of each side, interleaved; medians\n\n",
                    runs());
        startUpAndFootprint(product, expected);
        reportLatency(product, baselinePath(), expected);
        // Must come after the measurements that click through the programs: it seeds the registry
        // with other values, and the text in expected would no longer match.
        inProcessReport(table, runs());
        table.print();
        footprintOnDisk();
        // Exit code 0 means every target was met, 1 that one was missed, and 2 that the
        // measurement itself failed.
        return table.allMet() ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench: %s\n", e.what());
        return 2;
    }
}
