// The texts of the runtime error handling: the log's header and entries, the stop message and the
// toolkit's version, free of any Windows header.
#pragma once

#include "call_levels.h"

#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view runtimeName = "Fennoria Runtime 1.0";
inline constexpr std::string_view logFileName = "ErrorLog.Htm";
inline constexpr std::string_view logRule = "<HR>\r\n";

// The toolkit's version text: the runtime, then the toolkit's own version.
std::string TOOLKITVERSION();
std::string logTitle();
// What a newly created log begins with, before its first rule.
std::string logHeader(std::string_view title);
// A line of the log as written: the text without trailing spaces, then "<BR>" and CR LF.
std::string logLine(std::string_view text);

struct LocalTime {
    int year, month, day, hour, minute, second;
};
std::string logDate(const LocalTime& t); // mm/dd/yy, whatever the locale
std::string logTime(const LocalTime& t); // hh:mm:ss, 24-hour clock

// One "Called from NAME(LINE)" line with its CR LF per level, innermost first, up to the first
// level without a name.
std::vector<std::string> callLines(const std::vector<CallLevel>& levels);

// The texts of an entry, each to be written as a log line, before the closing rule.
std::vector<std::string> errorEntryLines(std::string_view message,
                                         const std::vector<CallLevel>& levels,
                                         const LocalTime& time);
std::vector<std::string> toolkitEntryLines(std::string_view message,
                                           const std::vector<CallLevel>& levels,
                                           const LocalTime& time);

std::string errorStopText(std::string_view message, const std::vector<CallLevel>& levels);
std::string toolkitStopText(std::string_view message, const std::vector<CallLevel>& levels);
