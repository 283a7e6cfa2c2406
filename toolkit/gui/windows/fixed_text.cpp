#include "fixed_text.h"

#include <stdexcept>
#include <windows.h>

namespace toolkit {

std::wstring fixedText(std::string_view latin1) {
    constexpr UINT windowsLatin1 = 1252;
    if (latin1.empty())
        return {};
    // One UTF-16 unit for each byte: every character of the code page is in the basic plane.
    const int size = static_cast<int>(latin1.size());
    std::wstring letters(latin1.size(), L'\0');
    const int converted =
        MultiByteToWideChar(windowsLatin1, 0, latin1.data(), size, letters.data(), size);
    if (converted <= 0)
        throw std::runtime_error("MultiByteToWideChar failed: " + std::to_string(GetLastError()));
    letters.resize(static_cast<size_t>(converted));
    return letters;
}

} // namespace toolkit
