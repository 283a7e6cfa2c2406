// The program keeps its data as UTF-8 and Win32 holds it as UTF-16: the conversions that need
// Windows, each as Windows itself makes it.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

// Appends bytes in the system's ANSI code page as UTF-8: the letters an ANSI window shows for them.
// What the conversion passes through is wiped before it is given back: the bytes may be a secret.
void appendUtf8FromCodePage(std::string& text, std::string_view ansi);
// The UTF-8 text as UTF-16, for the Unicode functions of Win32.
std::wstring utf16(std::string_view utf8);

} // namespace toolkit
