#include "unicode_text.h"

#include "secure_wipe.h"
#include "utf8_from_utf16.h"

#include <stdexcept>
#include <windows.h>

namespace toolkit {

namespace {

[[noreturn]] void conversionFailed(const char* function) {
    throw std::runtime_error(std::string(function) + " failed: " + std::to_string(GetLastError()));
}

int checkedCount(std::size_t count) {
    if (count > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("text too long to convert");
    return static_cast<int>(count);
}

} // namespace

void appendUtf8FromCodePage(std::string& text, std::string_view ansi) {
    if (ansi.empty())
        return;
    // One UTF-16 unit at most for each byte: the ANSI code pages are single-byte or DBCS ones.
    const int bytes = checkedCount(ansi.size());
    std::wstring units(ansi.size(), L'\0');
    const int converted = MultiByteToWideChar(CP_ACP, 0, ansi.data(), bytes, units.data(), bytes);
    if (converted <= 0) {
        secureWipe(units);
        conversionFailed("MultiByteToWideChar");
    }
    // The units beyond those converted were never written.
    appendUtf8AndWipe(text, reinterpret_cast<char16_t*>(units.data()),
                      static_cast<std::size_t>(converted));
}

std::wstring utf16(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int bytes = checkedCount(utf8.size());
    std::wstring units(utf8.size(), L'\0'); // never more units than bytes
    const int converted = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), bytes, units.data(), bytes);
    if (converted <= 0)
        conversionFailed("MultiByteToWideChar");
    units.resize(static_cast<std::size_t>(converted));
    return units;
}

} // namespace toolkit
