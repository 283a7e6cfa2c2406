// The report window as the user meets it, opened from the host's main window: where it is, what
// it holds, what it does to the main window, how it closes, and the stop message.
#include "clipboard.h"
#include "files.h"
#include "processes.h"
#include "product_windows.h"
#include "remote_memory.h"
#include "report_lines.h"
#include "report_window.h"
#include "report_window_probe.h"
#include "unix_command.h"
#include "utf8.h"
#include "window_lookup.h"
#include "x_input.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

using namespace e2e;

namespace {

// Host's constructor waits for a window with this title when it is given no options. With options
// the title is not looked for.
constexpr char hostTitle[] = "Report Window Host";
constexpr char tooltipText[] = "Markierten Text mit Strg-C kopieren";
// What EM_GETLIMITTEXT has to answer, whatever the length of the text put in. The 200,000 bytes of
// longText lie beyond it and still have to be shown whole.
constexpr unsigned inputLimit = 64738;

// A report as the program builds it, in UTF-8: a line for each key and each value of the rules'
// lines, each ending with CR LF, each value with a sharp s.
std::string reportShaped() {
    // The first heading stands at the top in any case; the second goes before the first value
    // after the machine's, so it is left out if no value follows them.
    std::string text = "LOCAL MACHINE: \r\n";
    for (std::size_t i = 1; i <= reportRules::valueCount; ++i) {
        if (i == reportRules::machineValueCount + 1)
            text += "CURRENT USER: \r\n";
        // The factor 7 makes the end of the value differ from the setting's number: the third line
        // reads "Setting 3: ", then the path ending in "Wert 21". The sharp s takes two bytes in
        // UTF-8 but one UTF-16 unit, so byte counts and character counts of this text differ.
        text += "Setting " + std::to_string(i) + ": C:\\Programme\\Schlie\u00DFen\\Wert " +
                std::to_string(i * 7) + "\r\n";
    }
    return text;
}

// 200,000 bytes in lines of 100, far beyond the input limit.
std::string longText() {
    std::string text;
    for (int line = 0; line < 2000; ++line) {
        char head[16];
        std::snprintf(head, sizeof head, "%05d ", line);
        text += head;
        text.append(92, static_cast<char>('a' + line % 26));
        text += "\r\n";
    }
    return text;
}

// Lower-case digits without prefix or leading zeros. childLine looks for this form at the start of
// the probe's lines, so it must stay the same as the one the host writes.
std::string hex(const void* handle) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handle)));
    return text;
}

// The folder of one test's host: its inputs are written before the host starts.
std::string hostFolder(std::string_view report, std::string_view stopText = "",
                       std::string_view stopTitle = "") {
    // Folders are told apart by suite and test name, so a second Host made in the same test gets
    // the same folder, with its input files overwritten and the events deleted.
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test->test_suite_name();
    name += '.';
    name += test->name();
    // The names of parameterized tests contain slashes, which Windows would take for path
    // separators. "Ways/ReportWindowPlace" becomes "Ways_ReportWindowPlace", one folder level, and
    // CreateDirectoryA makes just one level at a time.
    std::replace(name.begin(), name.end(), '/', '_');
    std::string folder = buildDir() + "\\report-window-host";
    // The result is not looked at because the folder is usually there from an earlier test or run,
    // and the call then fails without harm.
    CreateDirectoryA(folder.c_str(), nullptr);
    folder += '\\';
    folder += name;
    CreateDirectoryA(folder.c_str(), nullptr);
    writeFile(folder + "\\report.txt", report);
    writeFile(folder + "\\stop-text.txt", stopText);
    writeFile(folder + "\\stop-title.txt", stopTitle);
    // Events left from an earlier run would be read as this host's own: waitForEvents could
    // succeed before anything happened, or never match.
    DeleteFileA((folder + "\\events.txt").c_str());
    return folder;
}

// A running host program with its input folder and the handles of its main window and two buttons.
// The order of the fields matters, since members are initialised in the order of declaration:
// process needs folder, main needs process, and the buttons need main.
struct Host {
    std::string folder;
    Process process;
    HWND main;
    HWND stop;
    HWND report;

    // With options the host may show other windows or none at first, so main and both buttons stay
    // null and ready() gives false. Such a test has to find its windows itself.
    explicit Host(std::string reportText, std::string_view stopText = "",
                  std::string_view stopTitle = "", const std::string& options = "")
        : folder(hostFolder(reportText, stopText, stopTitle)),
          process(buildDir() + "\\report_window_host.exe", {}, "\"" + folder + "\" " + options),
          main(options.empty() ? waitForWindow(process, hostTitle) : nullptr),
          stop(main ? child(main, "Button", "Stopp") : nullptr),
          report(main ? child(main, "Button", "Bericht") : nullptr) {}

    // Idle, with the first button focused, and taking real keys.
    bool ready() const {
        // The handles are checked first, so a host without its window or buttons fails at once
        // instead of waiting for a focus that cannot come. Real keys are tried last, when the
        // focus is known to be right.
        return main && stop && report && waitUntil([&] { return focusOf(process) == stop; }) &&
               waitForKeyboard(main);
    }

    // Reads the file afresh from its start on each call. A file that does not exist yet gives an
    // empty string, the same as no event. Binary mode keeps the line ends as the host wrote them.
    std::string events() const {
        std::ifstream in(folder + "\\events.txt", std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }
    // Compares the whole record since the host started, not just its newest line. After a second
    // close the expected text therefore holds the line twice, and an unexpected event makes the
    // wait fail.
    bool waitForEvents(std::string_view expected) const {
        return waitUntil([&] { return events() == expected; });
    }

    // The host's answer to a probe of one of its windows.
    std::string probe(HWND target, WPARAM what, LPARAM argument = 0) const {
        // Registering the same name gives the same message number in both processes, so the number
        // need not be agreed on otherwise. It is fetched once for the test process.
        static const UINT message = RegisterWindowMessageA(probeMessageName);
        const std::string answer = folder + "\\probe.txt";
        // Without this, a probe that the host leaves unanswered would return the answer to the one
        // before. Now it gives an empty string.
        DeleteFileA(answer.c_str());
        DWORD_PTR result = 0;
        // The send returns when the host has handled the message, so the answer must be in the
        // file by then. A host that hangs or takes longer than five seconds gives an empty string
        // instead of blocking the test.
        if (!SendMessageTimeoutA(target, message, what, argument, SMTO_ABORTIFHUNG, 5000, &result))
            return {};
        return readFile(answer).value_or("");
    }
    // The probe's line for a child of the target, without the handle.
    std::string childLine(HWND target, HWND childWindow) const {
        // The blank after the handle belongs to the search text: without it, handle 1a would also
        // match the line of 1a2. A child that is not listed gives an empty string.
        std::istringstream lines(probe(target, probeChildren));
        const std::string head = hex(childWindow) + " ";
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(head))
                return line.substr(head.size());
        return {};
    }
    // The tooltip's tools: read from outside, or where the host's memory cannot be reached from
    // here, by the host itself through the same message.
    std::vector<Tool> toolsOf(HWND tooltip) const {
        if (!underEmulation())
            return e2e::toolsOf(tooltip);
        std::vector<Tool> tools;
        std::istringstream lines(probe(tooltip, probeTools));
        lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n'); // the "dpi=" line
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            unsigned long long flags = 0, id = 0;
            fields >> std::hex >> flags >> id;
            // Drops the one blank between id and text, so that blanks with which the text itself
            // begins are kept. The text then runs to the end of the line.
            fields.ignore(1);
            std::string text;
            std::getline(fields, text);
            // A window handle, as 32 bits sign-extended, as the system gives it to this process.
            const auto handle = static_cast<std::intptr_t>(static_cast<std::int32_t>(id));
            // Where UINT_PTR has 64 bits, an id of 80010a2c becomes ffffffff80010a2c and 10a2c
            // stays as it is; that makes it comparable with a window handle held here. The second
            // field stays null, as the probe's line has no value for it.
            tools.push_back(
                {static_cast<UINT>(flags), nullptr, static_cast<UINT_PTR>(handle), text});
        }
        return tools;
    }
    // Takes the number from the answer's first line; std::stoi stops at the line's end. Without an
    // answer the result is 0, and expectedFont then asks for height 0, so the comparison with a
    // real font fails. It asks the main window, so it needs a Host made without options.
    int dpi() const {
        std::string answer = probe(main, 0);
        return answer.starts_with("dpi=") ? std::stoi(answer.substr(4)) : 0;
    }
};

// The open report window and its edit box.
struct Report {
    HWND hwnd = nullptr;
    HWND edit = nullptr;
};

// Clicks with the real mouse, so the host must be ready and the button uncovered. Either handle
// may be null on return, which callers have to check. The waits for focus and keyboard matter
// because xdotool's keys go to whatever window has the focus; their outcome is not reported.
Report openReport(const Host& host) {
    clickAt(centreOf(host.report));
    Report r;
    r.hwnd = waitForWindow(host.process, reportTitle);
    r.edit = r.hwnd ? child(r.hwnd, "Edit") : nullptr;
    if (r.edit && waitUntil([&] { return focusOf(host.process) == r.edit; }))
        waitForKeyboard(r.hwnd);
    return r;
}

// A tooltip is a top-level window owned by the report window, not its child, so children() does
// not list it and it has to be found through its owner.
HWND tooltipOf(const Host& host, HWND owner) {
    for (HWND hwnd : topLevelWindows(host.process.pid()))
        if (className(hwnd) == TOOLTIPS_CLASSA && GetWindow(hwnd, GW_OWNER) == owner)
            return hwnd;
    return nullptr;
}

// The start of the selection is in the low word and its end in the high word, each cut to 16 bits.
// 0 means the caret is at the very beginning with nothing selected.
DWORD selection(HWND edit) {
    return static_cast<DWORD>(SendMessageA(edit, EM_GETSEL, 0, 0));
}

// Types into the box with real keys and waits until the box shows the typing; keys are handled
// in order, so all input before is handled too.
bool typeAndSee(HWND edit, const std::string& typed) {
    const std::string before = text(edit);
    if (xdotool("type --delay 20 " + typed) != 0)
        return false;
    // Both conditions are needed: the length alone would accept other characters, and the search
    // alone would accept a word that was there before. Typing "fence" must add exactly five
    // characters, so nothing may be selected beforehand, as the typing would replace it.
    return waitUntil([&] {
        const std::string now = text(edit);
        return now.size() == before.size() + typed.size() && now.find(typed) != std::string::npos;
    });
}

// The right and bottom edges of a RECT lie just outside it, so the plain differences are width and
// height. The checks do not stop the test, so one run shows all four values.
void expectRect(const RECT& r, const WindowPlace& place) {
    EXPECT_EQ(r.left, place.col);
    EXPECT_EQ(r.top, place.row);
    EXPECT_EQ(r.right - r.left, place.width);
    EXPECT_EQ(r.bottom - r.top, place.height);
}

// Nine points in pixels, by whole-number division: 12 at 96 dpi, 15 at 120. The minus sign asks
// Windows for the height of the characters rather than of the line cell.
std::string expectedFont(int dpi) {
    return "face=Arial height=" + std::to_string(-(9 * dpi / 72)) + " weight=400";
}

// The probe's line without the font handle, which differs from run to run.
std::string fontOf(const std::string& line) {
    // Cuts from " font=" up to " face=", so the name before and the face, height and weight after
    // remain. If either mark is missing the line comes back unchanged, and the failed comparison
    // shows it in full.
    const auto font = line.find(" font=");
    const auto face = line.find(" face=");
    if (font == std::string::npos || face == std::string::npos)
        return line;
    return line.substr(0, font) + line.substr(face);
}

// Goes through one open report window from frame to tooltip, then closes it and checks that
// nothing of it is left. The font handle read while it is open is needed again after the close.
TEST(ReportWindow, IsDeclaredAsStated) {
    const std::string report = reportShaped();
    Host host(report);
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.hwnd);
    ASSERT_TRUE(r.edit);

    EXPECT_EQ(text(r.hwnd), reportTitle);
    expectRect(windowRect(r.hwnd), reportWindowPlace);
    // Windows itself adds WS_CLIPSIBLINGS to top-level windows, and WS_EX_WINDOWEDGE to captioned
    // ones, so both are masked out. What remains must match exactly: a sizing border or a minimize
    // box would fail here.
    EXPECT_EQ(style(r.hwnd) & ~(WS_VISIBLE | WS_CLIPSIBLINGS), WS_POPUP | WS_CAPTION | WS_SYSMENU);
    EXPECT_EQ(exStyle(r.hwnd) & ~WS_EX_WINDOWEDGE, 0);
    // Owned and without WS_EX_APPWINDOW: no taskbar button of its own.
    EXPECT_EQ(GetWindow(r.hwnd, GW_OWNER), host.main);
    EXPECT_EQ(activeOf(host.process), r.hwnd);
    EXPECT_EQ(focusOf(host.process), r.edit);
    EXPECT_TRUE(IsWindowEnabled(r.hwnd));
    EXPECT_FALSE(IsWindowEnabled(host.main));

    ASSERT_EQ(children(r.hwnd).size(), 1u);
    EXPECT_EQ(className(r.edit), "Edit");
    // Compared without a mask, so an added ES_READONLY or ES_AUTOHSCROLL would be noticed too.
    // Without ES_READONLY the user can type into the report.
    EXPECT_EQ(style(r.edit), WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL |
                                 ES_MULTILINE | ES_WANTRETURN);
    EXPECT_EQ(exStyle(r.edit), WS_EX_CLIENTEDGE);
    expectRect(clientRectInParent(r.edit), reportTextPlace);
    EXPECT_EQ(SendMessageA(r.edit, EM_GETLIMITTEXT, 0, 0), inputLimit);
    EXPECT_EQ(utf8Text(r.edit), report);
    EXPECT_EQ(SendMessageA(r.edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // And the empty line after the last.
    EXPECT_EQ(SendMessageA(r.edit, EM_GETLINECOUNT, 0, 0),
              LRESULT{reportRules::reportLineCount + 1});
    const std::string editLine = host.childLine(r.hwnd, r.edit);
    EXPECT_EQ(fontOf(editLine), "Edit " + expectedFont(host.dpi())) << editLine;

    const HWND tooltip = tooltipOf(host, r.hwnd);
    ASSERT_TRUE(tooltip);
    const auto tools = host.toolsOf(tooltip);
    ASSERT_EQ(tools.size(), 1u);
    EXPECT_EQ(tools[0].text, tooltipText);
    // With TTF_IDISHWND the tool's id is a window handle, here the edit box itself; TTF_SUBCLASS
    // has the tooltip follow the box's mouse messages by itself.
    EXPECT_EQ(tools[0].id, reinterpret_cast<UINT_PTR>(r.edit));
    EXPECT_EQ(tools[0].flags & (TTF_IDISHWND | TTF_SUBCLASS), UINT(TTF_IDISHWND | TTF_SUBCLASS));

    // Closing destroys the window with everything it owns and gives the main window back.
    const auto fontStart = editLine.find("font=");
    ASSERT_NE(fontStart, std::string::npos);
    // Skips the five characters of "font=" and reads hexadecimal digits up to the blank. The
    // handle means something only inside the host's process, so the host is asked what it refers
    // to: a font now, nothing (0) after the close.
    const auto font = std::stoull(editLine.substr(fontStart + 5), nullptr, 16);
    EXPECT_EQ(host.probe(host.main, probeObject, static_cast<LPARAM>(font)),
              "dpi=" + std::to_string(host.dpi()) + "\nobject=" + std::to_string(OBJ_FONT) + "\n");
    PostMessageA(r.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    // MODAL_CLICK returns after the modal window is gone, so the checks below must wait for this
    // event. The close was only posted and may not have been handled yet.
    ASSERT_TRUE(host.waitForEvents("MODAL_CLICK returned\n")) << host.events();
    EXPECT_FALSE(IsWindow(r.hwnd));
    EXPECT_FALSE(IsWindow(r.edit));
    EXPECT_FALSE(IsWindow(tooltip));
    EXPECT_EQ(host.probe(host.main, probeObject, static_cast<LPARAM>(font)),
              "dpi=" + std::to_string(host.dpi()) + "\nobject=0\n");
    EXPECT_TRUE(IsWindowEnabled(host.main));
    EXPECT_EQ(activeOf(host.process), host.main);
    // The report button had the focus, not the first tab stop.
    EXPECT_EQ(focusOf(host.process), host.report);
}

// The main window's buttons: Arial 9 points, normal weight, in the program's own MAIN.
TEST(ReportWindow, ProgramMainButtonsUseControlFont) {
    Host host("", "", "", "--main");
    const HWND main = waitForWindow(host.process, mainTitle);
    ASSERT_TRUE(main);
    const auto buttons = children(main);
    ASSERT_EQ(buttons.size(), 2u);
    // host.dpi() would ask host.main, which is null with "--main", so the dpi comes from this
    // answer.
    const std::string answer = host.probe(main, probeChildren);
    ASSERT_TRUE(answer.starts_with("dpi=")) << answer;
    const int dpi = std::stoi(answer.substr(4));
    for (HWND button : buttons)
        EXPECT_EQ(fontOf(host.childLine(main, button)), "Button " + expectedFont(dpi)) << answer;
}

// The program's windows, the main window of its own MAIN and the report window, show the
// standard application icon, the arrow and the button-face colour.
TEST(ReportWindow, ProgramWindowsShowStandardIconArrowAndButtonFace) {
    const std::string expected = "icon=application cursor=arrow background=button-face\n";
    // Drops the "dpi=" line. For an empty answer find gives npos, adding 1 wraps to 0, and the
    // empty string fails the comparison.
    const auto classOf = [](const Host& host, HWND window) {
        const std::string answer = host.probe(window, probeClass);
        return answer.substr(answer.find('\n') + 1);
    };
    {
        // This host's scope ends before the next Host is made, since both use the same folder.
        Host host("", "", "", "--main");
        const HWND main = waitForWindow(host.process, mainTitle);
        ASSERT_TRUE(main);
        EXPECT_EQ(classOf(host, main), expected);
    }
    Host host(reportShaped());
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.hwnd);
    EXPECT_EQ(classOf(host, r.hwnd), expected);
}

// It opens at its own place wherever the main window went.
struct MainWindowChange {
    // Becomes the end of the test's name, so it has to be unique within the table and made of
    // letters, digits or underscores. The same holds for the other case tables.
    const char* name;
    void (*change)(HWND main);
};

// GoogleTest finds this by overload and prints the name instead of the bytes of the struct.
void PrintTo(const MainWindowChange& change, std::ostream* os) {
    *os << change.name;
}

const MainWindowChange mainWindowChanges[] = {
    {"Moved",
     [](HWND main) {
         SetWindowPos(main, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
     }},
    {"Maximized",
     [](HWND main) {
         PostMessageA(main, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
     }},
};

class ReportWindowPlace : public testing::TestWithParam<MainWindowChange> {};

TEST_P(ReportWindowPlace, IsFixedWhereverMainWindowIs) {
    Host host(reportShaped());
    ASSERT_TRUE(host.ready());
    const RECT before = windowRect(host.main);
    GetParam().change(host.main);
    // The change may be handled later, and openReport clicks where the button is at that moment,
    // so the move must be over first. An added change therefore has to move the left edge, or this
    // wait fails.
    ASSERT_TRUE(waitUntil([&] { return windowRect(host.main).left != before.left; }));
    const Report r = openReport(host);
    ASSERT_TRUE(r.hwnd);
    expectRect(windowRect(r.hwnd), reportWindowPlace);
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportWindowPlace, testing::ValuesIn(mainWindowChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// The text goes in whole, however long; the input limit bounds only what is typed.
struct ReportText {
    const char* name;
    std::string (*make)();
};

void PrintTo(const ReportText& t, std::ostream* os) {
    *os << t.name;
}

const ReportText reportTexts[] = {
    {"Empty",
     [] {
         return std::string();
     }},
    {"ReportShaped", reportShaped},
    {"LongerThanInputLimit", longText},
};

class ReportWindowText : public testing::TestWithParam<ReportText> {};

TEST_P(ReportWindowText, IsPutInWhole) {
    const std::string report = GetParam().make();
    Host host(report);
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    const std::string shown = utf8Text(r.edit);
    EXPECT_EQ(shown.size(), report.size());
    // EXPECT_TRUE on the comparison keeps a failure from printing up to 200,000 bytes twice; the
    // sizes above give the first hint.
    EXPECT_TRUE(shown == report);
    EXPECT_EQ(SendMessageA(r.edit, EM_GETLIMITTEXT, 0, 0), inputLimit);
    EXPECT_EQ(SendMessageA(r.edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, ReportWindowText, testing::ValuesIn(reportTexts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportWindow, TextBeyondInputLimitTakesNoTyping) {
    const std::string report = longText();
    Host host(report);
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    const auto length = static_cast<DWORD>(report.size());
    ASSERT_EQ(xdotool("key ctrl+End"), 0);
    // The positions are cut to 16 bits: 200,000 less three times 65,536 is 3392, expected in both
    // words.
    ASSERT_TRUE(waitUntil([&] { return selection(r.edit) == DWORD(MAKELONG(length, length)); }));
    ASSERT_EQ(xdotool("type --delay 20 xyz"), 0);
    // Refused typing leaves nothing to wait for, so typeAndSee cannot be used; the caret's move
    // back to the start marks the end of the input instead.
    ASSERT_EQ(xdotool("key ctrl+Home"), 0);
    // Keys are handled in order: once the caret is home, the typing has been handled too.
    ASSERT_TRUE(waitUntil([&] { return selection(r.edit) == 0; }));
    EXPECT_TRUE(utf8Text(r.edit) == report);
}

TEST(ReportWindow, MouseOverBoxShowsTooltipAndWheelScrolls) {
    Host host(reportShaped());
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    const HWND tooltip = tooltipOf(host, r.hwnd);
    ASSERT_TRUE(tooltip);
    EXPECT_FALSE(IsWindowVisible(tooltip));
    const POINT centre = centreOf(r.edit);
    xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y));
    // The second move makes sure the pointer moves inside the box even if it already rested at the
    // centre.
    xdotool("mousemove " + std::to_string(centre.x + 5) + " " + std::to_string(centre.y));
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(tooltip) != FALSE; }));
    EXPECT_EQ(text(tooltip), tooltipText);
    // Button 5 is the wheel turned down in X.
    xdotool("click --repeat 3 5");
    EXPECT_TRUE(waitUntil([&] { return SendMessageA(r.edit, EM_GETFIRSTVISIBLELINE, 0, 0) > 0; }));
}

TEST(ReportWindow, MainWindowTakesNoInputWhileOpen) {
    Host host(reportShaped());
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    EXPECT_FALSE(IsWindowEnabled(host.main));

    clickAt(centreOf(host.stop));
    clickAt(centreOf(host.report));
    const auto mainCloseBox = closeBoxOf(host.main);
    ASSERT_TRUE(mainCloseBox);
    clickAt(*mainCloseBox);
    // Posted straight to the buttons, these do not depend on the mouse being let through to a
    // disabled window, unlike the clicks above.
    PostMessageA(host.stop, BM_CLICK, 0, 0);
    PostMessageA(host.report, BM_CLICK, 0, 0);
    PostMessageA(host.main, WM_CLOSE, 0, 0);
    PostMessageA(host.main, WM_SYSCOMMAND, SC_CLOSE, 0);
    // Everything above is handled before the typing shows.
    ASSERT_TRUE(typeAndSee(r.edit, "fence"))
        << "the main window took input; now active: " << text(activeOf(host.process));

    EXPECT_TRUE(host.process.running());
    EXPECT_EQ(host.events(), "");
    // Looks once without waiting, as the input has been handled by now. A stop message would be a
    // dialog of this class.
    EXPECT_FALSE(waitForWindowOfClass(host.process, "#32770", 0ms));
    int reports = 0;
    for (HWND hwnd : topLevelWindows(host.process.pid()))
        reports += text(hwnd) == reportTitle;
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(activeOf(host.process), r.hwnd);
    EXPECT_EQ(focusOf(host.process), r.edit);
}

TEST(ReportWindow, NextOpenShowsTextAfresh) {
    const std::string report = reportShaped();
    Host host(report);
    ASSERT_TRUE(host.ready());
    Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    clickAt(centreOf(r.edit));
    ASSERT_TRUE(typeAndSee(r.edit, "typed"));
    ASSERT_EQ(xdotool("key alt+F4"), 0);
    ASSERT_TRUE(host.waitForEvents("MODAL_CLICK returned\n")) << host.events();

    r = openReport(host);
    ASSERT_TRUE(r.edit);
    EXPECT_TRUE(utf8Text(r.edit) == report);
    EXPECT_EQ(selection(r.edit), 0u);
    ASSERT_EQ(xdotool("key alt+F4"), 0);
    EXPECT_TRUE(host.waitForEvents("MODAL_CLICK returned\nMODAL_CLICK returned\n"))
        << host.events();
}

TEST(ReportWindow, EscapeLeavesItOpen) {
    Host host(reportShaped());
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    // Quick taps, released before the box's close request is handled.
    for (const char* mark : {"tap1", "tap2", "tap3"}) {
        ASSERT_EQ(xdotool("key --delay 0 Escape"), 0);
        ASSERT_TRUE(typeAndSee(r.edit, mark)) << "closed by the Esc tap before " << mark;
    }
    // A close request while Esc is held down.
    ASSERT_EQ(xdotool("keydown Escape"), 0);
    // Goes to the queue between the press and the release of Esc. When "held" shows in the box,
    // the request has been handled and the window is still there.
    PostMessageA(r.hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(typeAndSee(r.edit, "held"));
    ASSERT_EQ(xdotool("keyup Escape"), 0);
    ASSERT_TRUE(typeAndSee(r.edit, "released"));
    EXPECT_TRUE(IsWindowVisible(r.hwnd));
    EXPECT_EQ(host.events(), "");
    EXPECT_FALSE(IsWindowEnabled(host.main));
}

// Every way of closing closes it, and MODAL_CLICK returns.
struct CloseWay {
    const char* name;
    // An ASSERT in one of these functions leaves just that function; the test goes on and then
    // fails waiting for the event.
    void (*close)(HWND report);
};

void PrintTo(const CloseWay& way, std::ostream* os) {
    *os << way.name;
}

const CloseWay closeWays[] = {
    {"CloseBox",
     [](HWND report) {
         const auto box = closeBoxOf(report);
         ASSERT_TRUE(box);
         clickAt(*box);
     }},
    {"AltF4",
     [](HWND) {
         ASSERT_EQ(xdotool("key alt+F4"), 0);
     }},
    {"SystemMenuClose",
     [](HWND report) {
         PostMessageA(report, WM_SYSCOMMAND, SC_CLOSE, 0);
     }},
};

class ReportWindowClose : public testing::TestWithParam<CloseWay> {};

TEST_P(ReportWindowClose, ClosesAndGivesMainWindowBack) {
    Host host(reportShaped());
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    GetParam().close(r.hwnd);
    ASSERT_TRUE(host.waitForEvents("MODAL_CLICK returned\n")) << host.events();
    EXPECT_FALSE(IsWindow(r.hwnd));
    EXPECT_TRUE(IsWindowEnabled(host.main));
    EXPECT_EQ(focusOf(host.process), host.report);
    EXPECT_TRUE(host.process.running());
}

INSTANTIATE_TEST_SUITE_P(Ways, ReportWindowClose, testing::ValuesIn(closeWays),
                         [](const auto& info) { return std::string(info.param.name); });

// The text as xclip shows it: UTF-8, LF line breaks.
std::string asXText(std::string utf8) {
    std::erase(utf8, '\r');
    return utf8;
}

// The text as CF_TEXT holds it in the test prefix's code page, Windows Latin-1.
std::string inWindowsLatin1(std::string_view utf8) {
    const std::wstring units = utf16(utf8);
    // One byte per UTF-16 unit is enough in this code page: the sharp s is one unit and becomes
    // the single byte DF. The count returned then sets the final length.
    std::string bytes(units.size(), '\0');
    bytes.resize(WideCharToMultiByte(1252, 0, units.data(), static_cast<int>(units.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                     nullptr));
    return bytes;
}

TEST(ReportWindow, CtrlCCopiesSelectionWithCrLf) {
    const std::string report = reportShaped();
    Host host(report);
    ASSERT_TRUE(host.ready());
    const Report r = openReport(host);
    ASSERT_TRUE(r.edit);
    // A text left on the clipboard earlier would otherwise end the wait below before the copy was
    // made.
    ASSERT_TRUE(emptyClipboard());
    clickAt(centreOf(r.edit));
    // From the third character of the second line to the end of the fourth.
    ASSERT_EQ(xdotool("key ctrl+Home Down Right Right shift+Down shift+Down shift+End ctrl+c"), 0);
    const auto secondLine = report.find("\r\n") + 2;
    // Despite its name this is the end of the third line: the inner search finds the end of the
    // second, and the outer one starts behind it. fourthEnd is the end of the fourth. The first
    // line has 17 bytes with CR LF, so the second starts at 17 and the expected text at 19.
    const auto fourthLineEnd = report.find("\r\n", report.find("\r\n", secondLine) + 2 + 1);
    const auto fourthEnd = report.find("\r\n", fourthLineEnd + 2);
    const std::string expected = report.substr(secondLine + 2, fourthEnd - secondLine - 2);
    ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2);

    std::optional<std::wstring> copied;
    // The assignment inside the condition keeps the last text read for the comparison below.
    EXPECT_TRUE(waitUntil([&] { return (copied = clipboardUnicodeText()) && !copied->empty(); }));
    EXPECT_TRUE(copied == utf16(expected)) << utf8(copied.value_or(L"(none)"));
    EXPECT_EQ(clipboardText().value_or("(none)"), inWindowsLatin1(expected));
    EXPECT_EQ(unixOutput("xclip -o -selection clipboard"), asXText(expected));
}

// The stop message, from the main window or before any window exists.
struct StopCase {
    const char* name;
    const char* title;
    // Chooses "--stop-first": the Host then has no main window, no button is clicked, and the box
    // must have no owner.
    bool beforeWindows;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

const StopCase stopCases[] = {
    {"GivenTitle", "Fehler beim Lesen", false},
    {"EmptyTitle", "", false},
    {"NoActiveWindow", "Ohne Fenster", true},
};

class StopMessage : public testing::TestWithParam<StopCase> {};

TEST_P(StopMessage, IsSystemModalStopBoxOwnedByActiveWindow) {
    const StopCase& c = GetParam();
    // The u umlaut is the single byte FC of Windows Latin-1 here, unlike the report's text, which
    // is UTF-8.
    const std::string stopText = "Registry key cannot be opened: Schl\xFC"
                                 "ssel";
    Host host("", stopText, c.title, c.beforeWindows ? "--stop-first" : "");
    HWND owner = nullptr;
    if (!c.beforeWindows) {
        ASSERT_TRUE(host.ready());
        clickAt(centreOf(host.stop));
        owner = host.main;
    }
    const HWND box = waitForWindowOfClass(host.process, "#32770");
    ASSERT_TRUE(box);
    EXPECT_EQ(text(box), c.title);
    // 0xFFFF is the id a system message box gives its text.
    EXPECT_EQ(text(GetDlgItem(box, 0xFFFF)), stopText);
    EXPECT_TRUE(exStyle(box) & WS_EX_TOPMOST);
    EXPECT_EQ(GetWindow(box, GW_OWNER), owner);
    int buttons = 0;
    for (HWND c : children(box))
        buttons += className(c) == "Button" && IsWindowVisible(c);
    EXPECT_EQ(buttons, 1);
    EXPECT_EQ(text(GetDlgItem(box, IDOK)), "OK");
    const std::string answer = host.probe(box, probeChildren);
    EXPECT_NE(answer.find(" icon=stop"), std::string::npos) << answer;

    PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(host.waitForEvents("MSGSTOP returned\n")) << host.events();
    EXPECT_FALSE(IsWindow(box));
}

INSTANTIATE_TEST_SUITE_P(Cases, StopMessage, testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
