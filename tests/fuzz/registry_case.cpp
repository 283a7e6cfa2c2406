// The generator of registry contents: mostly small values of every type, a few large ones,
// strings in letters of many scripts or of any UTF-16 units, bytes of every kind, names in any
// letter case, values missing, keys absent or failing.
#include "registry_case.h"
#include "report_lines.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace fuzz {

// The state moves by a fixed step with wraparound and the result is a mix of it, so a seed fixes
// the whole sequence. Every generator below draws from one Rng, so adding, dropping or reordering
// a draw changes what the later draws of a seed produce.
std::uint64_t Rng::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

namespace {

// Bytes of a value that holds no string.
enum class Bytes { text, nonZero, any, zeroHeavy };
// UTF-16 units of a string value: letters, or any units at all (halves of pairs among them).
enum class Units { text, nonZero, any, zeroHeavy };

// Works byte by byte; the cast matters because tolower is undefined for negative char values,
// which UTF-8 bytes can be.
std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Letters of many scripts, as names and paths hold them: ASCII, the upper half of Windows
// Latin-1, Polish, Czech and Turkish letters on a German Windows, Cyrillic, Greek, CJK, and two
// letters outside the basic plane (a surrogate pair each).
const std::u32string letters =
    U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    U"0123456789 \\:._-%\u00C4\u00D6\u00DC\u00DF\u00E4\u00F6\u00FC\u00E9"
    U"\u20AC\u0160\u017D\u0141\u0142\u017B\u017C\u00F3\u0107\u0159\u011F\u0130"
    U"\u0414\u043E\u043A\u0443\u043C\u0451\u0416\u0395\u03BB\u03AD\u03A9\u03C2"
    U"\u5831\u544A\u66F8\u30D5\uAC00\U0001F600\U00020BB7";

// A letter beyond the basic plane becomes two units, high half first. U+1F600 less 0x10000 is
// 0xF600: its upper ten bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
void appendUnits(std::u16string& units, char32_t letter) {
    if (letter < 0x10000) {
        units += static_cast<char16_t>(letter);
        return;
    }
    units += static_cast<char16_t>(0xD800 + ((letter - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((letter - 0x10000) & 0x3FF));
}

// The table is built from a literal without its terminator, so this never returns zero and text
// made of it has no early end.
char32_t letterOf(Rng& rng) {
    return letters[rng.below(letters.size())];
}

// The text and nonZero kinds never give a zero byte, so data made of them is shown to its last
// byte. The kind any gives one in 256 draws, zeroHeavy in a little over one in ten.
char byteOf(Rng& rng, Bytes kind) {
    static const std::string pool = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                    "0123456789 \\:._-%\xC4\xD6\xDC\xDF\xE4\xF6\xFC\xE9\x80\x8A";
    switch (kind) {
    case Bytes::text:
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

// Serves both Bytes and Units, which must therefore keep the same four enumerator names. The
// shares are 70, 15, 10 and 5 percent.
template <class Kind> Kind kindOf(Rng& rng) {
    const auto roll = rng.below(100);
    if (roll < 70)
        return Kind::text;
    if (roll < 85)
        return Kind::nonZero;
    if (roll < 95)
        return Kind::any;
    return Kind::zeroHeavy;
}

// Of 1000 rolls, 100 give an empty value, 720 give 1 to 40, 120 give 41 to 1024, 56 give 1025 to
// 4096 and 4 give 4097 to 65536. The caller decides whether that counts bytes or UTF-16 units; as
// units it takes twice the bytes.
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

std::string content(Rng& rng, std::size_t length, Bytes kind) {
    std::string s(length, '\0');
    for (char& c : s)
        c = byteOf(rng, kind);
    return s;
}

// About length units: letters with line breaks now and then, and rarely half a surrogate pair
// alone; or units of any value.
std::u16string units(Rng& rng, std::size_t length, Units kind) {
    std::u16string s;
    // The test is on units and not on letters, so a surrogate pair can overshoot by one: with
    // length 5 and four units held, a pair makes six.
    while (s.size() < length) {
        switch (kind) {
        case Units::text:
            if (rng.chance(3))
                s += rng.chance(50) ? u'\r' : u'\n';
            else if (rng.chance(1))
                s += static_cast<char16_t>(0xD800 + rng.below(0x800));
            else
                appendUnits(s, letterOf(rng));
            break;
        case Units::nonZero:
            s += static_cast<char16_t>(1 + rng.below(0xFFFF));
            break;
        case Units::any:
            s += static_cast<char16_t>(rng.below(0x10000));
            break;
        case Units::zeroHeavy:
            s += rng.chance(10) ? u'\0' : static_cast<char16_t>(rng.below(0x10000));
            break;
        }
    }
    return s;
}

// A name in letters of every script, free of line breaks and of halves of pairs.
std::string nameText(Rng& rng, std::size_t length) {
    // The length counts letters, and each can take up to four bytes in UTF-8.
    std::string name;
    for (std::size_t i = 0; i < length; ++i)
        appendUtf8(name, letterOf(rng));
    return name;
}

// Keeps the low bytes of the number, lowest first: 300 in four bytes is 2C 01 00 00. At most 8
// bytes may be asked for, since a shift by 64 bits is undefined.
std::string littleEndian(std::uint64_t number, std::size_t bytes) {
    std::string s;
    for (std::size_t i = 0; i < bytes; ++i)
        s += static_cast<char>((number >> (8 * i)) & 0xFF);
    return s;
}

// A string as programs store it, with its terminating zero, or without one, or with more after
// it; now and then an odd byte at the end, half a unit.
std::string terminated(Rng& rng, std::u16string s) {
    // 85 percent end in one zero, 10 percent have none added, and 5 percent carry further units
    // behind the zero, which the report must not show.
    const auto roll = rng.below(100);
    if (roll < 85)
        s += u'\0';
    else if (roll >= 95)
        s += u'\0' + units(rng, 1 + rng.below(16), Units::any);
    std::string data = storedUnits(s);
    if (rng.chance(2))
        data += static_cast<char>(rng.below(256));
    return data;
}

Value makeValue(Rng& rng, std::string name, const Limits& limits) {
    // REG_SZ is the starting type, which the first branch keeps and the others replace.
    Value v{std::move(name), REG_SZ_TYPE, {}};
    const auto roll = rng.below(100);
    if (roll < 40) {
        // The kind is drawn even when limits.anyUnits is off; it then just gives way to letters.
        const Units kind = kindOf<Units>(rng);
        v.data =
            terminated(rng, units(rng, smallLength(rng), limits.anyUnits ? kind : Units::text));
    } else if (roll < 50) {
        v.type = REG_EXPAND_SZ_TYPE;
        v.data = terminated(rng, u"%SystemRoot%\\" + units(rng, smallLength(rng), Units::text));
    } else if (roll < 60) {
        // Two strings, each with its zero, then the zero that closes the list. The report stops at
        // the first zero, so only the first string is shown.
        v.type = REG_MULTI_SZ_TYPE;
        v.data = storedUnits(units(rng, smallLength(rng), Units::text) + u'\0' +
                             units(rng, 1 + rng.below(20), Units::text) + u'\0' + u'\0');
    } else if (roll < 72) {
        v.type = REG_DWORD_TYPE;
        // Small numbers matter because the report reads the bytes as text: 65 is stored as 41 00
        // 00 00 and shows as "A", while 256 starts with a zero byte and shows as nothing. One in
        // twenty values gets a random size of 0 to 8 bytes instead of 4.
        const std::uint64_t number = rng.chance(60) ? rng.below(301) : rng.next();
        v.data = littleEndian(number, rng.chance(95) ? 4 : rng.below(9));
    } else if (roll < 77) {
        v.type = REG_QWORD_TYPE;
        v.data = littleEndian(rng.chance(50) ? rng.below(70000) : rng.next(), 8);
    } else {
        // The repeats weight the draw: REG_BINARY comes up three times in seven. None of these
        // types passes holdsString, so all are read as bytes.
        const std::uint32_t others[] = {REG_BINARY_TYPE,
                                        REG_BINARY_TYPE,
                                        REG_BINARY_TYPE,
                                        REG_NONE_TYPE,
                                        REG_DWORD_BIG_ENDIAN_TYPE,
                                        REG_RESOURCE_LIST_TYPE,
                                        0x7F};
        v.type = others[rng.below(std::size(others))];
        v.data = content(rng, smallLength(rng), kindOf<Bytes>(rng));
    }
    return v;
}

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
    // Both lists must be non-empty, as below divides by its bound. The result may repeat an
    // earlier name; makeKey drops such repeats.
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
        return nameText(rng, 1 + rng.below(20));
    }
}

// One key in ten is absent and one in ten failing, and both are returned without values. The rest
// are present, though they can still end up empty.
Key makeKey(Rng& rng, const std::vector<std::string>& own, const std::vector<std::string>& other,
            const Limits& limits) {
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
        // The name is taken even if its value is then left out, so no decoy can fill the gap and a
        // missing value stays missing. Lower case is compared because registry names ignore case.
        taken.insert(lower(name));
        if (rng.chance(85))
            key.values.push_back(makeValue(rng, anyCase(rng, name), limits));
    }
    // Up to three decoys; one whose name is already taken is skipped and not redrawn, so a second
    // default value is dropped.
    const auto decoys = rng.below(4);
    for (std::uint64_t i = 0; i < decoys; ++i) {
        std::string name = decoyName(rng, own, other);
        if (taken.insert(lower(name)).second)
            key.values.push_back(makeValue(rng, name, limits));
    }
    // A Fisher-Yates shuffle: each place from the last down swaps with one at or before it, so
    // values do not stay in the table's order with decoys last.
    for (std::size_t i = key.values.size(); i > 1; --i)
        std::swap(key.values[i - 1], key.values[rng.below(i)]);
    return key;
}

} // namespace

RegistryCase makeCase(std::uint64_t seed, Limits limits) {
    Rng rng(seed);
    std::vector<std::string> machine, user;
    for (const reportRules::Line& line : reportRules::machineLines)
        machine.push_back(line.valueName);
    for (const reportRules::Line& line : reportRules::userLines)
        user.push_back(line.valueName);
    // These lists supply each key's decoys from the other key's names. "Addin Path" is left out of
    // both, so it enters a key only through that key's own list.
    std::vector<std::string> userOnly, machineOnly;
    std::copy_if(user.begin(), user.end(), std::back_inserter(userOnly),
                 [](const std::string& n) { return n != "Addin Path"; });
    std::copy_if(machine.begin(), machine.end(), std::back_inserter(machineOnly),
                 [](const std::string& n) { return n != "Addin Path"; });

    RegistryCase c;
    c.seed = seed;
    c.machine = makeKey(rng, machine, userOnly, limits);
    c.user = makeKey(rng, user, machineOnly, limits);

    // Now and then one value of up to the largest size, read whole.
    if (rng.chance(1)) {
        Key& key = rng.chance(50) ? c.machine : c.user;
        // An absent, failing or empty key has nothing to enlarge, and the case then stays as it
        // is. Otherwise an existing value keeps its name and gets a new type and new data.
        if (!key.values.empty()) {
            Value& v = key.values[rng.below(key.values.size())];
            // With the default limit of 1048576 the size runs from 65536 to 1048576. With a limit
            // below 65536 the floor equals the limit, the bound becomes 1 and the size is the
            // limit itself.
            const std::size_t floor = std::min<std::size_t>(65536, limits.largest);
            const std::size_t size =
                rng.chance(20) ? limits.largest : floor + rng.below(limits.largest - floor + 1);
            const bool letters = rng.chance(20);
            if (rng.chance(50)) {
                v.type = REG_SZ_TYPE;
                const Units kind = letters || !limits.anyUnits ? Units::text : Units::nonZero;
                // Half the size, as each unit takes two bytes. No terminator is added and neither
                // kind yields a zero unit, so the report has to show the value to its end.
                v.data = storedUnits(units(rng, size / 2, kind));
            } else {
                v.type = REG_BINARY_TYPE;
                v.data = content(rng, size, letters ? Bytes::text : Bytes::nonZero);
            }
        }
    }
    return c;
}

// Splits units by value, so the result does not depend on the host's byte order: U+0142 becomes 42
// 01.
std::string storedUnits(std::u16string_view units) {
    std::string data;
    data.reserve(units.size() * 2);
    for (char16_t unit : units) {
        data += static_cast<char>(unit & 0xFF);
        data += static_cast<char>(unit >> 8);
    }
    return data;
}

std::string describe(const RegistryCase& c) {
    std::string out = "seed " + std::to_string(c.seed) + "\n";
    auto describeKey = [&](const char* which, const Key& key) {
        const char* state = key.state == KeyState::present  ? "present"
                            : key.state == KeyState::absent ? "absent"
                                                            : "failing";
        out += std::string(which) + " key " + state + "\n";
        for (const Value& v : key.values) {
            // Of a string the first zero unit, of other data the first zero byte.
            std::size_t zero = std::string::npos;
            // Strings are stepped through two bytes at a time so that only a whole zero unit
            // counts. In 41 00 00 01 the two zeros belong to different units, and the answer is
            // none.
            for (std::size_t at = 0; zero == std::string::npos && at < v.data.size();
                 at += holdsString(v.type) ? 2 : 1) {
                if (v.data[at] == '\0' &&
                    (!holdsString(v.type) || (at + 1 < v.data.size() && v.data[at + 1] == '\0')))
                    zero = at;
            }
            out += "  \"" + v.name + "\" type " + std::to_string(v.type) + ", " +
                   std::to_string(v.data.size()) + " bytes, first zero at byte " +
                   (zero == std::string::npos ? std::string("none") : std::to_string(zero)) + "\n";
        }
    };
    describeKey("machine", c.machine);
    describeKey("user", c.user);
    return out;
}

std::string firstDifference(const std::string& expected, const std::string& seen) {
    // If one text is the start of the other, this stops at the shorter one's length; for equal
    // texts it is their common length.
    std::size_t at = 0;
    while (at < expected.size() && at < seen.size() && expected[at] == seen[at])
        ++at;
    auto around = [&](const std::string& s) {
        // The window starts up to 40 bytes before the difference and spans at most 80: a
        // difference at byte 100 shows bytes 60 to 139. The start is capped at the size because
        // substr throws beyond it.
        const std::size_t from = at < 40 ? 0 : at - 40;
        std::string shown;
        // Unsigned, since isprint needs it and the high four bits index the digit table. A
        // carriage return comes out as \x0D.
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
