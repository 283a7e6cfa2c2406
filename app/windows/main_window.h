#pragma once

// The entry procedure: declares the main window with its two buttons and runs it.
void MAIN();
