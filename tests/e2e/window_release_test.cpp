// A released window is out of the toolkit's table before it is destroyed: the messages that its
// destruction sends do not reach a half-destroyed entry.
#include "processes.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

TEST(WindowRelease, DestroyedWindowIsNoLongerInTheTable) {
    Process probe(buildDir() + "\\window_release_probe.exe");
    HWND main = waitForWindow(probe, "Probe");
    ASSERT_TRUE(main);
    PostMessageA(child(main, "Button", "Open"), BM_CLICK, 0, 0);
    HWND modal = waitForWindow(probe, "Modal");
    ASSERT_TRUE(modal);
    PostMessageA(modal, WM_CLOSE, 0, 0);
    EXPECT_EQ(probe.waitExit(), 0u) << "a message found the window in the table while it was "
                                       "being destroyed";
}

} // namespace
