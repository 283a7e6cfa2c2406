// The report as the rules state it, written out plainly and on its own: labels copied from the
// table, a string's letters up to its first zero, other data up to its first zero byte in the
// test prefixes' code page, all in UTF-8, the password replaced by the mask.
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

bool isHigh(char16_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLow(char16_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

std::string stringShown(const std::string& data) {
    std::u16string units;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) // an odd last byte is half a unit
        units += static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                       static_cast<unsigned char>(data[i + 1]) << 8);
    std::string text;
    for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
        if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1])) {
            appendUtf8(text, 0x10000 + ((units[i] - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else if (isHigh(units[i]) || isLow(units[i])) {
            appendUtf8(text, 0xFFFD);
        } else {
            appendUtf8(text, units[i]);
        }
    }
    return text;
}

// Windows Latin-1's letters for 0x80 to 0x9F; the five bytes it leaves free stand for the C1
// controls of the same number. The rest of the code page is Latin-1 itself.
constexpr char16_t windowsLatin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string bytesShown(const std::string& data) {
    std::string text;
    for (char byte : data) {
        const auto b = static_cast<unsigned char>(byte);
        if (b == 0)
            break;
        appendUtf8(text, b >= 0x80 && b < 0xA0 ? windowsLatin1High[b - 0x80] : b);
    }
    return text;
}

// The value's shown text; empty when the key or the value is not there.
std::string valueShown(const Key& key, const std::string& name) {
    if (key.state != KeyState::present)
        return "";
    for (const Value& value : key.values) {
        if (sameName(value.name, name))
            return shownValue(value);
    }
    return "";
}

} // namespace

void appendUtf8(std::string& text, char32_t letter) {
    if (letter < 0x80) {
        text += static_cast<char>(letter);
    } else if (letter < 0x800) {
        text += static_cast<char>(0xC0 | letter >> 6);
        text += static_cast<char>(0x80 | (letter & 0x3F));
    } else if (letter < 0x10000) {
        text += static_cast<char>(0xE0 | letter >> 12);
        text += static_cast<char>(0x80 | (letter >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (letter & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | letter >> 18);
        text += static_cast<char>(0x80 | (letter >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (letter >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (letter & 0x3F));
    }
}

std::string shownValue(const Value& value) {
    return holdsString(value.type) ? stringShown(value.data) : bytesShown(value.data);
}

std::string expectedReport(const RegistryCase& c, std::string_view mask) {
    std::string report = "LOCAL MACHINE: \r\n";
    for (const reportRules::Line& line : reportRules::machineLines)
        report += line.label + valueShown(c.machine, line.valueName) + "\r\n";
    report += "CURRENT USER: \r\n";
    for (const reportRules::Line& line : reportRules::userLines) {
        std::string shown = valueShown(c.user, line.valueName);
        if (std::string(line.valueName) == "Database Password" && !shown.empty())
            shown = mask;
        report += line.label + shown + "\r\n";
    }
    return report;
}

} // namespace fuzz
