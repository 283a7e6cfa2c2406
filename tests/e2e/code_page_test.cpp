// The program's texts under the ANSI code page of the Windows it runs on: run by run-in-locale.sh
// in a prefix made under one locale, FENNORIA_CODE_PAGE naming the code page that locale gives.
// Read back as Unicode, the fixed texts keep their letters under every code page; what comes from
// the registry shows in the system's code page.
#include "driver.h"
#include "registry_helpers.h"

#include <commctrl.h>
#include <gtest/gtest.h>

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

// A name in the letters of the code page, beyond its first 128 characters.
std::wstring lettersOf(UINT codePage) {
    switch (codePage) {
    case 1252:
        return L"J\u00FCrgen Gr\u00F6\u00DFe";
    case 1251:
        return L"\u041F\u0451\u0442\u0440 \u0427\u0430\u0439\u043A\u043E\u0432\u0441\u043A"
               L"\u0438\u0439";
    case 1253:
        return L"\u0395\u03BB\u03AD\u03BD\u03B7 \u03A0\u03B1\u03C0\u03AC\u03C2";
    default:
        throw std::runtime_error("no letters for code page " + std::to_string(codePage));
    }
}

std::string inCodePage(std::wstring_view letters, UINT codePage) {
    std::string bytes(letters.size() * 4, '\0');
    BOOL lost = FALSE;
    bytes.resize(WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, letters.data(),
                                     static_cast<int>(letters.size()), bytes.data(),
                                     static_cast<int>(bytes.size()), nullptr, &lost));
    if (lost || bytes.empty() != letters.empty())
        throw std::runtime_error("letters outside code page " + std::to_string(codePage));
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

// A value stored as Unicode, in letters of the system's code page: the box shows those letters,
// and Ctrl+C copies them as CF_TEXT in that code page and as CF_UNICODETEXT.
TEST(CodePage, RegistryLettersShowAndCopyInTheSystemCodePage) {
    const UINT codePage = expectedCodePage();
    const std::wstring letters = lettersOf(codePage);
    TemporaryTree userTree({HKEY_CURRENT_USER, "Software\\Quarby Software"});
    setUnicodeString({HKEY_CURRENT_USER, "Software\\Quarby Software\\Fennoria 6\\Settings"},
                     L"Last User", letters);

    Program program;
    ASSERT_TRUE(program.ready());
    const HWND report = program.openReport();
    ASSERT_TRUE(report);
    const HWND edit = child(report, "Edit");
    ASSERT_TRUE(edit);
    const std::wstring line = L"Last User: " + letters;
    const std::wstring shown = unicodeText(edit);
    const auto at = shown.find(line + L"\r\n");
    ASSERT_NE(at, std::wstring::npos) << inCodePage(shown, CP_UTF8);

    ASSERT_TRUE(emptyClipboard());
    ASSERT_TRUE(waitUntil([&] { return focusOf(program.process) == edit; }));
    ASSERT_TRUE(waitForKeyboard(report));
    SendMessageW(edit, EM_SETSEL, at, at + line.size());
    ASSERT_EQ(xdotool("key ctrl+c"), 0);
    std::optional<std::wstring> copied;
    EXPECT_TRUE(waitUntil([&] { return (copied = clipboardUnicodeText()) && !copied->empty(); }));
    EXPECT_EQ(copied.value_or(L"(none)"), line);
    EXPECT_EQ(clipboardText().value_or("(none)"), inCodePage(line, codePage));
    EXPECT_EQ(unixOutput("xclip -o -selection clipboard"), inCodePage(line, CP_UTF8));
}

} // namespace
