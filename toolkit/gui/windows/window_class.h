// The one window class of the toolkit's windows and its window procedure.
#pragma once

#include <windows.h>

namespace toolkit {

// Registers the class on first use; a refusal is reported and ends the program.
const char* toolkitWindowClass();

} // namespace toolkit
