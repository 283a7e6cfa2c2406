// Releasing a window: the main window ends the program, a modal window ends its loop.
#pragma once

#include "window_table.h"

namespace toolkit {

void releaseWindow(Window& window);
// The program's own end, with exit code 0 at once: no prompt, no further message handled. From
// a failure's claim on, only the handling ends the process: this returns, and the thread goes on
// answering its messages until then, so that it disables its windows when asked.
void endTheProgram();
// Where the thread has nothing left to do but wait for the handling's end: answers its messages
// until the handling ends the process.
[[noreturn]] void awaitTheFailuresEnd();

} // namespace toolkit
