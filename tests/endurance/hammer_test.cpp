// Bursts of clicks and close requests in any order while report windows open and close: the
// program keeps running, leaves no window behind, and ends with its main window enabled and a
// button focused, ready for a correct report.
#include "processes.h"
#include "product_windows.h"
#include "registry_case.h"
#include "registry_seed.h"
#include "window_lookup.h"
#include "x_input.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;

namespace {

constexpr int bursts = 4;
constexpr int actionsPerBurst = 150;

HWND reportWindow(const Process& p) {
    for (HWND hwnd : topLevelWindows(p.pid()))
        if (IsWindowVisible(hwnd) && text(hwnd) == reportTitle)
            return hwnd;
    return nullptr;
}

bool messageBoxShown(const Process& p) {
    const auto windows = topLevelWindows(p.pid());
    return std::any_of(windows.begin(), windows.end(), [](HWND hwnd) {
        return IsWindowVisible(hwnd) && className(hwnd) == "#32770";
    });
}

// A click of the real mouse. Not clickAt: its --sync waits about 15 s when the pointer is
// already where it is sent, as it is from the second click on.
void realClick(HWND hwnd) {
    const POINT p = centreOf(hwnd);
    xdotool("mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
}

// Closes report windows as they come until none has come for a while: every click still
// queued has then had its report.
void closeEveryReport(const Process& p) {
    for (int quiet = 0; quiet < 2;) {
        HWND report = nullptr;
        if (waitUntil([&] { return (report = reportWindow(p)) != nullptr; }, 500ms)) {
            quiet = 0;
            PostMessageA(report, WM_CLOSE, 0, 0);
            waitUntil([&] { return !IsWindow(report); });
        } else {
            ++quiet;
        }
    }
}

TEST(Hammer, BurstsOfClicksAndCloseRequestsLeaveTheProgramReady) {
    fuzz::RegistryCase contents = fuzz::makeCase(7, fuzz::underWine);
    contents.machine.state = fuzz::KeyState::present;
    contents.user.state = fuzz::KeyState::present;
    fuzz::seedRegistry(contents);

    Process process;
    HWND main = waitForWindow(process, mainTitle);
    ASSERT_TRUE(main);
    HWND reportButton = child(main, "Button", reportCaption);
    HWND closeButton = child(main, "Button", closeCaption);
    ASSERT_TRUE(reportButton && closeButton);
    const auto windowsAtStart = topLevelWindows(process.pid());

    fuzz::Rng rng(20261216);
    for (int burst = 0; burst < bursts; ++burst) {
        for (int i = 0; i < actionsPerBurst; ++i) {
            HWND report = reportWindow(process);
            switch (rng.below(7)) {
            case 0:
            case 1:
                PostMessageA(reportButton, BM_CLICK, 0, 0);
                break;
            case 2: // a double click's worth
                PostMessageA(reportButton, BM_CLICK, 0, 0);
                PostMessageA(reportButton, BM_CLICK, 0, 0);
                break;
            case 3:
                if (report)
                    PostMessageA(report, WM_CLOSE, 0, 0);
                break;
            case 4:
                if (report)
                    PostMessageA(report, WM_SYSCOMMAND, SC_CLOSE, 0);
                break;
            case 5:
                if (rng.chance(20))
                    realClick(reportButton);
                break;
            case 6:
                if (rng.chance(20))
                    xdotool("key Escape");
                break;
            }
            // The burst's own rhythm: some actions together, some a moment apart.
            if (rng.chance(30))
                Sleep(static_cast<DWORD>(rng.below(15)));
            ASSERT_TRUE(process.running()) << "the program ended in burst " << burst;
            ASSERT_FALSE(messageBoxShown(process)) << "a message box in burst " << burst;
        }
        closeEveryReport(process);
        ASSERT_TRUE(process.running());
        ASSERT_FALSE(messageBoxShown(process));
    }

    EXPECT_EQ(topLevelWindows(process.pid()), windowsAtStart);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(waitUntil([&] {
        HWND focus = focusOf(process);
        return focus == reportButton || focus == closeButton;
    })) << "focus on "
        << focusOf(process);

    PostMessageA(reportButton, BM_CLICK, 0, 0);
    HWND report = waitForWindow(process, reportTitle);
    ASSERT_TRUE(report);
    EXPECT_EQ(utf8Text(child(report, "Edit")), fuzz::expectedReport(contents, fuzz::programMask));
}

} // namespace
