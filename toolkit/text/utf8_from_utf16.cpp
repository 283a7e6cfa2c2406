#include "utf8_from_utf16.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace toolkit {

namespace {

// Four units a step while they are ASCII: large values are paths and names, ASCII as a rule,
// and Windows' own conversion under Wine costs a quarter of the registry's time on them.
constexpr std::size_t step = 4;
// A word's units lie in it lowest first, as on every machine that Windows and these tests run on.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t highBits = 0xFF80FF80FF80FF80u;

std::uint64_t unitsAt(const char16_t* units) {
    std::uint64_t word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

// Not zero exactly when one of the four units is zero.
std::uint64_t zeroUnitIn(std::uint64_t word) {
    return (word - 0x0001000100010001u) & ~word & 0x8000800080008000u;
}

// The low bytes of the word's four units, side by side.
void putLowBytes(char* out, std::uint64_t w) {
    const auto bytes = static_cast<std::uint32_t>((w & 0xFF) | (w >> 8 & 0xFF00) |
                                                  (w >> 16 & 0xFF0000) | (w >> 24 & 0xFF000000));
    std::memcpy(out, &bytes, sizeof bytes);
}

bool isHigh(char16_t unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}
bool isLow(char16_t unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}
bool pairAt(const char16_t* units, std::size_t at, std::size_t length) {
    return isHigh(units[at]) && at + 1 < length && isLow(units[at + 1]);
}

// The units' length up to the first zero, and the bytes their UTF-8 takes.
struct Measure {
    std::size_t units = 0, bytes = 0;
};

Measure measure(const char16_t* units, std::size_t count) {
    Measure m;
    std::size_t& at = m.units;
    while (at < count) {
        if (count - at >= step) {
            const std::uint64_t word = unitsAt(units + at);
            if (!(word & highBits) && !zeroUnitIn(word)) {
                at += step;
                m.bytes += step;
                continue;
            }
        }
        const char16_t unit = units[at];
        if (unit == 0)
            break;
        if (unit < 0x80) {
            m.bytes += 1;
        } else if (unit < 0x800) {
            m.bytes += 2;
        } else if (pairAt(units, at, count)) {
            m.bytes += 4;
            ++at;
        } else {
            m.bytes += 3; // a letter of the basic plane, or U+FFFD for half a pair
        }
        ++at;
    }
    return m;
}

char* put(char* out, char32_t letter) {
    if (letter < 0x80) {
        *out++ = static_cast<char>(letter);
    } else if (letter < 0x800) {
        *out++ = static_cast<char>(0xC0 | letter >> 6);
        *out++ = static_cast<char>(0x80 | (letter & 0x3F));
    } else if (letter < 0x10000) {
        *out++ = static_cast<char>(0xE0 | letter >> 12);
        *out++ = static_cast<char>(0x80 | (letter >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (letter & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | letter >> 18);
        *out++ = static_cast<char>(0x80 | (letter >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (letter >> 6 & 0x3F));
        *out++ = static_cast<char>(0x80 | (letter & 0x3F));
    }
    return out;
}

// Writes the UTF-8 of the measured units, which hold no zero.
void write(char* out, const char16_t* units, std::size_t length) {
    for (std::size_t at = 0; at < length;) {
        const char16_t unit = units[at];
        if (pairAt(units, at, length)) {
            out = put(out, 0x10000 + ((unit - 0xD800) << 10) + (units[at + 1] - 0xDC00));
            at += 2;
        } else {
            out = put(out, isHigh(unit) || isLow(unit) ? 0xFFFD : unit);
            ++at;
        }
    }
}

} // namespace

void appendUtf8AndWipe(std::string& text, char16_t* units, std::size_t count) {
    // One byte a unit first, as ASCII takes, narrowed while the units are found to be ASCII,
    // sixteen a step: a large value, ASCII as a rule, takes one pass over its units.
    const std::size_t start = text.size();
    text.resize(start + count);
    char* const out = text.data() + start;
    std::size_t ascii = 0;
    for (; count - ascii >= 4 * step; ascii += 4 * step) {
        // In registers, not in an array: an array's words went through the stack and came back
        // in halves that the processor cannot forward, which cost more than the whole step.
        const std::uint64_t w0 = unitsAt(units + ascii), w1 = unitsAt(units + ascii + step),
                            w2 = unitsAt(units + ascii + 2 * step),
                            w3 = unitsAt(units + ascii + 3 * step);
        if (((w0 | w1 | w2 | w3) & highBits) |
            (zeroUnitIn(w0) | zeroUnitIn(w1) | zeroUnitIn(w2) | zeroUnitIn(w3)))
            break;
        putLowBytes(out + ascii, w0);
        putLowBytes(out + ascii + step, w1);
        putLowBytes(out + ascii + 2 * step, w2);
        putLowBytes(out + ascii + 3 * step, w3);
        std::memset(units + ascii, 0, 4 * step * sizeof *units);
    }
    // From the first unit that is not ASCII, or a zero: measured, then written.
    const Measure rest = measure(units + ascii, count - ascii);
    text.resize(start + ascii + rest.bytes);
    write(text.data() + start + ascii, units + ascii, rest.units);
    std::memset(units + ascii, 0, (count - ascii) * sizeof *units);
}

} // namespace toolkit
