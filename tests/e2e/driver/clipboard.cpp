/*
 * Reads and empties the clipboard, opening it for each call and closing it again before returning,
 * since no other program can open it meanwhile. Both readers share clipboardOf and differ in
 * format and character type, which must match.
 */
#include "clipboard.h"

#include <windows.h>

#include <string_view>

namespace e2e {

namespace {
// The clipboard's text in the format, CF_TEXT or CF_UNICODETEXT, up to its terminating zero.
template <class Char> std::optional<std::basic_string<Char>> clipboardOf(UINT format) {
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::basic_string<Char>> text;
    if (HANDLE data = GetClipboardData(format))
        if (const auto* letters = static_cast<const Char*>(GlobalLock(data))) {
            // The block may be larger than its text; without a zero, find gives npos and the whole
            // block is taken.
            const std::basic_string_view<Char> whole(letters, GlobalSize(data) / sizeof(Char));
            text = std::basic_string<Char>(whole.substr(0, whole.find(Char{})));
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}
} // namespace

std::optional<std::string> clipboardText() {
    return clipboardOf<char>(CF_TEXT);
}

bool emptyClipboard() {
    if (!OpenClipboard(nullptr))
        return false;
    const bool emptied = EmptyClipboard() != FALSE;
    CloseClipboard();
    return emptied;
}

std::optional<std::wstring> clipboardUnicodeText() {
    return clipboardOf<wchar_t>(CF_UNICODETEXT);
}

} // namespace e2e
