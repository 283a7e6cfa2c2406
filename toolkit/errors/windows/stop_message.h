// The stop message "Program Error" that ends every handling.
#pragma once

#include <windows.h>

namespace toolkit {

// The text in a system-modal box with the stop icon and one OK button, owned by the given window
// (none: no owner). While it is up no window of the program takes input, whichever thread shows
// it; the failure's watch learns when it is on screen. Returns once it is dismissed: true, or
// false at once where the box could not be made.
bool showStopMessage(HWND owner, const char* text);
// Once, at start-up: the message by which the handling asks another thread to disable its windows.
void prepareStopMessage();
// The toolkit's windows answer that message on their own thread, where it is this one.
bool isAskedToDisableItsWindows(UINT message);
// Disables them, at that message.
void disableThisThreadsWindows();
// Until its answer (its OK or its close), the stop message stays shown, restored and on a monitor,
// whatever another program or the owner's minimize did to it; called at each beat. Whether the
// box still waits for its answer. Where its hook could not be set, the answer cannot be told
// from a hide: a hidden box then counts as answered.
bool keepTheStopMessageOnScreen(HWND box);
// From the first failure's claim on: the handling alone ends the process, and every window of the
// program stays disabled until then.
bool aFailureIsBeingHandled();
// Whether the window is a message box (the dialog class "#32770").
bool isMessageBox(HWND hwnd);

} // namespace toolkit
