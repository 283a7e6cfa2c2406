// Where the failing program's procedures are when they fail: the lines that its call levels
// show. The program checks them as it is compiled, so a change to it shows here.
#pragma once

namespace failingLine {
inline constexpr int throwException = 23;
inline constexpr int accessViolation = 29;
inline constexpr int integerDivision = 36;
inline constexpr int defineTwice = 49;
inline constexpr int deepest = 60;
inline constexpr int deeper = 64;
inline constexpr int action = 92;
inline constexpr int main = 96;
} // namespace failingLine

// How many levels of DEEP the concurrent failures go through: enough writes per entry for two
// processes' entries to meet, had the log no lock.
inline constexpr int failingDepth = 100;
