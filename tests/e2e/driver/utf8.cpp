/*
 * Converts text between UTF-8 and UTF-16 by calling a Windows function twice: without a buffer it
 * returns the size needed, then it fills a string of that size.
 */
#include "utf8.h"

#include <windows.h>

#include <stdexcept>

namespace e2e {

std::string utf8(std::wstring_view units) {
    // The conversion rejects a length of 0, so empty text is answered here and a size of 0 below
    // can only mean failure.
    if (units.empty())
        return {};
    const int count = static_cast<int>(units.size());
    std::string bytes(
        WideCharToMultiByte(CP_UTF8, 0, units.data(), count, nullptr, 0, nullptr, nullptr), '\0');
    if (bytes.empty() || WideCharToMultiByte(CP_UTF8, 0, units.data(), count, bytes.data(),
                                             static_cast<int>(bytes.size()), nullptr,
                                             nullptr) != static_cast<int>(bytes.size()))
        throw std::runtime_error("WideCharToMultiByte failed");
    return bytes;
}

std::wstring utf16(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int count = static_cast<int>(utf8.size());
    // An explicit length means no terminator is counted: the two bytes of "é" give one unit.
    std::wstring units(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, nullptr, 0), L'\0');
    if (units.empty() ||
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), count, units.data(),
                            static_cast<int>(units.size())) != static_cast<int>(units.size()))
        throw std::runtime_error("MultiByteToWideChar failed");
    return units;
}

} // namespace e2e
