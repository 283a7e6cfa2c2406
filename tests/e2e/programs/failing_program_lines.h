// Where the failing program's procedures are when they fail: the lines that its call levels
// show. The program checks them as it is compiled, so a change to it shows here.
#pragma once

namespace failingLine {
inline constexpr int throwException = 24;
inline constexpr int accessViolation = 30;
inline constexpr int integerDivision = 37;
inline constexpr int defineTwice = 50;
inline constexpr int deepest = 61;
inline constexpr int deeper = 65;
inline constexpr int action = 132;
inline constexpr int main = 142;
inline constexpr int beforeMainWindow = 122;
} // namespace failingLine

// How many levels of DEEP the processes failing together go through: enough writes per entry for
// two processes' entries to meet, had the log no lock.
inline constexpr int failingDepth = 100;
// The semaphore each of them releases when it is about to fail, and the event that lets them go.
inline constexpr char togetherReady[] = "fennoria-failing-ready";
inline constexpr char togetherGo[] = "fennoria-failing-go";
