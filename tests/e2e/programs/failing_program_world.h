// The failing program's set-up for what the world around it does while a report runs: other
// programs that close, hide or move its windows, and its own threads that end loops, end boxes
// and make windows. The test asks for each act by a message posted to the main window.
#pragma once

#include "failing_program_callbacks.h"

#include <windows.h>

namespace failing {

// Under its command-line name: the main window takes the messages below in front of the toolkit.
inline constexpr char worldActs[] = "worldacts";
void addWorldPreparations(std::map<std::string, Prepared>& preparations);

// Another thread of the program fails at once; its report shows the access violation.
inline constexpr UINT threadFailsNow = WM_APP + 40;
// The main window's thread releases the main window, as "Schließen" does (DOMETHOD Release).
inline constexpr UINT releaseTheMainWindow = WM_APP + 41;
// The main window's thread opens a modal window whose edit box holds many lines, with a tooltip,
// as the installation report's window does; its loop runs nested in the handling.
inline constexpr UINT openTheTextWindow = WM_APP + 42;
inline constexpr char textWindowTitle[] = "Text";
// The main window's thread shows a box of its own (MSGSTOP), titled as below.
inline constexpr UINT ownBoxNow = WM_APP + 43;
inline constexpr char worldOwnBoxTitle[] = "Eigene Meldung";
// The main window's thread fails in the handling, in whatever loop hands it out.
inline constexpr UINT failHereNow = WM_APP + 44;

} // namespace failing
