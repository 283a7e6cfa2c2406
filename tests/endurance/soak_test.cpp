// A thousand reports in one process: every report's windows and fonts are gone when it closes,
// the private bytes stay flat, and the last report is still right.
#include "processes.h"
#include "product_windows.h"
#include "registry_case.h"
#include "registry_seed.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <psapi.h>

using namespace e2e;

namespace {

constexpr int reports = 1000;

std::string hostPath() {
    return buildDir() + "\\soak_host.exe";
}

// Counts as the host packs them: windows stops at 65535 and the two font counts at 255, so a value
// at its limit means that many or more.
struct ProbeAnswer {
    unsigned windows, fontsTaken, fontsAlive;
};

// Asking changes the host's state: it forgets the taken fonts after each answer, so the font
// counts cover only the time since the previous call.
ProbeAnswer askProbe(const Process& process) {
    HWND probe = nullptr;
    for (HWND hwnd : topLevelWindows(process.pid()))
        if (text(hwnd) == "FennoriaSoakProbe")
            probe = hwnd;
    DWORD_PTR answer = 0;
    // Registering the same message name in both processes yields the same number. The timeout
    // turns a hung host into an exception after at most 5 seconds.
    if (!probe || !SendMessageTimeoutA(probe, RegisterWindowMessageA("FennoriaSoakProbe.Check"), 0,
                                       0, SMTO_ABORTIFHUNG, 5000, &answer))
        throw std::runtime_error("the probe does not answer");
    // The shift binds tighter than the mask. An answer of 0x01020005 gives 5 windows, 2 fonts
    // taken and 1 still alive.
    return {static_cast<unsigned>(answer & 0xFFFF), static_cast<unsigned>(answer >> 16 & 0xFF),
            static_cast<unsigned>(answer >> 24 & 0xFF)};
}

SIZE_T privateBytes(const Process& process) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    if (!GetProcessMemoryInfo(process.handle(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        throw std::runtime_error("GetProcessMemoryInfo failed");
    return counters.PrivateUsage;
}

struct Host {
    explicit Host(const std::string& arguments = {}) : process(hostPath(), {}, arguments) {}
    // Keep this order: members are initialised as declared, and each initialiser below uses the
    // one above. Without a main window, button stays null, which the tests check.
    Process process;
    HWND main = waitForWindow(process, mainTitle);
    HWND button = main ? child(main, "Button", reportCaption) : nullptr;

    // One report opened by the button and closed by a close request; its text.
    std::string report() {
        PostMessageA(button, BM_CLICK, 0, 0);
        return takeReport(process, main);
    }
};

// Tries seeds from 1 upwards until both keys are present, so that each run gets the same case.
fuzz::RegistryCase typicalRegistry() {
    fuzz::RegistryCase c;
    for (std::uint64_t seed = 1;; ++seed) {
        c = fuzz::makeCase(seed, fuzz::underWine);
        if (c.machine.state == fuzz::KeyState::present && c.user.state == fuzz::KeyState::present)
            return c;
    }
}

TEST(Soak, AThousandReportsLeaveNoWindowNoFontAndFlatPrivateBytes) {
    const fuzz::RegistryCase contents = typicalRegistry();
    fuzz::seedRegistry(contents);
    Host host;
    ASSERT_TRUE(host.button);
    host.report(); // the first report loads what stays loaded
    // This call also discards the first report's fonts, so the loop's first answer covers report 1
    // alone.
    const ProbeAnswer before = askProbe(host.process);
    const std::size_t topLevel = topLevelWindows(host.process.pid()).size();
    SIZE_T bytesEarly = 0;
    std::string last;
    for (int i = 1; i <= reports; ++i) {
        last = host.report();
        const ProbeAnswer after = askProbe(host.process);
        ASSERT_EQ(after.windows, before.windows) << "windows outlive report " << i;
        ASSERT_EQ(topLevelWindows(host.process.pid()).size(), topLevel) << "report " << i;
        // Without a taken font, the check for live ones would pass without testing anything.
        ASSERT_GE(after.fontsTaken, 1u) << "report " << i << " showed no font to check";
        ASSERT_EQ(after.fontsAlive, 0u) << "fonts outlive report " << i;
        if (i == 100)
            bytesEarly = privateBytes(host.process);
    }
    // The allowance of 262144 bytes over 900 reports is about 291 each. It is added to the early
    // figure because subtracting unsigned sizes would wrap if memory had shrunk.
    const SIZE_T bytesLate = privateBytes(host.process);
    // Flat: 900 reports may not add more than a few hundred bytes each.
    EXPECT_LT(bytesLate, bytesEarly + 256 * 1024)
        << "private bytes after report 100: " << bytesEarly << ", after " << reports << ": "
        << bytesLate;
    const std::string expected = fuzz::expectedReport(contents, fuzz::programMask);
    EXPECT_EQ(last, expected);
}

TEST(Soak, TheCheckSeesALeakedFont) {
    fuzz::seedRegistry(typicalRegistry());
    Host host("--leak-font");
    ASSERT_TRUE(host.button);
    host.report();
    const ProbeAnswer after = askProbe(host.process);
    EXPECT_GE(after.fontsAlive, 1u);
}

} // namespace
