// The probe of the report window host: sent to one of its windows, the registered message makes
// the host write its answer into FOLDER/probe.txt before the send returns.
#pragma once

#include <windows.h>

inline constexpr char probeMessageName[] = "FennoriaReportWindowHostProbe";
// wParam: what to answer. Every answer begins with the line "dpi=N" (LOGPIXELSY).
inline constexpr WPARAM probeChildren = 1; // a line for each child of the window
inline constexpr WPARAM probeObject = 2;   // "object=N": GetObjectType of the GDI handle in lParam
inline constexpr WPARAM probeClass = 3;    // the window class's icon, cursor and background
// Sent to a tooltip: a line "FLAGS ID TEXT" (flags and id in hex) for each of its tools, for a
// driver that cannot reach the host's memory (a 32-bit host under the emulator).
inline constexpr WPARAM probeTools = 4;
