// The toolkit's fixed texts (titles, captions, tooltips) are Windows Latin-1, code page 1252,
// whatever the code page of the system they run on. Given to the Unicode functions of Win32 as
// Unicode, they keep their letters under every ANSI code page.
#pragma once

#include <string>
#include <string_view>

namespace toolkit {

std::wstring fixedText(std::string_view latin1);

} // namespace toolkit
