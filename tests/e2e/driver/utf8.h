// The program's own data is UTF-8: Windows' conversions between it and UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

std::string utf8(std::wstring_view units);
std::wstring utf16(std::string_view utf8);

} // namespace e2e
