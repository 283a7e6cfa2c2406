// The generator of registry contents: mostly small values of every type, a few large ones,
// bytes of every kind, names in any letter case, values missing, keys absent or failing.
#include "registry_case.h"
#include "report_lines.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace fuzz {

// The state only steps by a fixed odd constant, wrapping at 2^64, and the result is a mixed copy
// of it. So every seed, 0 included, runs through all 2^64 states before repeating.
std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

// How likely a zero byte is decides where the report cuts a value: text and nonZero hold none, any
// has one in 256, zeroHeavy about one in ten.
enum class Bytes { text, nonZero, any, zeroHeavy };

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

char byteOf(Rng& rng, Bytes kind) {
    static const std::string pool = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "0123456789 \\:._-%\xC4\xD6\xDC\xDF\xE4\xF6\xFC\xE9";
    switch (kind) {
    case Bytes::text:
        // Three bytes in a hundred are a carriage return or line feed, so a value can contain the
        // report's own line breaks.
        if (rng.chance(3))
            return rng.chance(50) ? '\r' : '\n';
        return pool[rng.below(pool.size())];
    case Bytes::nonZero:
        return static_cast<char>(1 + rng.below(255));
    case Bytes::any:
        return static_cast<char>(rng.below(256));
    case Bytes::zeroHeavy:
        return rng.chance(10) ? '\0' : static_cast<char>(rng.below(256));
    }
    return '\0';
}

// Out of 100 values, about 70 are text, 15 nonZero, 10 any and 5 zeroHeavy.
Bytes bytesKind(Rng& rng) {
    const auto roll = rng.below(100);
    if (roll < 70)
        return Bytes::text;
    if (roll < 85)
        return Bytes::nonZero;
    if (roll < 95)
        return Bytes::any;
    return Bytes::zeroHeavy;
}

// The bands join without gaps: 0 in 10% of draws, 1 to 40 in 72%, 41 to 1024 in 12%, 1025 to 4096
// in 5.6%, and 4097 to 65536 in 0.4%.
std::size_t smallLength(Rng& rng) {
    const auto roll = rng.below(1000);
    if (roll < 100)
        return 0;
    if (roll < 820)
        return 1 + rng.below(40);
    if (roll < 940)
        return 41 + rng.below(984);
    if (roll < 996)
        return 1025 + rng.below(3072);
    return 4097 + rng.below(61440);
}

// Takes at least one draw per byte from the shared generator, so a change of length or kind also
// changes everything drawn after it for that seed.
std::string content(Rng& rng, std::size_t length, Bytes kind) {
    std::string s(length, '\0');
    for (char& c : s)
        c = byteOf(rng, kind);
    return s;
}

// Lowest byte first: 300 in 4 bytes gives 2C 01 00 00. Higher bytes that do not fit are dropped,
// and 0 bytes gives an empty string. Keep bytes at 8 or less, as a shift by 64 is undefined.
std::string littleEndian(std::uint64_t number, std::size_t bytes) {
    std::string s;
    for (std::size_t i = 0; i < bytes; ++i)
        s += static_cast<char>((number >> (8 * i)) & 0xFF);
    return s;
}

// Most strings end in one zero byte, 10% have none, and 5% carry 1 to 16 stray bytes after it,
// which the report must not show.
std::string terminated(Rng& rng, std::string s) {
    const auto roll = rng.below(100);
    if (roll < 85)
        return s + '\0';
    if (roll < 95)
        return s;
    return s + '\0' + content(rng, 1 + rng.below(16), Bytes::any);
}

// Out of 100 values, about 40 are plain strings, 10 expandable, 10 multiple strings, 12 DWORDs, 5
// QWORDs and 23 of other types. The data need not suit its type, as the reference model looks only
// at the bytes.
Value makeValue(Rng& rng, std::string name) {
    Value v{std::move(name), REG_SZ_TYPE, {}};
    const auto roll = rng.below(100);
    if (roll < 40) {
        v.data = terminated(rng, content(rng, smallLength(rng), bytesKind(rng)));
    } else if (roll < 50) {
        v.type = REG_EXPAND_SZ_TYPE;
        v.data = terminated(rng, "%SystemRoot%\\" + content(rng, smallLength(rng), Bytes::text));
    } else if (roll < 60) {
        v.type = REG_MULTI_SZ_TYPE;
        // Two strings and a closing zero. The report shows the first string only, and nothing when
        // its length is 0.
        v.data = content(rng, smallLength(rng), Bytes::text) + '\0' +
                 content(rng, 1 + rng.below(20), Bytes::text) + '\0' + '\0';
    } else if (roll < 72) {
        v.type = REG_DWORD_TYPE;
        // Small numbers put a zero byte early: 300 is stored as 2C 01 00 00, so the report shows
        // just its first two bytes.
        const std::uint64_t number = rng.chance(60) ? rng.below(301) : rng.next();
        // One in twenty gets a random size of 0 to 8 bytes instead of the proper 4.
        v.data = littleEndian(number, rng.chance(95) ? 4 : rng.below(9));
    } else if (roll < 77) {
        v.type = REG_QWORD_TYPE;
        v.data = littleEndian(rng.chance(50) ? rng.below(70000) : rng.next(), 8);
    } else {
        // REG_BINARY_TYPE stands three times to be picked in 3 of 7 draws.
        const std::uint32_t others[] = {REG_BINARY_TYPE,
                                        REG_BINARY_TYPE,
                                        REG_BINARY_TYPE,
                                        REG_NONE_TYPE,
                                        REG_DWORD_BIG_ENDIAN_TYPE,
                                        REG_RESOURCE_LIST_TYPE,
                                        0x7F};
        v.type = others[rng.below(std::size(others))];
        v.data = content(rng, smallLength(rng), bytesKind(rng));
    }
    return v;
}

// Otherwise each letter flips its case with even odds; other characters stay. The name still
// matches, since lookups ignore case.
std::string anyCase(Rng& rng, const std::string& name) {
    if (rng.chance(60))
        return name;
    std::string s = name;
    for (char& c : s) {
        if (rng.chance(50))
            c = static_cast<char>(std::isupper(static_cast<unsigned char>(c))
                                      ? std::tolower(static_cast<unsigned char>(c))
                                      : std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// A name the report does not read from this key: the other key's names, near misses, the
// key's default value, random names.
std::string decoyName(Rng& rng, const std::vector<std::string>& own,
                      const std::vector<std::string>& other) {
    switch (rng.below(4)) {
    case 0:
        return other[rng.below(other.size())];
    case 1: {
        const std::string& base = own[rng.below(own.size())];
        const char* const changes[] = {" ", "2", "_"};
        return rng.chance(50) ? base + changes[rng.below(3)] : changes[rng.below(3)] + base;
    }
    case 2:
        return "";
    default:
        // May contain line breaks; makeKey drops such names.
        return content(rng, 1 + rng.below(20), Bytes::text);
    }
}

// About 10% of keys are absent and 10% failing, both returned without values. The others get each
// of their own names with 85% odds, then up to three decoys, in shuffled order.
Key makeKey(Rng& rng, const std::vector<std::string>& own, const std::vector<std::string>& other) {
    Key key;
    const auto roll = rng.below(100);
    if (roll < 10) {
        key.state = KeyState::absent;
        return key;
    }
    if (roll < 20) {
        key.state = KeyState::failing;
        return key;
    }
    std::set<std::string> taken;
    for (const std::string& name : own) {
        // Entered even when the value is then left out, so that no decoy can take the place of a
        // missing value, which must show as empty.
        taken.insert(lower(name));
        if (rng.chance(85))
            key.values.push_back(makeValue(rng, anyCase(rng, name)));
    }
    const auto decoys = rng.below(4);
    for (std::uint64_t i = 0; i < decoys; ++i) {
        std::string name = decoyName(rng, own, other);
        // Control bytes have no place in a value name.
        if (std::any_of(name.begin(), name.end(), [](char c) { return c == '\r' || c == '\n'; }))
            continue;
        // Lower case makes the check match the registry's view of names: two that differ only in
        // case would be one value.
        if (taken.insert(lower(name)).second)
            key.values.push_back(makeValue(rng, name));
    }
    // Swaps each place, from the last down, with a random one at or before it, so every order is
    // possible. Names are unique here, so order must not change the report.
    for (std::size_t i = key.values.size(); i > 1; --i)
        std::swap(key.values[i - 1], key.values[rng.below(i)]);
    return key;
}

} // namespace

RegistryCase makeCase(std::uint64_t seed, Limits limits) {
    Rng rng(seed);
    std::vector<std::string> machine, user;
    for (const Line& line : machineLines)
        machine.push_back(line.valueName);
    for (const Line& line : userLines)
        user.push_back(line.valueName);
    // Addin Path belongs to both keys, so it is no decoy for either; makeKey would refuse it as
    // taken and waste the draw.
    std::vector<std::string> userOnly, machineOnly;
    std::copy_if(user.begin(), user.end(), std::back_inserter(userOnly),
                 [](const std::string& n) { return n != "Addin Path"; });
    std::copy_if(machine.begin(), machine.end(), std::back_inserter(machineOnly),
                 [](const std::string& n) { return n != "Addin Path"; });

    RegistryCase c;
    c.seed = seed;
    c.machine = makeKey(rng, machine, userOnly);
    c.user = makeKey(rng, user, machineOnly);

    // Now and then one value of up to the largest size, read whole.
    if (rng.chance(1)) {
        Key& key = rng.chance(50) ? c.machine : c.user;
        // An absent or failing key has no values to enlarge, and the case then stays as it is.
        if (!key.values.empty()) {
            Value& v = key.values[rng.below(key.values.size())];
            // With the default limit the size runs from 65536 to 1048576, and one in five is
            // exactly the largest. A limit of 1000 lowers the floor to 1000, which keeps the bound
            // passed to below at 1.
            const std::size_t floor = std::min<std::size_t>(65536, limits.largest);
            const std::size_t size =
                rng.chance(20) ? limits.largest : floor + rng.below(limits.largest - floor + 1);
            v.type = rng.chance(50) ? REG_SZ_TYPE : REG_BINARY_TYPE;
            // Neither kind yields a zero byte, so the text is not cut short.
            v.data = content(rng, size, rng.chance(80) ? Bytes::nonZero : Bytes::text);
        }
    }
    return c;
}

std::string describe(const RegistryCase& c) {
    std::string out = "seed " + std::to_string(c.seed) + "\n";
    auto describeKey = [&](const char* which, const Key& key) {
        const char* state = key.state == KeyState::present  ? "present"
                            : key.state == KeyState::absent ? "absent"
                                                            : "failing";
        out += std::string(which) + " key " + state + "\n";
        for (const Value& v : key.values) {
            // The report's text ends at this byte, so its place tells how much of the value should
            // show.
            const auto zero = v.data.find('\0');
            out += "  \"" + v.name + "\" type " + std::to_string(v.type) + ", " +
                   std::to_string(v.data.size()) + " bytes, first zero at " +
                   (zero == std::string::npos ? std::string("none") : std::to_string(zero)) + "\n";
        }
    };
    describeKey("machine", c.machine);
    describeKey("user", c.user);
    return out;
}

// Stops at the first unequal byte, or at the end of the shorter text when one begins the other.
std::string firstDifference(const std::string& expected, const std::string& seen) {
    std::size_t at = 0;
    while (at < expected.size() && at < seen.size() && expected[at] == seen[at])
        ++at;
    auto around = [&](const std::string& s) {
        // Shows up to 80 bytes starting 40 before the difference: at byte 100 that is 60 to 139.
        // Below 40 it starts at 0.
        const std::size_t from = at < 40 ? 0 : at - 40;
        std::string shown;
        // Unsigned, because isprint must not get a negative value and the shifts below index the
        // digit table: byte 13 becomes \x0D.
        for (unsigned char ch : s.substr(std::min(from, s.size()), 80)) {
            if (std::isprint(ch)) {
                shown += static_cast<char>(ch);
            } else {
                shown += "\\x";
                shown += "0123456789ABCDEF"[ch >> 4];
                shown += "0123456789ABCDEF"[ch & 15];
            }
        }
        return shown;
    };
    return "lengths " + std::to_string(expected.size()) + " expected, " +
           std::to_string(seen.size()) + " seen; first difference at byte " + std::to_string(at) +
           "\n  expected: " + around(expected) + "\n  seen:     " + around(seen);
}

} // namespace fuzz
