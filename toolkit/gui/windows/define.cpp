// The define operations: each makes its window or control at once, hidden until activation.
#include "call_levels.h"
#include "control_font.h"
#include "fixed_text.h"
#include "misuse.h"
#include "system_failure.h"
#include "unicode_text.h"
#include "window_class.h"
#include "window_table.h"

#include <commctrl.h>
#include <string>

using namespace toolkit;

namespace {

constexpr int firstControlId = 1000; // clear of IDOK and IDCANCEL, which dialog navigation sends

// Passes a good handle through, so a creation call can be wrapped where it stands; a null one goes
// to windowCreationFailed instead of into the window table.
HWND checked(HWND hwnd) {
    if (!hwnd)
        windowCreationFailed();
    return hwnd;
}

// Called before anything is made or added, so a name already taken is reported while the table is
// still as it was.
void checkNewWindowName(std::string_view name) {
    if (windowTable().find(name))
        MSGTOOLKITERROR("Window: " + std::string(name) + " already defined. Program Terminated");
}

// Control names need to be unique only within their window: the search covers the open definition
// alone, so two windows may each have a control of the same name.
Window& openDefinition(std::string_view control) {
    Window* window = windowTable().defining();
    // A control joins the open definition: without one there is no window name to show.
    const std::string noName;
    if (!window)
        MSGTOOLKITERROR("Window: " + noName + " is not defined. Program terminated");
    if (window->findControl(control))
        MSGTOOLKITERROR("Control: " + std::string(control) + " Of " + window->name +
                        " Already defined. Program Terminated");
    return *window;
}

// The order matters: the table entry comes first, to own the font and the handle. Messages that
// Windows sends during CreateWindowExW, such as WM_CREATE, arrive while the entry's hwnd is still
// unset. No style passed here has WS_VISIBLE; show() makes the window visible at activation.
Window& defineWindow(const WindowDef& def, bool modal, DWORD style, HWND owner) {
    const wchar_t* windowClass = toolkitWindowClass();
    Window& window = windowTable().add(def.name, modal);
    // Made before any control: defineControl hands this font to each one, and WM_SETFONT passes
    // only the handle, so the window's entry must keep the font as long as its controls use it.
    window.font = createControlFont();
    window.hwnd.reset(checked(CreateWindowExW(0, windowClass, fixedText(def.title).c_str(), style,
                                              def.col, def.row, def.width, def.height, owner,
                                              nullptr, GetModuleHandleW(nullptr), nullptr)));
    return window;
}

HWND defineControl(Window& window, std::string_view name, DWORD exStyle, const wchar_t* windowClass,
                   DWORD style, std::string_view text, int col, int row, int width, int height,
                   Action action = {}) {
    // Counted from the controls already recorded: the first gets 1000, the third 1002. The ids
    // stay distinct because each control is added to the list before the next is made.
    const int id = firstControlId + static_cast<int>(window.controls.size());
    // For a child window the menu argument carries the control's id, hence the cast.
    HWND hwnd = checked(CreateWindowExW(exStyle, windowClass, fixedText(text).c_str(), style, col,
                                        row, width, height, window.hwnd.get(),
                                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                        GetModuleHandleW(nullptr), nullptr));
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(window.font.get()), FALSE);
    // Recorded only once the control exists; from here on openDefinition finds the name taken.
    window.controls.push_back({std::string(name), hwnd, std::move(action)});
    return hwnd;
}

// One tooltip window serves all controls of a window; it is made for the first control that has a
// tip, and later ones are added to it as further tools.
void addTooltip(Window& window, HWND control, std::string_view text) {
    if (!window.tooltip) {
        window.tooltip.reset(checked(
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            window.hwnd.get(), nullptr, GetModuleHandleW(nullptr), nullptr)));
    }
    // Not const, since lpszText takes a writable pointer; it must live until TTM_ADDTOOLW returns.
    std::wstring tip = fixedText(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The id is the control's handle, not a number, and the tooltip subclasses the control to see
    // its mouse messages, so the message loop need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window.hwnd.get();
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip.data();
    if (!SendMessageW(window.tooltip.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
        windowCreationFailed();
}

} // namespace

// The name is checked before the main window: defining the same main window twice is reported as a
// duplicate name.
void DEFINEWINDOW(const WindowDef& def, std::source_location from) {
    NativeRoutine level("_DEFINEWINDOW", from);
    checkNewWindowName(def.name);
    if (windowTable().main())
        MSGTOOLKITERROR("Main Window Already Defined. Program Terminated");
    defineWindow(def, false,
                 WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                     WS_MAXIMIZEBOX,
                 nullptr);
}

void DEFINEMODALWINDOW(const WindowDef& def, std::source_location from) {
    NativeRoutine level("_DEFINEMODALWINDOW", from);
    checkNewWindowName(def.name);
    Window* main = windowTable().main();
    if (!main)
        MSGTOOLKITERROR("Main Window Not Defined. Program Terminated");
    // Owned by the main window, so it stays above it. Without a thick frame its user cannot resize
    // it.
    defineWindow(def, true, WS_POPUP | WS_CAPTION | WS_SYSMENU, main->hwnd.get());
}

void DEFINEBUTTON(const ButtonDef& def, std::source_location from) {
    NativeRoutine level("_DEFINEBUTTON", from);
    Window& window = openDefinition(def.name);
    defineControl(window, def.name, 0, L"button",
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, def.caption,
                  def.col, def.row, def.width, def.height, def.action);
}

void DEFINEEDITBOX(const EditBoxDef& def, std::source_location from) {
    NativeRoutine level("_DEFINEEDITBOX", from);
    constexpr int inputLimit = 64738;
    Window& window = openDefinition(def.name);
    // ES_WANTRETURN lets Enter start a new line, where dialog navigation would otherwise take it
    // for the default button.
    HWND edit = defineControl(window, def.name, WS_EX_CLIENTEDGE, L"EDIT",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL |
                                  ES_MULTILINE | ES_WANTRETURN,
                              "", def.col, def.row, def.width, def.height);
    SendMessageW(edit, EM_LIMITTEXT, inputLimit, 0);
    // The text goes in after the limit: the limit bounds typing, not what the program puts in.
    // It is the program's data, UTF-8, not a fixed text: given as Unicode, it keeps every letter
    // whatever the system's code page, and Ctrl+C copies it so.
    if (!def.text.empty() && !SetWindowTextW(edit, utf16(def.text).c_str()))
        windowCreationFailed();
    if (!def.tooltip.empty())
        addTooltip(window, edit, def.tooltip);
}

// Needed before ACTIVATEWINDOW, which refuses to run while a definition is open.
void ENDWINDOW(std::source_location from) {
    NativeRoutine level("_ENDWINDOW", from);
    windowTable().endDefinition();
}
