// The report as the rules state it, written out plainly and on its own: labels copied from the
// table, value text cut at the first zero byte, the password replaced by the mask.
#include "registry_case.h"
#include "report_lines.h"

#include <cctype>

namespace fuzz {

namespace {

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The value's bytes up to its first zero byte; empty when the key or the value is not there.
std::string valueText(const Key& key, const std::string& name) {
    if (key.state != KeyState::present)
        return "";
    for (const Value& value : key.values) {
        if (sameName(value.name, name)) {
            std::string text;
            for (char byte : value.data) {
                if (byte == '\0')
                    break;
                text += byte;
            }
            return text;
        }
    }
    return "";
}

} // namespace

std::string expectedReport(const RegistryCase& c, std::string_view mask) {
    std::string report = "LOCAL MACHINE: \r\n";
    for (const Line& line : machineLines)
        report += line.label + valueText(c.machine, line.valueName) + "\r\n";
    report += "CURRENT USER: \r\n";
    for (const Line& line : userLines) {
        std::string shown = valueText(c.user, line.valueName);
        if (std::string(line.valueName) == "Database Password" && !shown.empty())
            shown = mask;
        report += line.label + shown + "\r\n";
    }
    return report;
}

} // namespace fuzz
