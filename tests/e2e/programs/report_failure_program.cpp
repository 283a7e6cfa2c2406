// The real program with the report window's name already taken, so that a press of the report
// button fails inside the program's own procedures, as deep as a report goes.
#include "dispatch_guard.h"
#include "gui.h"
#include "main_window.h"
#include "startup.h"

#include <windows.h>

namespace {

VOID CALLBACK takeReportWindowName(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    DEFINEMODALWINDOW(
        {.name = "Form_2", .title = "Taken", .col = 0, .row = 0, .width = 50, .height = 50});
    ENDWINDOW();
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ERRORSYS();
    // The timer fires in the main window's loop, once the main window exists.
    if (!SetTimer(nullptr, 0, 1, takeReportWindowName))
        return 3;
    toolkit::atDispatchBoundary([] { MAIN(); });
    return 0;
}
