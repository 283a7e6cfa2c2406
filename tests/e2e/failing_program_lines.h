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
inline constexpr int action = 110;
inline constexpr int main = 114;
inline constexpr int beforeMainWindow = 100;
} // namespace failingLine

// How many levels of DEEP the processes failing together go through: enough writes per entry for
// two processes' entries to meet, had the log no lock.
inline constexpr int failingDepth = 100;
// The semaphore each of them releases when it is about to fail, and the event that lets them go.
inline constexpr char togetherReady[] = "fennoria-failing-ready";
inline constexpr char togetherGo[] = "fennoria-failing-go";
