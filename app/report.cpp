#include "report.h"

#include "call_levels.h"
#include "secure_wipe.h"

#include <array>
#include <span>

namespace {

struct Entry {
    std::string_view valueName;
    std::string_view label;
};

constexpr std::array<Entry, 5> machineEntries{{
    {"Database Name", "Database Name: "},
    {"Addin Path", "Addin Path: "},
    {"Installation Path", "Installation Path: "},
    {"Local Data Path", "Local Data Path: "},
    {"Server Name", "Server Name: "},
}};

constexpr std::array<Entry, 25> userEntries{{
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
}};

constexpr std::string_view passwordValue = "Database Password";
// Fixed, so that neither the password's characters nor its length show.
constexpr std::string_view passwordMask = "********";

void appendEntries(std::string& text, RegistryReader& reader, std::span<const Entry> entries,
                   std::string_view NL) {
    for (const Entry& entry : entries) {
        std::string value = reader.Get(entry.valueName, "");
        text += entry.label;
        if (entry.valueName == passwordValue) {
            if (!value.empty())
                text += passwordMask;
            // The clear password goes no further than here.
            secureWipe(value);
        } else {
            text += value;
        }
        text += NL;
    }
}

} // namespace

std::string BUILD_REPORT(const CreateReader& create, std::source_location from) {
    Procedure level("BUILD_REPORT", from);
    const std::string_view NL = "\r\n";
    std::string text;

    auto machine = create(HKEY_LOCAL_MACHINE_ROOT, "SOFTWARE\\Quarby Software\\Fennoria 6",
                          std::source_location::current());
    text += "LOCAL MACHINE: ";
    text += NL;
    appendEntries(text, *machine, machineEntries, NL);
    machine->Close();

    text += "CURRENT USER: ";
    text += NL;
    auto user = create(HKEY_CURRENT_USER_ROOT, "Software\\Quarby Software\\Fennoria 6\\Settings",
                       std::source_location::current());
    appendEntries(text, *user, userEntries, NL);
    user->Close();

    return text;
}
