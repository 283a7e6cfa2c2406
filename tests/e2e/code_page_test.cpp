// The program's texts under the ANSI code page of the Windows it runs on: run by run-in-locale.sh
// in a prefix made under one locale, FENNORIA_CODE_PAGE naming the code page that locale gives.
// Read back as Unicode, the fixed texts keep their letters under every code page, and so does what
// comes from the registry, in every script.
#include "clipboard.h"
#include "processes.h"
#include "product_windows.h"
#include "registry_helpers.h"
#include "unix_command.h"
#include "utf8.h"
#include "window_lookup.h"
#include "x_input.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace e2e;

namespace {

constexpr wchar_t mainTitleLetters[] = L"Fennoria 6 Diagnose Tool";
constexpr wchar_t reportCaptionLetters[] = L"Fennoria 6 Infos holen";
constexpr wchar_t closeCaptionLetters[] = L"Schlie\u00DFen";
constexpr wchar_t reportTitleLetters[] = L"Fennoria 6 Info";
constexpr wchar_t tooltipLetters[] = L"Markierten Text mit Strg-C kopieren";

UINT expectedCodePage() {
    const char* named = std::getenv("FENNORIA_CODE_PAGE");
    if (!named)
        throw std::runtime_error("FENNORIA_CODE_PAGE is not set");
    return static_cast<UINT>(std::stoul(named));
}

// The text in the code page as Windows makes CF_TEXT from CF_UNICODETEXT: best fit, and a question
// mark for a letter the code page lacks.
std::string inCodePage(std::wstring_view letters, UINT codePage) {
    if (letters.empty())
        return {};
    const int count = static_cast<int>(letters.size());
    std::string bytes(
        WideCharToMultiByte(codePage, 0, letters.data(), count, nullptr, 0, nullptr, nullptr),
        '\0');
    if (bytes.empty() || WideCharToMultiByte(codePage, 0, letters.data(), count, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr,
                                             nullptr) != static_cast<int>(bytes.size()))
        throw std::runtime_error("WideCharToMultiByte failed for code page " +
                                 std::to_string(codePage));
    return bytes;
}

// The program with its main window idle, its report button focused.
struct Program {
    Process process;
    HWND main = waitForWindow(process, mainTitle);
    std::vector<HWND> buttons = main ? children(main) : std::vector<HWND>{};

    bool ready() const {
        return buttons.size() == 2 && waitUntil([&] { return focusOf(process) == buttons[0]; });
    }
    HWND openReport() const {
        PostMessageA(buttons[0], BM_CLICK, 0, 0);
        return waitForWindow(process, reportTitle, 20s);
    }
};

TEST(CodePage, IsTheLocales) {
    EXPECT_EQ(GetACP(), expectedCodePage());
}

TEST(CodePage, MainWindowKeepsItsLetters) {
    Program program;
    ASSERT_TRUE(program.ready());
    EXPECT_EQ(unicodeText(program.main), mainTitleLetters);
    EXPECT_EQ(unicodeText(program.buttons[0]), reportCaptionLetters);
    EXPECT_EQ(unicodeText(program.buttons[1]), closeCaptionLetters);
}

TEST(CodePage, ReportWindowAndTooltipKeepTheirLetters) {
    Program program;
    ASSERT_TRUE(program.ready());
    const HWND report = program.openReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(unicodeText(report), reportTitleLetters);
    const HWND edit = child(report, "Edit");
    ASSERT_TRUE(edit);
    HWND tooltip = nullptr;
    for (HWND hwnd : topLevelWindows(program.process.pid()))
        if (className(hwnd) == TOOLTIPS_CLASSA && GetWindow(hwnd, GW_OWNER) == report)
            tooltip = hwnd;
    ASSERT_TRUE(tooltip);
    // The tip as it shows while the mouse rests on the box.
    const POINT centre = centreOf(edit);
    xdotool("mousemove " + std::to_string(centre.x) + " " + std::to_string(centre.y));
    xdotool("mousemove " + std::to_string(centre.x + 5) + " " + std::to_string(centre.y));
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(tooltip) != FALSE; }));
    EXPECT_EQ(unicodeText(tooltip), tooltipLetters);
}

// Values of the user key as Windows holds them, in letters of many scripts whatever the code
// page (a Polish user on a German Windows, Cyrillic and Greek folders, CJK, a surrogate pair),
// and one string that is not valid UTF-16: a half of a pair alone, shown as Windows' conversion
// shows it.
struct ScriptValue {
    const char* name;
    std::wstring stored;
    std::wstring shown;
};

const ScriptValue scriptValues[] = {
    {"Last User", L"\u0141ukasz \u017B\u00F3\u0142\u0107", L"\u0141ukasz \u017B\u00F3\u0142\u0107"},
    {"Report Path",
     L"C:\\Users\\\u0141ukasz\\\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B\\\u041E"
     L"\u0442\u0447\u0451\u0442\u044B",
     L"C:\\Users\\\u0141ukasz\\\u0414\u043E\u043A\u0443\u043C\u0435\u043D\u0442\u044B\\\u041E"
     L"\u0442\u0447\u0451\u0442\u044B"},
    {"Dict Images Path",
     L"D:\\\u039B\u03B5\u03BE\u03B9\u03BA\u03CC\\\u0395\u03B9\u03BA\u03CC\u03BD\u03B5\u03C2",
     L"D:\\\u039B\u03B5\u03BE\u03B9\u03BA\u03CC\\\u0395\u03B9\u03BA\u03CC\u03BD\u03B5\u03C2"},
    {"Map File Path", L"D:\\\u5730\u56F3\\\u5831\u544A.map", L"D:\\\u5730\u56F3\\\u5831\u544A.map"},
    {"Snapshot Path", L"D:\\Snap \U0001F600", L"D:\\Snap \U0001F600"},
    {"Site ID", std::wstring{L'A', wchar_t(0xD83D), L'B'}, L"A\uFFFDB"},
};

// The bytes of the UTF-16 units with a terminating zero, as Windows stores a string.
std::string storedUnits(std::wstring units) {
    units.push_back(L'\0');
    return std::string(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(wchar_t));
}

// The box shows each value exactly, the rest of the report unbroken; Ctrl+C copies the text as
// CF_UNICODETEXT exactly, as CF_TEXT in the system's code page as Windows makes it from that, and
// to X as UTF-8.
TEST(CodePage, RegistryLettersOfEveryScriptShowAndCopyAsWindowsHoldsThem) {
    const UINT codePage = expectedCodePage();
    const RegistryKey userKey{HKEY_CURRENT_USER, "Software\\Quarby Software\\Fennoria 6\\Settings"};
    TemporaryTree userTree({HKEY_CURRENT_USER, "Software\\Quarby Software"});
    for (const ScriptValue& value : scriptValues)
        setValue(userKey, value.name, REG_SZ, storedUnits(value.stored));

    Program program;
    ASSERT_TRUE(program.ready());
    const HWND report = program.openReport();
    ASSERT_TRUE(report);
    const HWND edit = child(report, "Edit");
    ASSERT_TRUE(edit);
    const std::wstring shown = unicodeText(edit);
    for (const ScriptValue& value : scriptValues) {
        const std::wstring line = L"\r\n" + utf16(value.name) + L": " + value.shown + L"\r\n";
        EXPECT_NE(shown.find(line), std::wstring::npos) << value.name << " in\n" << utf8(shown);
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), L'\n'), 32);
    EXPECT_TRUE(shown.ends_with(L"\r\nSpecies Card Survey: \r\n")) << utf8(shown);

    ASSERT_TRUE(emptyClipboard());
    ASSERT_TRUE(waitUntil([&] { return focusOf(program.process) == edit; }));
    ASSERT_TRUE(waitForKeyboard(report));
    SendMessageW(edit, EM_SETSEL, 0, -1);
    ASSERT_EQ(xdotool("key ctrl+c"), 0);
    std::optional<std::wstring> copied;
    EXPECT_TRUE(waitUntil([&] { return (copied = clipboardUnicodeText()) && !copied->empty(); }));
    EXPECT_TRUE(copied == shown) << utf8(copied.value_or(L"(none)"));
    EXPECT_EQ(clipboardText().value_or("(none)"), inCodePage(shown, codePage));
    std::string xText = utf8(shown);
    std::erase(xText, '\r');
    EXPECT_EQ(unixOutput("xclip -o -selection clipboard"), xText);
}

} // namespace
