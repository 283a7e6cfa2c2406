// The clipboard of the test's display, as a Windows program reads it: one per X display, so
// each lane has its own.
#pragma once

#include <optional>
#include <string>

namespace e2e {

// The clipboard's CF_TEXT, or nothing when it holds none.
std::optional<std::string> clipboardText();
// The clipboard's CF_UNICODETEXT, or nothing when it holds none.
std::optional<std::wstring> clipboardUnicodeText();
bool emptyClipboard();

} // namespace e2e
