// The process entry: the toolkit starts up, then the entry procedure runs.
#include "gui.h"
#include "main_window.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    INIT();
    MAIN();
    return 0;
}
