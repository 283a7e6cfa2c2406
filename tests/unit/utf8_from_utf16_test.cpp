// UTF-16 as Windows holds strings, to the program's UTF-8: cut at the first zero unit, halves of
// pairs as U+FFFD, ASCII units many a step, every unit wiped.
#include "registry_case.h"
#include "utf8_from_utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The UTF-8 appended to before; the units given are wiped, every one.
std::string converted(std::u16string units, std::string before = {}) {
    toolkit::appendUtf8AndWipe(before, units.data(), units.size());
    EXPECT_EQ(units, std::u16string(units.size(), u'\0')) << "units left unwiped";
    return before;
}

// What the reference model of the report shows for a string of these units.
std::string shownByTheModel(const std::u16string& units) {
    return fuzz::shownValue({"", fuzz::REG_SZ_TYPE, fuzz::storedUnits(units)});
}

struct UnitsCase {
    const char* name;
    std::u16string units;
    std::string utf8;
};

void PrintTo(const UnitsCase& c, std::ostream* out) {
    *out << c.name;
}

const UnitsCase unitsCases[] = {
    {"Empty", u"", ""},
    {"Ascii", u"C:\\Fennoria 6", "C:\\Fennoria 6"},
    {"TwoBytes", u"M\u00FCller \u0141\u00F3d\u017A", "M\u00FCller \u0141\u00F3d\u017A"},
    {"ThreeBytes", u"\u20AC \u5831\u544A \uFFFF", "\u20AC \u5831\u544A \uFFFF"},
    {"Pair", u"x\U0001F600y", "x\U0001F600y"},
    {"HighAlone", {u'a', char16_t(0xD83D), u'b'}, "a\uFFFDb"},
    {"HighAtTheEnd", {u'a', char16_t(0xD83D)}, "a\uFFFD"},
    {"LowAlone", {char16_t(0xDE00), u'b'}, "\uFFFDb"},
    {"TwoHighsThenALow",
     {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)},
     "\uFFFD\U0001F600"},
    {"HighBeforeTheZero", {char16_t(0xD83D), u'\0', char16_t(0xDE00)}, "\uFFFD"},
    {"UpToTheFirstZero", {u'a', u'b', u'\0', u'c', u'\0'}, "ab"},
    {"ZeroFirst", {u'\0', u'a'}, ""},
};

class Units : public testing::TestWithParam<UnitsCase> {};

TEST_P(Units, BecomeTheirUtf8) {
    EXPECT_EQ(converted(GetParam().units), GetParam().utf8);
    EXPECT_EQ(converted(GetParam().units, "kept "), "kept " + GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Utf8FromUtf16, Units, testing::ValuesIn(unitsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every length up to past two steps of the sixteen-unit path, with a unit of each kind at every
// place: the steps and the units between them agree.
TEST(Utf8FromUtf16, EveryPlaceOfEveryKindOfUnit) {
    const char16_t odd[] = {u'\0',
                            u'\u007F',
                            u'\u0080',
                            u'\u07FF',
                            u'\u0800',
                            char16_t(0xD800),
                            char16_t(0xDBFF),
                            char16_t(0xDC00),
                            char16_t(0xDFFF),
                            u'\uFFFF'};
    for (std::size_t size = 0; size <= 40; ++size) {
        const std::u16string whole(size, u'a');
        EXPECT_EQ(converted(whole), std::string(size, 'a'));
        for (std::size_t at = 0; at < size; ++at) {
            for (char16_t unit : odd) {
                std::u16string units = whole;
                units[at] = unit;
                SCOPED_TRACE(testing::Message()
                             << "size " << size << ", unit " << int(unit) << " at " << at);
                EXPECT_EQ(converted(units), shownByTheModel(units));
                if (at + 1 < size) { // a pair at every place
                    units[at] = char16_t(0xD83D);
                    units[at + 1] = char16_t(0xDE00);
                    EXPECT_EQ(converted(units), shownByTheModel(units));
                }
            }
        }
    }
}

TEST(Utf8FromUtf16, RandomUnitsAsTheModelShowsThem) {
    fuzz::Rng rng(20270102);
    for (int round = 0; round < 20000; ++round) {
        std::u16string units(rng.below(40), u'\0');
        for (char16_t& unit : units) {
            const auto roll = rng.below(100);
            unit = static_cast<char16_t>(roll < 50   ? 1 + rng.below(0x7F)
                                         : roll < 70 ? 0xD800 + rng.below(0x800)
                                         : roll < 72 ? 0
                                                     : rng.below(0x10000));
        }
        ASSERT_EQ(converted(units), shownByTheModel(units)) << "round " << round;
    }
}

} // namespace
