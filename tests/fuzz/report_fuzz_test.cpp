// BUILD_REPORT against the reference model over 10,000 seeded registry contents. A failing
// case prints its seed; FUZZ_SEED=n runs that one case alone.
#include "registry_case.h"
#include "report.h"
#include "report_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>

namespace {

constexpr std::uint64_t caseCount = 10000;

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What the report did with its readers, call by call.
using Trace = std::vector<std::string>;

// A reader over a key of the case: names matched regardless of case, each value's text as the
// registry reader gives it; a failing key gives a reader that holds no key.
class CaseReader : public RegistryReader {
  public:
    CaseReader(const fuzz::Key* key, Trace& trace) : key_(key), trace_(trace) {}

    std::string Get(std::string_view name, std::string_view defaultText,
                    std::source_location) override {
        trace_.push_back("Get " + std::string(name) + " default \"" + std::string(defaultText) +
                         "\"" + (closed_ ? " after Close" : ""));
        if (!key_)
            return std::string(defaultText);
        for (const fuzz::Value& v : key_->values) {
            if (lower(v.name) == lower(name))
                return fuzz::shownValue(v);
        }
        return "";
    }
    void Close(std::source_location) override {
        trace_.push_back(closed_ ? "Close again" : "Close");
        closed_ = true;
    }

  private:
    const fuzz::Key* key_;
    Trace& trace_;
    bool closed_ = false;
};

struct Outcome {
    std::string report;
    Trace trace;
};

Outcome runReport(const fuzz::RegistryCase& c) {
    Outcome out;
    static const fuzz::Key empty;
    auto create = [&](RegistryRoot root, std::string_view path,
                      std::source_location) -> std::unique_ptr<RegistryReader> {
        out.trace.push_back("Create " + std::to_string(root) + " " + std::string(path));
        const fuzz::Key* key = &empty; // any other key: created empty
        if (root == 0x80000002u && lower(path) == "software\\quarby software\\fennoria 6")
            key = &c.machine;
        if (root == 0x80000001u && lower(path) == "software\\quarby software\\fennoria 6\\settings")
            key = &c.user;
        if (key->state == fuzz::KeyState::failing)
            key = nullptr;
        return std::make_unique<CaseReader>(key, out.trace);
    };
    out.report = BUILD_REPORT(create);
    return out;
}

// The calls the steps of the report make: one key open at a time, the empty text as default.
Trace expectedTrace() {
    Trace t{"Create 2147483650 SOFTWARE\\Quarby Software\\Fennoria 6"};
    for (const auto& [name, label] : reportRules::machineLines)
        t.push_back(std::string("Get ") + name + " default \"\"");
    t.push_back("Close");
    t.push_back("Create 2147483649 Software\\Quarby Software\\Fennoria 6\\Settings");
    for (const auto& [name, label] : reportRules::userLines)
        t.push_back(std::string("Get ") + name + " default \"\"");
    t.push_back("Close");
    return t;
}

// The program's mask, whatever it chose: what a short password shows as.
std::string maskShownByProgram() {
    fuzz::RegistryCase c;
    c.machine.state = fuzz::KeyState::absent;
    c.user.values.push_back({"Database Password", fuzz::REG_SZ_TYPE, fuzz::storedUnits(u"pq")});
    const std::string report = runReport(c).report;
    const std::string label = "Database Password: ";
    const auto start = report.find(label) + label.size();
    return report.substr(start, report.find("\r\n", start) - start);
}

std::optional<std::uint64_t> replaySeed() {
    const char* seed = std::getenv("FUZZ_SEED");
    if (!seed || !*seed)
        return std::nullopt;
    return std::strtoull(seed, nullptr, 10);
}

TEST(ReportFuzz, SeededRegistryContentsGiveTheReportOfTheRules) {
    const std::string mask = maskShownByProgram();
    ASSERT_FALSE(mask.empty()) << "a password must show as a mask";
    ASSERT_EQ(mask.find_first_of("pq"), std::string::npos)
        << "the mask shows the password: " << mask;

    const Trace calls = expectedTrace();
    const auto replay = replaySeed();
    const std::uint64_t first = replay.value_or(1);
    const std::uint64_t last = replay.value_or(caseCount);
    int failures = 0;
    for (std::uint64_t seed = first; seed <= last && failures < 5; ++seed) {
        const fuzz::RegistryCase c = fuzz::makeCase(seed);
        const Outcome seen = runReport(c);
        const std::string expected = fuzz::expectedReport(c, mask);
        if (seen.report != expected || seen.trace != calls) {
            ++failures;
            ADD_FAILURE() << "replay with FUZZ_SEED=" << seed << "\n"
                          << (seen.trace != calls ? "the readers were used out of order\n" : "")
                          << fuzz::firstDifference(expected, seen.report) << "\n"
                          << fuzz::describe(c);
        }
    }
}

} // namespace
