// The failing program's misuses of the toolkit: a control defined twice, a second main window, a
// modal window before the main one, a window activated twice or while it is open, a release of a
// window that is not there.
#pragma once

#include "failing_program_failure.h"

#include <map>
#include <string>

// Each under its command-line name.
void addMisuses(std::map<std::string, Failure>& failures);
// The misuse that fails before the main window is defined.
inline constexpr char misuseBeforeMainWindow[] = "modalfirst";
