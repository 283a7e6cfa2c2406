// Failures of the window system itself, handled with a warning box and the end of the program.
#pragma once

namespace toolkit {

[[noreturn]] void windowRegistrationFailed();
[[noreturn]] void windowCreationFailed();

} // namespace toolkit
