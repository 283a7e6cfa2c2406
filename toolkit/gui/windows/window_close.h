// Releasing a window: the main window ends the program, a modal window ends its loop.
#pragma once

#include "window_table.h"

namespace toolkit {

void releaseWindow(Window& window);

} // namespace toolkit
