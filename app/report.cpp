#include "report.h"

#include "call_levels.h"
#include "secure_wipe.h"

#include <algorithm>
#include <array>
#include <new>
#include <span>

namespace {

struct Entry {
    std::string_view valueName;
    std::string_view label;
};

// Each table sized by its own list: a value more is a line more there, and no count to change.
constexpr auto machineEntries = std::to_array<Entry>({
    {"Database Name", "Database Name: "},
    {"Addin Path", "Addin Path: "},
    {"Installation Path", "Installation Path: "},
    {"Local Data Path", "Local Data Path: "},
    {"Server Name", "Server Name: "},
});

constexpr auto userEntries = std::to_array<Entry>({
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
});

constexpr std::string_view passwordValue = "Database Password";
// Fixed, so that neither the password's characters nor its length show.
constexpr std::string_view passwordMask = "********";
// Longer than any label, so that an entry's room holds its label.
constexpr std::size_t labelRoom = 32;

// The report as it grows, in the memory it was given. Before each piece it makes room for it
// and for every entry still to come, each at the size of the largest value so far: large values,
// which come in one size as a rule, then take one allocation, where the text's own doubling
// would copy it again and again.
class Report {
  public:
    Report(std::string_view NL, std::size_t entries, std::string room)
        : NL_(NL), entriesLeft_(entries), text_(std::move(room)) {
        text_.clear();
    }

    void header(std::string_view header) {
        makeRoom(header.size() + NL_.size());
        text_ += header;
        text_ += NL_;
    }

    // An entry whose shown value appendValue puts onto the end of the text.
    template <class AppendValue> void entry(std::string_view label, AppendValue appendValue) {
        --entriesLeft_;
        makeRoom(label.size() + largestValue_ + NL_.size());
        text_ += label;
        const std::size_t valueStart = text_.size();
        appendValue(text_);
        largestValue_ = std::max(largestValue_, text_.size() - valueStart);
        makeRoom(NL_.size());
        text_ += NL_;
    }

    std::string take() { return std::move(text_); }

  private:
    void makeRoom(std::size_t piece) {
        if (text_.capacity() - text_.size() >= piece)
            return;
        const std::size_t ahead = entriesLeft_ * (labelRoom + largestValue_ + NL_.size());
        try {
            text_.reserve(text_.size() + piece + ahead);
        } catch (const std::bad_alloc&) {
            // Only a guess at what is to come: without the memory the text grows as it goes.
        }
    }

    std::string_view NL_;
    std::size_t entriesLeft_;
    std::size_t largestValue_ = 0;
    std::string text_;
};

void appendEntries(Report& report, RegistryReader& reader, std::span<const Entry> entries) {
    for (const Entry& entry : entries) {
        if (entry.valueName != passwordValue) {
            report.entry(entry.label,
                         [&](std::string& text) { reader.Append(entry.valueName, text); });
            continue;
        }
        // The clear password goes no further than here, and is wiped here.
        report.entry(entry.label, [&](std::string& text) {
            std::string password = reader.Get(entry.valueName, "");
            if (!password.empty())
                text += passwordMask;
            secureWipe(password);
        });
    }
}

} // namespace

std::string BUILD_REPORT(const CreateReader& create, std::string room, std::source_location from) {
    Procedure level("BUILD_REPORT", from);
    const std::string_view NL = "\r\n";
    Report report(NL, machineEntries.size() + userEntries.size(), std::move(room));

    auto machine = create(HKEY_LOCAL_MACHINE_ROOT, "SOFTWARE\\Quarby Software\\Fennoria 6",
                          std::source_location::current());
    report.header("LOCAL MACHINE: ");
    appendEntries(report, *machine, machineEntries);
    machine->Close();

    report.header("CURRENT USER: ");
    auto user = create(HKEY_CURRENT_USER_ROOT, "Software\\Quarby Software\\Fennoria 6\\Settings",
                       std::source_location::current());
    appendEntries(report, *user, userEntries);
    user->Close();

    return report.take();
}
