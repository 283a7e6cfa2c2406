// The toolkit's windows by name, each with its controls and the handles it owns.
#pragma once

#include "gui.h"
#include "scoped_win.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace toolkit {

struct Control {
    std::string name;
    HWND hwnd; // a child window: destroyed with its parent
    Action action;
};

struct Window {
    std::string name;
    bool modal;
    bool active = false;
    bool closing = false;
    HWND savedFocus = nullptr; // the control that gets the focus back when the window is activated
    std::vector<Control> controls;
    // Declared in this order so that the tooltip goes before its window and the font after it.
    ScopedFont font;
    ScopedWindow hwnd;
    ScopedWindow tooltip;

    Control* findControl(std::string_view controlName);
    Control* findControl(HWND controlHwnd);
};

class WindowTable {
  public:
    Window* find(std::string_view name);
    Window* find(HWND hwnd);
    Window& add(std::string_view name, bool modal);
    void remove(const Window& window);

    Window* main() { return main_; }
    Window* defining() { return defining_; }
    void endDefinition() { defining_ = nullptr; }
    template <class F> void forEach(F&& f) {
        for (auto& w : windows_)
            f(*w);
    }

  private:
    std::vector<std::unique_ptr<Window>> windows_;
    Window* main_ = nullptr;
    Window* defining_ = nullptr;
};

WindowTable& windowTable();

} // namespace toolkit
