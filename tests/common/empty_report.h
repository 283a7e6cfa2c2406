// The report of two keys without values, byte for byte: the labels alone, shared by the unit
// and the end-to-end tests of the report.
#pragma once

#include <string_view>

// Holds the report that two keys without values give, as two constants: one for the machine part,
// one for the user part. Tests compare bytes, so the space after each colon stays even where no
// value follows, and lines end in \r\n, not \n. The same two names are defined in sample_report.h,
// so one source file can include only one of these headers: both together would be a redefinition.
inline constexpr std::string_view machineEmptyText = "LOCAL MACHINE: \r\n"
                                                     "Database Name: \r\n"
                                                     "Addin Path: \r\n"
                                                     "Installation Path: \r\n"
                                                     "Local Data Path: \r\n"
                                                     "Server Name: \r\n";

// The labels stand in the order in which the report prints them, which is not strictly
// alphabetical: Base Map Path comes before Back Bitmap. "Import Template  Path" has two spaces
// between its last words, and an editor or formatter that collapses them changes the expected
// bytes.
inline constexpr std::string_view userEmptyText = "CURRENT USER: \r\n"
                                                  "Addin Path: \r\n"
                                                  "Base Map Path: \r\n"
                                                  "Back Bitmap: \r\n"
                                                  "Current Admin Type: \r\n"
                                                  "Current Classification: \r\n"
                                                  "Cut Off Date: \r\n"
                                                  "Database Password: \r\n"
                                                  "Database Path: \r\n"
                                                  "Dict Images Path: \r\n"
                                                  "DTD Path: \r\n"
                                                  "Help Path: \r\n"
                                                  "Import Template  Path: \r\n"
                                                  "Last User: \r\n"
                                                  "Locale Images File Path: \r\n"
                                                  "Map File Path: \r\n"
                                                  "Object Sheet File Path: \r\n"
                                                  "Place Card Survey: \r\n"
                                                  "Polygon Filter Path: \r\n"
                                                  "Report Path: \r\n"
                                                  "Report Template Path: \r\n"
                                                  "Rucksack Path: \r\n"
                                                  "Site ID: \r\n"
                                                  "Snapshot Path: \r\n"
                                                  "Spatial Ref System: \r\n"
                                                  "Species Card Survey: \r\n";
