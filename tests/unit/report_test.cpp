// The installation report as built from readers that live in memory: layout, order of the
// reader calls, failed keys and the password mask.
#include "report.h"

#include "report_lines.h"
#include "sample_report.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace {

using Values = std::map<std::string, std::string, std::less<>>;

// A key in memory; a key of nullopt cannot be opened, as a failed reader. Every call lands in
// one log, so that the order of the calls across both readers shows.
struct FakeRegistry {
    std::map<RegistryRoot, std::optional<Values>> keys;
    std::vector<std::string> calls;

    CreateReader create() {
        return [this](RegistryRoot root, std::string_view path, std::source_location) {
            calls.push_back("Create " + std::to_string(root) + " " + std::string(path));
            return std::make_unique<Reader>(*this, keys[root]);
        };
    }

    struct Reader : RegistryReader {
        Reader(FakeRegistry& registry, const std::optional<Values>& key)
            : registry(registry), key(key) {}
        std::string Get(std::string_view name, std::string_view defaultText,
                        std::source_location) override {
            registry.calls.push_back("Get " + std::string(name) + " [" + std::string(defaultText) +
                                     "]");
            if (!key)
                return std::string(defaultText);
            auto it = key->find(name);
            return it == key->end() ? std::string() : it->second;
        }
        void Close(std::source_location) override { registry.calls.push_back("Close"); }

        FakeRegistry& registry;
        std::optional<Values> key;
    };
};

Values valuesOf(std::span<const SampleValue> sample) {
    Values values;
    for (const auto& [name, value] : sample)
        values.emplace(name, value);
    return values;
}

const Values machineValues = valuesOf(machineSample);
const Values userValues = valuesOf(userSample);

struct SectionsCase {
    const char* name;
    std::optional<Values> machine, user;
    std::string_view expectedMachine, expectedUser;
};

const SectionsCase sectionsCases[] = {
    {"AllValues", machineValues, userValues, machineFilledText, userFilledText},
    {"KeysWithoutValues", Values{}, Values{}, machineEmptyText, userEmptyText},
    {"MachineKeyFails", std::nullopt, userValues, machineEmptyText, userFilledText},
    {"UserKeyFails", machineValues, std::nullopt, machineFilledText, userEmptyText},
    {"BothKeysFail", std::nullopt, std::nullopt, machineEmptyText, userEmptyText},
};

void PrintTo(const SectionsCase& c, std::ostream* out) {
    *out << c.name;
}

class Sections : public testing::TestWithParam<SectionsCase> {};

// The calls of a report in the order of the rules' lines, not of the program's table: each key
// made, each of its values asked for with an empty default, the key closed.
std::vector<std::string> callsInTurn() {
    std::vector<std::string> calls;
    auto readKey = [&](const char* create, std::span<const reportRules::Line> lines) {
        calls.emplace_back(create);
        for (const reportRules::Line& line : lines)
            calls.push_back(std::string("Get ") + line.valueName + " []");
        calls.emplace_back("Close");
    };
    readKey("Create 2147483650 SOFTWARE\\Quarby Software\\Fennoria 6", reportRules::machineLines);
    readKey("Create 2147483649 Software\\Quarby Software\\Fennoria 6\\Settings",
            reportRules::userLines);
    return calls;
}

TEST_P(Sections, ReportIsBothSectionsByteForByte) {
    const SectionsCase& c = GetParam();
    FakeRegistry registry{{{HKEY_LOCAL_MACHINE_ROOT, c.machine}, {HKEY_CURRENT_USER_ROOT, c.user}},
                          {}};
    EXPECT_EQ(BUILD_REPORT(registry.create()),
              std::string(c.expectedMachine) + std::string(c.expectedUser));
}

// The machine key is done with before the user key is touched, every value is asked for with an
// empty default, and a failed key is read and closed like any other.
TEST_P(Sections, ReadersAreMadeReadAndClosedInTurn) {
    const SectionsCase& c = GetParam();
    FakeRegistry registry{{{HKEY_LOCAL_MACHINE_ROOT, c.machine}, {HKEY_CURRENT_USER_ROOT, c.user}},
                          {}};
    BUILD_REPORT(registry.create());
    EXPECT_EQ(registry.calls, callsInTurn());
}

INSTANTIATE_TEST_SUITE_P(BuildReport, Sections, testing::ValuesIn(sectionsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The report with the user key holding only the one password value (or none).
std::string reportWithPassword(std::optional<std::string> password) {
    Values user;
    if (password)
        user.emplace("Database Password", *password);
    FakeRegistry registry{{{HKEY_LOCAL_MACHINE_ROOT, Values{}}, {HKEY_CURRENT_USER_ROOT, user}},
                          {}};
    return BUILD_REPORT(registry.create());
}

std::string passwordLine(const std::string& report) {
    const auto start = report.find("Database Password: ");
    return start == std::string::npos ? std::string()
                                      : report.substr(start, report.find("\r\n", start) - start);
}

TEST(BuildReport, PasswordShowsOneMaskWhateverItsValue) {
    const std::string masked = reportWithPassword("s3cr3t");
    const std::string shownLine = passwordLine(masked);
    ASSERT_NE(shownLine, "Database Password: ");
    const std::vector<std::string> passwords{"s3cr3t", "x", "a much longer passphrase with blanks",
                                             "Zeile\r\nzwei", std::string(5000, 'q')};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password.substr(0, 40));
        const std::string report = reportWithPassword(password);
        EXPECT_EQ(report, masked);
        EXPECT_EQ(report.find(password), std::string::npos);
    }
    EXPECT_EQ(shownLine.find("s3cr3t"), std::string::npos);
}

TEST(BuildReport, PasswordEmptyOrMissingShowsNothing) {
    EXPECT_EQ(passwordLine(reportWithPassword("")), "Database Password: ");
    EXPECT_EQ(passwordLine(reportWithPassword(std::nullopt)), "Database Password: ");
}

// A reader that appends values itself, as the toolkit's reader does, and notes the values read
// through Get, which are wiped by the report.
struct AppendingReader : FakeRegistry::Reader {
    AppendingReader(FakeRegistry& registry, const Values& key, std::vector<std::string>& got)
        : Reader(registry, key), got(got) {}
    std::string Get(std::string_view name, std::string_view defaultText,
                    std::source_location from) override {
        got.emplace_back(name);
        return Reader::Get(name, defaultText, from);
    }
    void Append(std::string_view name, std::string& text, std::source_location) override {
        auto it = key->find(name);
        if (it != key->end())
            text += it->second;
    }
    std::vector<std::string>& got;
};

// Only the password is read through Get, and a report read through Append is the one read
// through Get.
TEST(BuildReport, OnlyThePasswordIsReadThroughGet) {
    FakeRegistry registry;
    std::vector<std::string> got;
    const CreateReader create = [&](RegistryRoot root, std::string_view, std::source_location) {
        return std::make_unique<AppendingReader>(
            registry, root == HKEY_LOCAL_MACHINE_ROOT ? machineValues : userValues, got);
    };
    EXPECT_EQ(BUILD_REPORT(create), std::string(machineFilledText) + std::string(userFilledText));
    EXPECT_EQ(got, std::vector<std::string>{"Database Password"});
}

// The memory handed in is the report's own when it is large enough, and nothing of the text it
// held shows: neither a longer report before, nor one of another registry.
TEST(BuildReport, BuiltInTheMemoryHandedIn) {
    FakeRegistry filled{
        {{HKEY_LOCAL_MACHINE_ROOT, machineValues}, {HKEY_CURRENT_USER_ROOT, userValues}}, {}};
    FakeRegistry empty{{{HKEY_LOCAL_MACHINE_ROOT, Values{}}, {HKEY_CURRENT_USER_ROOT, Values{}}},
                       {}};
    const std::string filledText = std::string(machineFilledText) + std::string(userFilledText);
    const std::string emptyText = std::string(machineEmptyText) + std::string(userEmptyText);

    std::string room(100000, 'z');
    const char* memory = room.data();
    std::string report = BUILD_REPORT(filled.create(), std::move(room));
    EXPECT_EQ(report, filledText);
    EXPECT_EQ(report.data(), memory);
    report = BUILD_REPORT(empty.create(), std::move(report));
    EXPECT_EQ(report, emptyText);
    EXPECT_EQ(report.data(), memory);
    EXPECT_EQ(BUILD_REPORT(filled.create(), std::move(report)), filledText);
}

} // namespace
