// A host for the report window: a main window "Win_1" of its own whose buttons call MODAL_CLICK
// and MSGSTOP with texts from its folder, or with "--main" the program's own main window. It
// logs what returned, and a probe answers what only the process itself can see: its fonts,
// icons and window class.
//
// Usage: report_window_host FOLDER [--main] [--stop-first]
//   FOLDER/report.txt                   the text that MODAL_CLICK shows, read at each click
//   FOLDER/stop-text.txt, stop-title.txt  the stop message's text and title
//   FOLDER/events.txt                   one line for each call that returned
//   FOLDER/probe.txt                    the probe's answer (see probeMessageName)
#include "call_levels.h"
#include "gui.h"
#include "main_window.h"
#include "msgstop.h"
#include "report_window.h"
#include "report_window_probe.h"
#include "scoped_win.h"
#include "startup.h"

#include <commctrl.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <windows.h>

namespace {

std::string folder;

std::string readInput(const char* name) {
    std::ifstream in(folder + "\\" + name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void logEvent(std::string_view event) {
    std::ofstream out(folder + "\\events.txt", std::ios::binary | std::ios::app);
    out << event << '\n';
}

std::string hex(const void* handle) {
    char text[32];
    std::snprintf(text, sizeof text, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(handle)));
    return text;
}

const char* iconName(HICON icon) {
    struct Known {
        LPCSTR id;
        const char* name;
    };
    for (const Known& known : {Known{IDI_HAND, "stop"}, Known{IDI_EXCLAMATION, "warning"},
                               Known{IDI_ASTERISK, "information"}, Known{IDI_QUESTION, "question"},
                               Known{IDI_APPLICATION, "application"}})
        if (icon == LoadIconA(nullptr, known.id))
            return known.name;
    return "other";
}

// One line for each child of the window: handle, class, its font and, for an icon, which one.
void describeChildren(HWND window, std::ostream& out) {
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = {};
        GetClassNameA(c, cls, sizeof cls);
        out << hex(c) << ' ' << cls;
        auto font = reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0));
        LOGFONTA logfont{};
        if (font && GetObjectA(font, sizeof logfont, &logfont))
            out << " font=" << hex(font) << " face=" << logfont.lfFaceName
                << " height=" << logfont.lfHeight << " weight=" << logfont.lfWeight;
        if (auto icon = reinterpret_cast<HICON>(SendMessageA(c, STM_GETICON, 0, 0));
            icon && (GetWindowLongPtrA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            out << " icon=" << iconName(icon);
        out << '\n';
    }
}

// The window class's icon, cursor and background, by the names of the system's own.
void describeClass(HWND window, std::ostream& out) {
    const auto icon = reinterpret_cast<HICON>(GetClassLongPtrA(window, GCLP_HICON));
    const auto cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR));
    const auto background = reinterpret_cast<HBRUSH>(GetClassLongPtrA(window, GCLP_HBRBACKGROUND));
    out << "icon=" << iconName(icon)
        << " cursor=" << (cursor == LoadCursorA(nullptr, IDC_ARROW) ? "arrow" : "other")
        << " background="
        << (background == reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1) ||
                    background == GetSysColorBrush(COLOR_BTNFACE)
                ? "button-face"
                : "other")
        << '\n';
}

// The tooltip's tools, read as the driver reads them from outside: TTM_ENUMTOOLSA.
void describeTools(HWND tooltip, std::ostream& out) {
    const auto count = SendMessageA(tooltip, TTM_GETTOOLCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[1024] = {};
        TTTOOLINFOA info{};
        info.cbSize = sizeof info;
        info.lpszText = text;
        if (SendMessageA(tooltip, TTM_ENUMTOOLSA, i, reinterpret_cast<LPARAM>(&info)))
            out << std::hex << info.uFlags << ' ' << info.uId << std::dec << ' ' << text << '\n';
    }
}

LRESULT CALLBACK probeHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT probeMessage = RegisterWindowMessageA(probeMessageName);
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == probeMessage) {
        std::ostringstream answer;
        toolkit::ScreenDC screen;
        answer << "dpi=" << GetDeviceCaps(screen.get(), LOGPIXELSY) << '\n';
        if (sent->wParam == probeChildren)
            describeChildren(sent->hwnd, answer);
        else if (sent->wParam == probeClass)
            describeClass(sent->hwnd, answer);
        else if (sent->wParam == probeTools)
            describeTools(sent->hwnd, answer);
        else if (sent->wParam == probeObject)
            answer << "object=" << GetObjectType(reinterpret_cast<HGDIOBJ>(sent->lParam)) << '\n';
        std::ofstream(folder + "\\probe.txt", std::ios::binary | std::ios::trunc) << answer.str();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void HOST_MAIN(std::source_location from = std::source_location::current()) {
    Procedure level("HOST_MAIN", from);
    DEFINEWINDOW({.name = "Win_1",
                  .title = "Report Window Host",
                  .col = 50,
                  .row = 70,
                  .width = 260,
                  .height = 140});
    // The report button is not the first tab stop, so that the focus that comes back after the
    // report is the one that was there, not the window's first.
    DEFINEBUTTON({.name = "Button_Stop",
                  .col = 30,
                  .row = 10,
                  .caption = "Stopp",
                  .action =
                      [] {
                          Procedure action("(b)HOST_MAIN");
                          MSGSTOP(readInput("stop-text.txt"), readInput("stop-title.txt"));
                          logEvent("MSGSTOP returned");
                      },
                  .width = 200,
                  .height = 28});
    DEFINEBUTTON(
        {.name = "Button_Report", .col = 30, .row = 50, .caption = "Bericht", .action = [] {
             Procedure action("(b)HOST_MAIN");
             MODAL_CLICK(readInput("report.txt"));
             logEvent("MODAL_CLICK returned");
         }});
    ENDWINDOW();
    ACTIVATEWINDOW({"Win_1"});
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    if (__argc < 2)
        return 2;
    folder = __argv[1];
    bool programMain = false;
    bool stopFirst = false;
    for (int i = 2; i < __argc; ++i) {
        programMain |= std::string_view(__argv[i]) == "--main";
        stopFirst |= std::string_view(__argv[i]) == "--stop-first";
    }
    if (!SetWindowsHookExA(WH_CALLWNDPROC, probeHook, nullptr, GetCurrentThreadId()))
        return 3;
    INIT();
    if (stopFirst) {
        MSGSTOP(readInput("stop-text.txt"), readInput("stop-title.txt"));
        logEvent("MSGSTOP returned");
    }
    if (programMain)
        MAIN();
    else
        HOST_MAIN();
    return 0;
}
