// The toolkit's handling of its own misuse: logged, shown, and the end of the program.
#pragma once

#include <string_view>

[[noreturn]] void MSGTOOLKITERROR(std::string_view message);
