/*
 * Owns the toolkit's windows and looks them up by name or handle, returning null where nothing
 * matches. Each entry has its own heap allocation, so a reference to one Window holds while others
 * are added or removed. The table also tracks the main window and the one whose definition is
 * open; add sets these and remove clears them, so neither is left pointing at a destroyed entry.
 */
#include "window_table.h"

#include <algorithm>

namespace toolkit {

Control* Window::findControl(std::string_view controlName) {
    auto it = std::find_if(controls.begin(), controls.end(),
                           [&](const Control& c) { return c.name == controlName; });
    return it == controls.end() ? nullptr : &*it;
}

Control* Window::findControl(HWND controlHwnd) {
    auto it = std::find_if(controls.begin(), controls.end(),
                           [&](const Control& c) { return c.hwnd == controlHwnd; });
    return it == controls.end() ? nullptr : &*it;
}

Window* WindowTable::find(std::string_view name) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& w) { return w->name == name; });
    return it == windows_.end() ? nullptr : it->get();
}

Window* WindowTable::find(HWND hwnd) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& w) { return w->hwnd.get() == hwnd; });
    return it == windows_.end() ? nullptr : it->get();
}

// A modal window becomes the open definition but leaves main_ as it is.
Window& WindowTable::add(std::string_view name, bool modal) {
    auto& window = *windows_.emplace_back(std::make_unique<Window>());
    window.name = name;
    window.modal = modal;
    if (!modal)
        main_ = &window;
    defining_ = &window;
    return window;
}

// Matches by address, not by name; once the entry is removed, the caller's reference is dead.
void WindowTable::remove(const Window& window) {
    if (main_ == &window)
        main_ = nullptr;
    if (defining_ == &window)
        defining_ = nullptr;
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [&](const auto& w) { return w.get() == &window; });
    if (it == windows_.end())
        return;
    // Out of the table before it is destroyed: the messages that destroying it sends find no
    // half-destroyed entry.
    const std::unique_ptr<Window> leaving = std::move(*it);
    windows_.erase(it);
}

WindowTable& windowTable() {
    static WindowTable table;
    return table;
}

} // namespace toolkit
