// The process entry: the toolkit starts up with its error handler, then the entry procedure runs.
#include "dispatch_guard.h"
#include "startup.h"
#include "main_window.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ERRORSYS();
    toolkit::atDispatchBoundary([] { MAIN(); });
    return 0;
}
