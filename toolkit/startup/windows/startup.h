// The toolkit's start-up, run once before the entry procedure.
#pragma once

#include <source_location>

// Installs DEFERROR as the handler of every runtime failure, then runs INIT.
void ERRORSYS(std::source_location from = std::source_location::current());
// Sets the controls' default font and loads the common controls.
void INIT(std::source_location from = std::source_location::current());
