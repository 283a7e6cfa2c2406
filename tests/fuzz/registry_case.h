// Seeded random registry contents for the report, and a reference model of the report they
// must give. Free of any Windows header: the native fuzz and the Wine fuzz share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// splitmix64: the same sequence on every compiler and library, so a seed replays anywhere.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, bound); bound > 0.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }
    bool chance(unsigned percent) { return below(100) < percent; }

  private:
    std::uint64_t state_;
};

struct Value {
    std::string name;   // UTF-8, as stored: the table's name in any letter case, or another name
    std::uint32_t type; // a registry type number
    std::string data;   // the bytes the registry holds: a string's UTF-16 units, little-endian
};

enum class KeyState { present, absent, failing };

struct Key {
    KeyState state = KeyState::present;
    std::vector<Value> values;
};

struct RegistryCase {
    std::uint64_t seed = 0;
    Key machine;
    Key user;
};

struct Limits {
    std::size_t largest = 1 << 20; // the size of the largest value a case may hold
    // Strings of any UTF-16 units too, not of letters alone.
    bool anyUnits = true;
};

// The cases that go through Wine's windows: strings of letters alone (many scripts, pairs and
// halves of pairs among them). Wine's x86-64 gdi32 faults while the edit box lays out some runs
// of arbitrary units, which Windows draws: seen with a Hebrew point before a maqaf (U+05B8
// U+05BE), the i686 build unharmed. The native fuzz keeps every unit.
inline constexpr Limits underWine{.anyUnits = false};

RegistryCase makeCase(std::uint64_t seed, Limits limits = {});

// The report the rules give for the case, with the given text standing for a password: UTF-8.
std::string expectedReport(const RegistryCase& c, std::string_view mask);

// What the report shows of a value, in UTF-8: a string's letters up to its first zero unit, each
// unit that is half of no surrogate pair as U+FFFD (as Windows converts it); of any other type
// the bytes up to the first zero byte, read in Windows Latin-1 (1252), the code page of the test
// prefixes.
std::string shownValue(const Value& value);

// The bytes the registry holds for a string of these UTF-16 units: little-endian, as stored.
std::string storedUnits(std::u16string_view units);
// Appends the letter in UTF-8.
void appendUtf8(std::string& text, char32_t letter);

// The fixed text the program shows for a non-empty password.
inline constexpr std::string_view programMask = "********";

// One line per key and value, for a failure message: names, types and sizes, not the bytes.
std::string describe(const RegistryCase& c);

// The registry types the generator uses (numbers as in winnt.h).
inline constexpr std::uint32_t REG_NONE_TYPE = 0, REG_SZ_TYPE = 1, REG_EXPAND_SZ_TYPE = 2,
                               REG_BINARY_TYPE = 3, REG_DWORD_TYPE = 4,
                               REG_DWORD_BIG_ENDIAN_TYPE = 5, REG_MULTI_SZ_TYPE = 7,
                               REG_RESOURCE_LIST_TYPE = 8, REG_QWORD_TYPE = 11;

// Whether a value of the type holds a string, which the registry keeps in UTF-16.
inline bool holdsString(std::uint32_t type) {
    return type == REG_SZ_TYPE || type == REG_EXPAND_SZ_TYPE || type == REG_MULTI_SZ_TYPE;
}

// Where two texts part, with a little of each around it, bytes that do not print as \xNN.
std::string firstDifference(const std::string& expected, const std::string& seen);

} // namespace fuzz
