// The floor the product is measured against: the same job written plainly against Win32. One
// window with two buttons; the first reads the values of tests/common/report_lines.h with
// RegQueryValueExW and shows them in one Unicode edit box with its tooltip in a window owned by the
// main one, where the program's report window is; the second, or closing, ends the program.
#include "report_lines.h"
#include "report_window.h"

#include <windows.h>

#include <commctrl.h>

#include <span>
#include <string>
#include <string_view>

namespace {

constexpr int reportId = 1, closeId = 2;
#ifdef _WIN64
constexpr REGSAM view = KEY_WOW64_32KEY; // the keys the 32-bit program sees
#else
constexpr REGSAM view = 0;
#endif

// Shared by the window procedures and the functions that create the windows. reportOpen is how
// reportProc tells the loop in showReport to end.
HWND mainWindow, reportWindow;
HFONT font;
bool reportOpen;

void appendKey(std::wstring& text, HKEY root, const char* path,
               std::span<const reportRules::Line> entries) {
    HKEY key;
    if (RegCreateKeyExA(root, path, 0, nullptr, 0, MAXIMUM_ALLOWED | view, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        key = nullptr;
    static wchar_t data[4096];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        DWORD size = sizeof data - sizeof *data;
        const std::string_view label = entries[i].label, name = entries[i].valueName;
        text.append(label.begin(), label.end()); // the labels and names are ASCII
        if (key &&
            RegQueryValueExW(key, std::wstring(name.begin(), name.end()).c_str(), nullptr, nullptr,
                             reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
            data[size / sizeof *data] = L'\0';
            if (name == "Database Password")
                text += data[0] ? L"********" : L"";
            else
                text += data;
        }
        text += L"\r\n";
    }
    if (key)
        RegCloseKey(key);
}

void showReport() {
    std::wstring text = L"LOCAL MACHINE: \r\n";
    appendKey(text, HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarby Software\\Fennoria 6",
              reportRules::machineLines);
    text += L"CURRENT USER: \r\n";
    appendKey(text, HKEY_CURRENT_USER, "Software\\Quarby Software\\Fennoria 6\\Settings",
              reportRules::userLines);

    reportWindow = CreateWindowExA(
        0, "BaselineReport", "Fennoria 6 Info", WS_POPUP | WS_CAPTION | WS_SYSMENU,
        reportWindowPlace.col, reportWindowPlace.row, reportWindowPlace.width,
        reportWindowPlace.height, mainWindow, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND edit = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"EDIT", L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN,
        reportTextPlace.col, reportTextPlace.row, reportTextPlace.width, reportTextPlace.height,
        reportWindow, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(edit, EM_LIMITTEXT, 64738, 0);
    SetWindowTextW(edit, text.c_str());
    // The box's tooltip, as the report window has it.
    HWND tooltip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, reportWindow,
                        nullptr, GetModuleHandleW(nullptr), nullptr);
    wchar_t tip[] = L"Markierten Text mit Strg-C kopieren";
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = reportWindow;
    tool.uId = reinterpret_cast<UINT_PTR>(edit);
    tool.lpszText = tip;
    SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    EnableWindow(mainWindow, FALSE);
    ShowWindow(reportWindow, SW_SHOW);
    SetFocus(edit);

    reportOpen = true;
    MSG msg;
    while (reportOpen && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageA(reportWindow, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK reportProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {
        // The owner is enabled before the report is destroyed; a disabled window cannot be
        // activated, and Windows would then bring some other window to the front.
        EnableWindow(mainWindow, TRUE);
        SetActiveWindow(mainWindow);
        DestroyWindow(hwnd);
        reportOpen = false;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK mainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == reportId) {
            HWND button = reinterpret_cast<HWND>(lParam);
            showReport();
            // Reached only after the report window has closed; the keyboard focus goes back to the
            // button that was pressed.
            SetFocus(button);
        } else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == closeId) {
            ExitProcess(0);
        }
        return 0;
    case WM_CLOSE:
        ExitProcess(0);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

void registerClass(const char* name, WNDPROC proc) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A system colour passed as a class brush must be its index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

HWND button(const char* caption, int id, int row, int width) {
    // For a child window the menu argument carries the control's id, which mainProc gets back in
    // the low word of wParam.
    HWND b = CreateWindowExA(0, "button", caption,
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 30, row, width, 28,
                             mainWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             GetModuleHandleA(nullptr), nullptr);
    SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return b;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    registerClass("BaselineMain", mainProc);
    registerClass("BaselineReport", reportProc);
    HDC screen = GetDC(nullptr);
    // A negative height asks for the character height without internal leading. Nine points at 96
    // dots per inch give 9 * 96 / 72 = 12 pixels. The font must exist before button() hands it to
    // a control.
    font = CreateFontA(-(9 * GetDeviceCaps(screen, LOGPIXELSY) / 72), 0, 0, 0, FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial");
    ReleaseDC(nullptr, screen);
    mainWindow = CreateWindowExA(
        0, "BaselineMain", "Fennoria 6 Diagnose Tool",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 50,
        70, 260, 140, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    HWND first = button("Fennoria 6 Infos holen", reportId, 10, 200);
    button("Schlie\xDF"
           "en",
           closeId, 50, 100);
    ShowWindow(mainWindow, SW_SHOW);
    SetForegroundWindow(mainWindow);
    SetFocus(first);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        // Handles Tab and the other dialog keys; a message it has processed must not be dispatched
        // a second time.
        if (IsDialogMessageA(mainWindow, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
