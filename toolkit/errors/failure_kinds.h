// What the handling says about failures that the runtime and the machine raise, free of any
// Windows header.
#pragma once

#include <cstdint>
#include <string_view>

// A short English description of a Windows exception code; "Unknown exception" for a code
// missing from the table.
std::string_view exceptionDescription(std::uint32_t code);

// The runtime's own ends, each a SubCode of its subsystem.
namespace runtimeEnd {
inline constexpr std::string_view cxx = "C++";
inline constexpr std::int64_t exception = 1;        // an exception nobody caught, with its text
inline constexpr std::int64_t unknownException = 2; // one that is not a std::exception
inline constexpr std::int64_t terminate = 3;
inline constexpr std::int64_t pureVirtualCall = 4;
inline constexpr std::string_view crt = "CRT";
inline constexpr std::int64_t abort = 1;
inline constexpr std::int64_t invalidParameter = 2;
} // namespace runtimeEnd
