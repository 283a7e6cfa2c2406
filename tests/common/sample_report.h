// Sample contents of the two keys and the report they give, byte for byte in UTF-8, and the
// report of two keys without values: shared by the unit and the end-to-end tests of the report.
#pragma once

#include <string_view>

// Holds expected results as literals: one text for each key without values, and one for each key
// filled from its sample table. Nothing is computed, so a value changed in machineSample or
// userSample must be changed by hand in machineFilledText or userFilledText too. The tables and
// texts keep one order, and every line ends in CR LF, the last one included, so a machine text and
// a user text can be joined as they are. Together they make 6 + 26 = 32 lines, two of them
// headings.
inline constexpr std::string_view machineEmptyText = "LOCAL MACHINE: \r\n"
                                                     "Database Name: \r\n"
                                                     "Addin Path: \r\n"
                                                     "Installation Path: \r\n"
                                                     "Local Data Path: \r\n"
                                                     "Server Name: \r\n";

// A value that is missing still has its line, and the blank after the colon stays: "Site ID: " and
// then CR LF. The two blanks in "Import Template  Path" belong to the label and must stay, as the
// comparison is byte for byte.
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

// The name is the one the value has in the registry, not its label in the report: "Import Template
// Path" has one blank here and two in the texts. The views own nothing; in these tables they point
// to string literals, which live as long as the program.
struct SampleValue {
    std::string_view name, value;
};

// Backslashes are doubled for C++ only: the stored path has single ones, and so has its line in
// machineFilledText.
inline constexpr SampleValue machineSample[] = {
    {"Database Name", "FENNORIA"},
    {"Addin Path", "C:\\Fennoria\\Addins"},
    {"Installation Path", "C:\\Program Files\\Fennoria 6"},
    {"Local Data Path", "C:\\Fennoria\\Data"},
    {"Server Name", "RECORDS01"},
};

// One entry for each of the 25 lines of userFilledText after its heading. Two of them test more
// than plain copying: the password, which the report must not show, and the user name with a
// letter outside ASCII.
inline constexpr SampleValue userSample[] = {
    {"Addin Path", "D:\\User Addins"},
    {"Base Map Path", "D:\\Maps\\Base"},
    {"Back Bitmap", "back.bmp"},
    {"Current Admin Type", "2"},
    {"Current Classification", "Standard"},
    {"Cut Off Date", "2007-11-14"},
    {"Database Password", "s3cr3t"},
    {"Database Path", "D:\\Db"},
    {"Dict Images Path", "D:\\Dict"},
    {"DTD Path", "D:\\Dtd"},
    {"Help Path", "D:\\Help"},
    {"Import Template Path", "D:\\Import"},
    {"Last User", "m\u00FCller"},
    {"Locale Images File Path", "D:\\Locale.img"},
    {"Map File Path", "D:\\Maps\\map.dat"},
    {"Object Sheet File Path", "D:\\Sheets\\object.xml"},
    {"Place Card Survey", "PCS"},
    {"Polygon Filter Path", "D:\\Filter"},
    {"Report Path", "D:\\Reports"},
    {"Report Template Path", "D:\\Reports\\Templates"},
    {"Rucksack Path", "D:\\Rucksack"},
    {"Site ID", "42"},
    {"Snapshot Path", "D:\\Snap"},
    {"Spatial Ref System", "EPSG:31467"},
    {"Species Card Survey", "SCS"},
};

// The heading has no value of its own and is the same as in machineEmptyText; only the five lines
// after it differ.
inline constexpr std::string_view machineFilledText =
    "LOCAL MACHINE: \r\n"
    "Database Name: FENNORIA\r\n"
    "Addin Path: C:\\Fennoria\\Addins\r\n"
    "Installation Path: C:\\Program Files\\Fennoria 6\r\n"
    "Local Data Path: C:\\Fennoria\\Data\r\n"
    "Server Name: RECORDS01\r\n";

// Each line is a label and its value from userSample, except the password: its six characters
// appear as eight asterisks, so the mask does not give away the length. In UTF-8 the u umlaut of
// "Last User" takes two bytes, so that value is 7 bytes long for 6 letters.
inline constexpr std::string_view userFilledText =
    "CURRENT USER: \r\n"
    "Addin Path: D:\\User Addins\r\n"
    "Base Map Path: D:\\Maps\\Base\r\n"
    "Back Bitmap: back.bmp\r\n"
    "Current Admin Type: 2\r\n"
    "Current Classification: Standard\r\n"
    "Cut Off Date: 2007-11-14\r\n"
    "Database Password: ********\r\n"
    "Database Path: D:\\Db\r\n"
    "Dict Images Path: D:\\Dict\r\n"
    "DTD Path: D:\\Dtd\r\n"
    "Help Path: D:\\Help\r\n"
    "Import Template  Path: D:\\Import\r\n"
    "Last User: m\u00FCller\r\n"
    "Locale Images File Path: D:\\Locale.img\r\n"
    "Map File Path: D:\\Maps\\map.dat\r\n"
    "Object Sheet File Path: D:\\Sheets\\object.xml\r\n"
    "Place Card Survey: PCS\r\n"
    "Polygon Filter Path: D:\\Filter\r\n"
    "Report Path: D:\\Reports\r\n"
    "Report Template Path: D:\\Reports\\Templates\r\n"
    "Rucksack Path: D:\\Rucksack\r\n"
    "Site ID: 42\r\n"
    "Snapshot Path: D:\\Snap\r\n"
    "Spatial Ref System: EPSG:31467\r\n"
    "Species Card Survey: SCS\r\n";
