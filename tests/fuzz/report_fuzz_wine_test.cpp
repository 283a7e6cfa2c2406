// 200 of the fuzz cases through the real registry of the test prefix and the program's own
// button: each report read out of the report window equals the reference model. A failing case
// prints its seed; FUZZ_SEED=n runs that one case alone.
#include "processes.h"
#include "product_windows.h"
#include "registry_case.h"
#include "registry_seed.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>

using namespace e2e;

namespace {

constexpr std::uint64_t caseCount = 200;

// The stop message of a key that can be neither opened nor created, dismissed; its text.
std::string dismissStopMessage(const Process& process) {
    HWND box = waitForWindowOfClass(process, "#32770");
    if (!box)
        return "(no message)";
    const std::string shown = text(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    waitUntil([&] { return !IsWindow(box); });
    return shown;
}

TEST(ReportFuzzUnderWine, CasesThroughTheRegistryAndTheButtonGiveTheReportOfTheRules) {
    ASSERT_EQ(GetACP(), 1252u) << "the reference model reads data other than strings in Windows "
                                  "Latin-1";
    Process process;
    HWND main = waitForWindow(process, mainTitle);
    ASSERT_TRUE(main);
    HWND button = child(main, "Button", reportCaption);
    ASSERT_TRUE(button);

    const char* replay = std::getenv("FUZZ_SEED");
    const std::uint64_t first = replay && *replay ? std::strtoull(replay, nullptr, 10) : 1;
    const std::uint64_t last = replay && *replay ? first : caseCount;
    int failures = 0;
    for (std::uint64_t seed = first; seed <= last && failures < 5; ++seed) {
        const fuzz::RegistryCase c = fuzz::makeCase(seed, fuzz::underWine);
        fuzz::seedRegistry(c);
        PostMessageA(button, BM_CLICK, 0, 0);
        for (const fuzz::Key* key : {&c.machine, &c.user}) {
            if (key->state == fuzz::KeyState::failing) {
                ASSERT_EQ(dismissStopMessage(process), "Error creating TReg32 object (-1)")
                    << "FUZZ_SEED=" << seed;
            }
        }
        std::string seen;
        try {
            seen = takeReport(process, main);
        } catch (const std::exception& e) {
            FAIL() << e.what() << " for FUZZ_SEED=" << seed;
        }
        const std::string expected = fuzz::expectedReport(c, fuzz::programMask);
        if (seen != expected) {
            ++failures;
            ADD_FAILURE() << "replay with FUZZ_SEED=" << seed << "\n"
                          << fuzz::firstDifference(expected, seen) << "\n"
                          << fuzz::describe(c);
        }
    }
}

} // namespace
