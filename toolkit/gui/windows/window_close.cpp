#include "window_close.h"

#include "stop_message.h"

namespace toolkit {

void endTheProgram() {
    if (!aFailureIsBeingHandled())
        ExitProcess(0);
}

void awaitTheFailuresEnd() {
    for (;;) {
        MSG msg;
        if (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
    }
}

void releaseWindow(Window& window) {
    if (!window.modal)
        return endTheProgram();
    if (window.closing)
        return;
    // The activation that runs the window's loop tears the window down once the loop ends.
    window.closing = true;
    PostQuitMessage(0);
}

} // namespace toolkit
