// The report's entries as the rules list them, written out on the tests' side, apart from the
// program's own table: the reference model, the generator of registry contents, the tests that
// count the report's calls or lines, and the benchmarks all read them from here.
#pragma once

#include <cstddef>
#include <iterator>

namespace reportRules {

struct Line {
    const char* valueName;
    const char* label;
};

inline constexpr Line machineLines[] = {
    {"Database Name", "Database Name: "},
    {"Addin Path", "Addin Path: "},
    {"Installation Path", "Installation Path: "},
    {"Local Data Path", "Local Data Path: "},
    {"Server Name", "Server Name: "},
};

inline constexpr Line userLines[] = {
    {"Addin Path", "Addin Path: "},
    {"Base Map Path", "Base Map Path: "},
    {"Back Bitmap", "Back Bitmap: "},
    {"Current Admin Type", "Current Admin Type: "},
    {"Current Classification", "Current Classification: "},
    {"Cut Off Date", "Cut Off Date: "},
    {"Database Password", "Database Password: "},
    {"Database Path", "Database Path: "},
    {"Dict Images Path", "Dict Images Path: "},
    {"DTD Path", "DTD Path: "},
    {"Help Path", "Help Path: "},
    {"Import Template Path", "Import Template  Path: "},
    {"Last User", "Last User: "},
    {"Locale Images File Path", "Locale Images File Path: "},
    {"Map File Path", "Map File Path: "},
    {"Object Sheet File Path", "Object Sheet File Path: "},
    {"Place Card Survey", "Place Card Survey: "},
    {"Polygon Filter Path", "Polygon Filter Path: "},
    {"Report Path", "Report Path: "},
    {"Report Template Path", "Report Template Path: "},
    {"Rucksack Path", "Rucksack Path: "},
    {"Site ID", "Site ID: "},
    {"Snapshot Path", "Snapshot Path: "},
    {"Spatial Ref System", "Spatial Ref System: "},
    {"Species Card Survey", "Species Card Survey: "},
};

// The counts that the tests and the benchmarks derive from these lines, never from the program's
// table: a value added there alone still shows as a difference.
inline constexpr std::size_t machineValueCount = std::size(machineLines);
inline constexpr std::size_t userValueCount = std::size(userLines);
inline constexpr std::size_t valueCount = machineValueCount + userValueCount;
// The report's lines: each key's heading, and a line for each value.
inline constexpr std::size_t reportLineCount = 2 + valueCount;

} // namespace reportRules
