// The window toolkit: windows and controls are declared by name, and the toolkit owns them.
// A window is declared by its define call, its control definitions, ENDWINDOW, then
// ACTIVATEWINDOW; a control joins the window whose definition is open. Each operation takes the
// location of its call, for the call levels of the runtime error handling.
// Titles, captions and tooltips are fixed texts in Windows Latin-1 (code page 1252) and keep
// their letters under every code page; an edit box's text is the program's data, in the ANSI
// code page of the running system.
#pragma once

#include <functional>
#include <initializer_list>
#include <source_location>
#include <string_view>

using Action = std::function<void()>;

struct WindowDef {
    std::string_view name;
    std::string_view title;
    int col, row, width, height;
};

struct ButtonDef {
    std::string_view name;
    int col, row;
    std::string_view caption;
    Action action;
    int width = 100, height = 28;
};

struct EditBoxDef {
    std::string_view name;
    int col, row, width, height;
    std::string_view text; // the program's data, UTF-8
    std::string_view tooltip;
};

// The program's main window: top-level, with title bar, system menu, minimize and maximize
// boxes and sizing border. Closing it ends the program.
void DEFINEWINDOW(const WindowDef& def,
                  std::source_location from = std::source_location::current());
// A modal window owned by the main window: title bar, system menu, fixed border.
void DEFINEMODALWINDOW(const WindowDef& def,
                       std::source_location from = std::source_location::current());
void DEFINEBUTTON(const ButtonDef& def,
                  std::source_location from = std::source_location::current());
void DEFINEEDITBOX(const EditBoxDef& def,
                   std::source_location from = std::source_location::current());
void ENDWINDOW(std::source_location from = std::source_location::current());
// Shows the windows and runs the message loop until the loop is ended by closing a modal window.
void ACTIVATEWINDOW(std::initializer_list<std::string_view> names,
                    std::source_location from = std::source_location::current());
// "Release" closes the window; releasing the main window ends the program.
void DOMETHOD(std::string_view window, std::string_view method,
              std::source_location from = std::source_location::current());
