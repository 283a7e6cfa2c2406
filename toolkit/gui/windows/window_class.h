// The one window class of the toolkit's windows and its window procedure.
#pragma once

#include <windows.h>

namespace toolkit {

// Registers the class on first use; a refusal is handled and ends the program. A Unicode
// class: its windows keep the letters of their titles under every code page.
const wchar_t* toolkitWindowClass();

} // namespace toolkit
