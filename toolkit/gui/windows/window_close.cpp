#include "window_close.h"

namespace toolkit {

void releaseWindow(Window& window) {
    if (!window.modal)
        ExitProcess(0); // at once: no prompt, no further message handled
    if (window.closing)
        return;
    // The activation that runs the window's loop tears the window down once the loop ends.
    window.closing = true;
    PostQuitMessage(0);
}

} // namespace toolkit
