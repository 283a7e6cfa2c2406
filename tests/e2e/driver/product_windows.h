// The product's windows as the tests know them: its own texts, by which they find its windows and
// buttons, and the installation report taken from its report window.
#pragma once

#include "processes.h"

#include <windows.h>

#include <string>

namespace e2e {

inline constexpr char mainTitle[] = "Fennoria 6 Diagnose Tool";
inline constexpr char reportCaption[] = "Fennoria 6 Infos holen";
inline constexpr char closeCaption[] = "Schlie\xDF"
                                       "en";
inline constexpr char reportTitle[] = "Fennoria 6 Info";

// The text of the report window that is open or opening, read once it shows, in UTF-8 as the
// program holds it; the window is then closed and the main window enabled again. Throws when
// any of that does not happen.
std::string takeReport(const Process& process, HWND main, Millis timeout = 20s);

} // namespace e2e
