// When Windows refuses the toolkit its window class or its window, a warning box says so and the
// program ends with exit code 0 once it is dismissed.
#include "pixels.h"
#include "processes.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

struct Refusal {
    const char* what; // the probe's argument: what Windows refuses
    const char* text;
};

void PrintTo(const Refusal& refusal, std::ostream* os) {
    *os << refusal.what;
}

class SystemFailure : public testing::TestWithParam<Refusal> {};

TEST_P(SystemFailure, WarnsSystemModallyThenEndsWithExitCodeZero) {
    Process probe(buildDir() + "\\startup_probe.exe", {}, GetParam().what);
    HWND box = waitForWindowOfClass(probe, "#32770");
    ASSERT_TRUE(box) << "no message box; probe exit code "
                     << probe.waitExit(0ms).value_or(STILL_ACTIVE);
    EXPECT_EQ(text(box), "Error!");
    EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), GetParam().text);
    EXPECT_TRUE(exStyle(box) & WS_EX_TOPMOST) << "system-modal boxes are topmost";
    HWND icon = iconControl(box);
    ASSERT_TRUE(icon) << "the box shows no icon";
    long differing = -1;
    EXPECT_TRUE(waitUntil([&] { return (differing = pixelsUnlikeIcon(icon, IDI_WARNING)) == 0; }))
        << differing << " pixels of the box's icon differ from the warning icon";
    EXPECT_TRUE(GetDlgItem(box, IDOK));
    EXPECT_FALSE(GetDlgItem(box, IDCANCEL));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(probe.waitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Refusals, SystemFailure,
                         testing::Values(Refusal{"registration", "Window Registration Failed!"},
                                         Refusal{"creation", "Window Creation Failed!"}),
                         [](const auto& info) { return std::string(info.param.what); });

} // namespace
