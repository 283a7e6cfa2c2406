// The main window as the user meets it: where it is, what it holds, how it ends.
#include "processes.h"
#include "product_windows.h"
#include "window_lookup.h"
#include "x_input.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace e2e;

namespace {

struct MainWindow {
    Process process;
    HWND hwnd = waitForWindow(process, mainTitle);
    HWND report = hwnd ? child(hwnd, "Button", reportCaption) : nullptr;
    HWND close = hwnd ? child(hwnd, "Button", closeCaption) : nullptr;

    // The program is idle with its first button focused, and takes real keys.
    bool ready() const {
        return hwnd && report && close && waitUntil([&] { return focusOf(process) == report; }) &&
               waitForKeyboard(hwnd);
    }
};

void expectRect(const RECT& r, LONG left, LONG top, LONG width, LONG height) {
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
}

TEST(MainWindow, IsDeclaredAsStated) {
    MainWindow w;
    ASSERT_TRUE(w.ready());
    EXPECT_EQ(text(w.hwnd), mainTitle);
    expectRect(windowRect(w.hwnd), 50, 70, 260, 140);
    EXPECT_EQ(style(w.hwnd) & ~(WS_VISIBLE | WS_CLIPSIBLINGS),
              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    EXPECT_EQ(exStyle(w.hwnd) & ~WS_EX_WINDOWEDGE, 0);
    EXPECT_EQ(GetWindow(w.hwnd, GW_OWNER), nullptr);
    EXPECT_EQ(activeOf(w.process), w.hwnd);

    // Made in this order, which is the tab order.
    const auto buttons = children(w.hwnd);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0], w.report);
    EXPECT_EQ(buttons[1], w.close);
    EXPECT_EQ(text(w.close), closeCaption);
    for (HWND button : buttons) {
        EXPECT_EQ(className(button), "Button");
        EXPECT_EQ(style(button), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY);
        EXPECT_EQ(exStyle(button), 0);
    }
    expectRect(clientRectInParent(w.report), 30, 10, 200, 28);
    expectRect(clientRectInParent(w.close), 30, 50, 100, 28);
}

// Font handles do not cross processes: the probe runs the program and reads them inside.
TEST(MainWindow, ButtonsUseArialNinePoints) {
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
    const std::string file =
        std::string(temp) + "fennoria-fonts-" + std::to_string(GetCurrentProcessId()) + ".txt";
    Process probe(buildDir() + "\\startup_probe.exe", {}, "fonts " + file);
    ASSERT_EQ(probe.waitExit(), 0u);
    std::ifstream in(file, std::ios::binary);
    const std::string seen((std::istreambuf_iterator<char>(in)), {});
    in.close();
    DeleteFileA(file.c_str());

    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    const int height = 9 * GetDeviceCaps(screen, LOGPIXELSY) / 72;
    ReleaseDC(nullptr, screen);
    // caption|face|lfHeight (negative: character height)|weight|italic
    const std::string font = "|Arial|" + std::to_string(-height) + "|400|0";
    EXPECT_EQ(seen, reportCaption + font + "\n" + closeCaption + font + "\n");
}

TEST(MainWindow, KeyboardMovesFocusAndPressesButtons) {
    MainWindow w;
    ASSERT_TRUE(w.ready());
    ASSERT_EQ(xdotool("key Tab"), 0);
    EXPECT_TRUE(waitUntil([&] { return focusOf(w.process) == w.close; }));
    ASSERT_EQ(xdotool("key Tab"), 0);
    EXPECT_TRUE(waitUntil([&] { return focusOf(w.process) == w.report; }));
    ASSERT_EQ(xdotool("key shift+Tab"), 0);
    EXPECT_TRUE(waitUntil([&] { return focusOf(w.process) == w.close; }));
    // Esc does nothing: keys are handled in order, so once the Tab after it has moved the focus,
    // the Esc has been handled and the program must still be there.
    ASSERT_EQ(xdotool("key Escape Tab"), 0);
    EXPECT_TRUE(waitUntil([&] { return focusOf(w.process) == w.report || !w.process.running(); }));
    ASSERT_TRUE(w.process.running()) << "Esc ended the program";
    EXPECT_TRUE(IsWindowVisible(w.hwnd));
    EXPECT_TRUE(IsWindowEnabled(w.hwnd));
    EXPECT_EQ(activeOf(w.process), w.hwnd);
    EXPECT_EQ(focusOf(w.process), w.report);
    ASSERT_EQ(xdotool("key shift+Tab"), 0);
    EXPECT_TRUE(waitUntil([&] { return focusOf(w.process) == w.close; }));
    ASSERT_EQ(xdotool("key space"), 0);
    EXPECT_EQ(w.process.waitExit(), 0u);
}

TEST(MainWindow, CloseWhileEscapeHeldIsIgnored) {
    MainWindow w;
    ASSERT_TRUE(w.ready());
    ASSERT_EQ(xdotool("keydown Escape"), 0);
    // The key's state is the desktop's: held for this process, held for the program too. Until
    // then the X event may still be on its way, slowly under the emulator.
    ASSERT_TRUE(waitUntil([] { return GetAsyncKeyState(VK_ESCAPE) < 0; })) << "Esc not held";
    PostMessageA(w.hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(w.process.waitExit(1s));
    ASSERT_EQ(xdotool("keyup Escape"), 0);
    EXPECT_TRUE(IsWindowVisible(w.hwnd));
    PostMessageA(w.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(w.process.waitExit(), 0u);
}

// A button's place is read from two screen rectangles: while the window still moves they can
// disagree, so wait for a reading that holds before comparing.
void expectButtonsInPlace(const MainWindow& w) {
    const auto settled = [](HWND button, LONG left, LONG top) {
        waitUntil(
            [&] {
                RECT r = clientRectInParent(button);
                return r.left == left && r.top == top;
            },
            2s);
        return clientRectInParent(button);
    };
    expectRect(settled(w.report, 30, 10), 30, 10, 200, 28);
    expectRect(settled(w.close, 30, 50), 30, 50, 100, 28);
}

TEST(MainWindow, ResizeAndMaximizeLeaveButtonsInPlace) {
    MainWindow w;
    ASSERT_TRUE(w.ready());
    ASSERT_TRUE(SetWindowPos(w.hwnd, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_TRUE(
        waitUntil([&] { return windowRect(w.hwnd).right - windowRect(w.hwnd).left == 600; }));
    expectButtonsInPlace(w);
    PostMessageA(w.hwnd, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    // The maximized style is set before the window moves: wait until it covers the work area, or
    // a settled reading may be one of the old place.
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_TRUE(waitUntil([&] {
        const RECT r = windowRect(w.hwnd);
        return IsZoomed(w.hwnd) && r.left <= work.left && r.top <= work.top &&
               r.right >= work.right && r.bottom >= work.bottom;
    })) << "not maximized over the work area";
    expectButtonsInPlace(w);
}

// Every way of closing ends the program at once with exit code 0.
struct CloseWay {
    const char* name;
    void (*close)(MainWindow&);
};

void PrintTo(const CloseWay& way, std::ostream* os) {
    *os << way.name;
}

const CloseWay closeWays[] = {
    {"CloseBox",
     [](MainWindow& w) {
         RECT r = windowRect(w.hwnd);
         const int caption = GetSystemMetrics(SM_CYCAPTION);
         const int frame = GetSystemMetrics(SM_CXSIZEFRAME);
         clickAt({r.right - frame - caption / 2 - 2, r.top + frame + caption / 2});
     }},
    {"AltF4",
     [](MainWindow&) {
         xdotool("key alt+F4");
     }},
    {"SystemMenuClose",
     [](MainWindow& w) {
         PostMessageA(w.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
     }},
    {"CloseButtonClick",
     [](MainWindow& w) {
         clickAt(centreOf(w.close));
     }},
    {"CloseButtonMessage",
     [](MainWindow& w) {
         PostMessageA(w.close, BM_CLICK, 0, 0);
     }},
};

class MainWindowClose : public testing::TestWithParam<CloseWay> {};

TEST_P(MainWindowClose, EndsProgramWithExitCodeZero) {
    MainWindow w;
    ASSERT_TRUE(w.ready());
    GetParam().close(w);
    EXPECT_EQ(w.process.waitExit(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ways, MainWindowClose, testing::ValuesIn(closeWays),
                         [](const auto& info) { return std::string(info.param.name); });

// The report opened from either button's focus: while it is open the main window is disabled;
// once it is closed the main window is enabled and active again, the focus on the button that
// had it when the report opened.
struct ReportOpening {
    const char* name;
    void (*open)(MainWindow&);
    HWND MainWindow::*focused;
};

void PrintTo(const ReportOpening& opening, std::ostream* os) {
    *os << opening.name;
}

const ReportOpening reportOpenings[] = {
    // The mouse moves the focus to the button it presses.
    {"ClickOnReportButton", [](MainWindow& w) { clickAt(centreOf(w.report)); },
     &MainWindow::report},
    // The report button's own notification to its window: the focus stays on "Schließen", which
    // is not the first tab stop.
    {"CloseButtonFocused",
     [](MainWindow& w) {
         ASSERT_EQ(xdotool("key Tab"), 0);
         ASSERT_TRUE(waitUntil([&] { return focusOf(w.process) == w.close; }))
             << "Tab did not move the focus to the second button";
         PostMessageA(w.hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w.report), BN_CLICKED),
                      reinterpret_cast<LPARAM>(w.report));
     },
     &MainWindow::close},
};

class MainWindowAfterReport : public testing::TestWithParam<ReportOpening> {};

TEST_P(MainWindowAfterReport, FocusReturnsToTheButtonThatHadIt) {
    MainWindow w;
    ASSERT_TRUE(w.ready());
    GetParam().open(w);
    if (HasFatalFailure())
        return;
    const HWND report = waitForWindow(w.process, reportTitle, 20s);
    ASSERT_TRUE(report) << "no report window";
    const HWND edit = child(report, "Edit");
    ASSERT_TRUE(edit);
    EXPECT_TRUE(waitUntil([&] { return focusOf(w.process) == edit; })) << "no focus in the report";
    EXPECT_EQ(activeOf(w.process), report);
    EXPECT_FALSE(IsWindowEnabled(w.hwnd));

    const auto closeBox = closeBoxOf(report);
    ASSERT_TRUE(closeBox) << "no close box on the report window";
    clickAt(*closeBox);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(report); })) << "the report did not close";
    const HWND expected = w.*GetParam().focused;
    EXPECT_TRUE(waitUntil([&] { return focusOf(w.process) == expected; }))
        << "focus on " << className(focusOf(w.process)) << " \"" << text(focusOf(w.process))
        << "\"";
    EXPECT_TRUE(IsWindowEnabled(w.hwnd));
    EXPECT_EQ(activeOf(w.process), w.hwnd);
    EXPECT_TRUE(w.process.running());
}

INSTANTIATE_TEST_SUITE_P(Ways, MainWindowAfterReport, testing::ValuesIn(reportOpenings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainWindow, SecondInstanceRunsIndependently) {
    MainWindow first;
    ASSERT_TRUE(first.ready());
    MainWindow second;
    ASSERT_TRUE(second.hwnd);
    EXPECT_NE(first.hwnd, second.hwnd);
    PostMessageA(second.close, BM_CLICK, 0, 0);
    EXPECT_EQ(second.process.waitExit(), 0u);
    EXPECT_TRUE(first.process.running());
    EXPECT_TRUE(IsWindowVisible(first.hwnd));
}

} // namespace
