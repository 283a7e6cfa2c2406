// The failing program's further ways to fail: what the machine and the runtime raise, failures
// at awkward moments, the toolkit's misuse, and the handler's answers that let the program go on.
#pragma once

#include <map>
#include <source_location>
#include <string>

using Failure = void (*)(std::source_location from);

// Each under its command-line name.
void addFailureKinds(std::map<std::string, Failure>& failures);
// The misuse that fails before the main window is defined.
inline constexpr char misuseBeforeMainWindow[] = "modalfirst";
// The blocked report of "heapheld" before the main window, when the report has no watch yet.
inline constexpr char heapHeldBeforeMainWindow[] = "heapheldfirst";
