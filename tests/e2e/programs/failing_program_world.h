// The failing program's set-up for what the world around it does while a handling runs: other
// programs that close, hide or move its windows, and its own threads that end loops, end boxes
// and make windows. The test asks for each act by a message posted to the main window.
#pragma once

#include "failing_program_callbacks.h"

#include <windows.h>

namespace failing {

// Under its command-line name: the main window takes the messages below in front of the toolkit.
inline constexpr char worldActs[] = "worldacts";
void addWorldPreparations(std::map<std::string, Prepared>& preparations);

// Another thread of the program fails at once; its handling shows the access violation.
inline constexpr UINT threadFailsNow = WM_APP + 40;
// The main window's thread releases the main window, as "Schließen" does (DOMETHOD Release).
inline constexpr UINT releaseTheMainWindow = WM_APP + 41;
// The main window's thread opens a modal window whose edit box holds many lines, with a tooltip,
// as the installation report's window does; its loop runs nested in the handling.
inline constexpr UINT openTheTextWindow = WM_APP + 42;
inline constexpr char textWindowTitle[] = "Text";
// The main window's thread gives up as the toolkit does where a window cannot be made.
inline constexpr UINT toolkitGivesUp = WM_APP + 49;
// The main window's thread shows a box of its own (MSGSTOP), titled as below.
inline constexpr UINT ownBoxNow = WM_APP + 43;
inline constexpr char worldOwnBoxTitle[] = "Eigene Meldung";
// The main window's thread fails in the handling, in whatever loop hands it out.
inline constexpr UINT failHereNow = WM_APP + 44;

// The main window's thread fails once more as the next message box is being shown: the stop
// message's, once the button's action has failed.
inline constexpr UINT failAsTheNextBoxIsShown = WM_APP + 45;

// The main window's thread starts this many threads, each with a hidden top-level window of its
// own and no loop, and answers once all have their windows.
inline constexpr UINT startThreadsWithWindows = WM_APP + 46;
inline constexpr int threadsWithWindows = 30;

// The main window fails, inside the toolkit's frame, once its window menu's loop next waits.
inline constexpr UINT failInTheMenu = WM_APP + 47;

// Another thread fails at once, while the main window's thread is busy for a moment in the
// handling: shorter than the failure's wait for the other threads.
inline constexpr UINT threadFailsWhileBusy = WM_APP + 48;
inline constexpr DWORD busyForAMomentMs = 120;

} // namespace failing
