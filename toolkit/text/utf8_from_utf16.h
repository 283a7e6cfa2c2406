// UTF-16, as Windows holds strings, to UTF-8, the program's own form, free of any Windows header.
#pragma once

#include <cstddef>
#include <string>

namespace toolkit {

// Appends the UTF-16 text, which ends at its first zero unit or after count units, as UTF-8, and
// zeroes all count units: the text may be a secret, and the units are wiped while they are at
// hand, not in a pass of their own. A unit that is half of no surrogate pair becomes U+FFFD, as
// Windows' own conversion makes it. Written in place: the text ends up exactly as long as the
// UTF-8 needs, and large ASCII texts, the common large values, take one pass.
void appendUtf8AndWipe(std::string& text, char16_t* units, std::size_t count);

} // namespace toolkit
