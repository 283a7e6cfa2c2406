/*
 * Builds the error log's HTML header and lines, and the plain texts shown when the program stops,
 * without writing anything itself. Entry functions return bare lines, which still have to pass
 * through logLine for trimming and their "<BR>"; stop texts come back whole. Both take their calls
 * from callLines, so log and stop text list the same levels.
 */
#include "error_log_text.h"

#include <string>

namespace {

constexpr std::string_view styleBlock =
    "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: "
    "#000000;}h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: "
    "bold;background-color: #f0f0f0;}.updated{font-family: sans-serif;color: #cc0000;font-size: "
    "110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: #000000;font-weight: "
    "normal;text-transform: none;text-decoration: none;}</style>";
// Header bytes are fixed, so an edit to the style has to change this count as well.
static_assert(styleBlock.size() == 402);

// As printf's "%02d", without printf, which would bring its whole formatter (about 25 KB).
std::string twoDigits(int value) {
    // The remainder cuts a year to two digits: 2007 gives 7, then "07".
    const std::string digits = std::to_string(value % 100);
    return digits.size() < 2 ? '0' + digits : digits;
}

std::string twoDigits(int a, char separator1, int b, char separator2, int c) {
    return twoDigits(a) + separator1 + twoDigits(b) + separator2 + twoDigits(c);
}

std::string dateAndTime(const LocalTime& time) {
    return logDate(time) + "  Time: " + logTime(time);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line;
    return text;
}

} // namespace

std::string TOOLKITVERSION() {
    return std::string(runtimeName) + " Fennoria Toolkit 1.0";
}

std::string logTitle() {
    return std::string(runtimeName) + " - Fennoria Toolkit Errorlog File";
}

std::string logHeader(std::string_view title) {
    std::string header = "<HTML><HEAD><TITLE>";
    // The title is inserted as it is, with no escaping of markup characters.
    header += title;
    header += "</TITLE></HEAD>";
    header += styleBlock;
    header += "<BODY>\r\n<H1 Align=Center>";
    header += title;
    header += "</H1><BR>\r\n";
    return header;
}

std::string logLine(std::string_view text) {
    // For empty or all-blank text the search gives npos, and length 0 is taken instead. For "text
    // " it gives 3, so 4 bytes stay.
    const std::size_t end = text.find_last_not_of(' ');
    std::string line(text.substr(0, end == std::string_view::npos ? 0 : end + 1));
    line += "<BR>\r\n";
    return line;
}

std::string logDate(const LocalTime& t) {
    return twoDigits(t.month, '/', t.day, '/', t.year);
}

std::string logTime(const LocalTime& t) {
    return twoDigits(t.hour, ':', t.minute, ':', t.second);
}

std::vector<std::string> callLines(const std::vector<CallLevel>& levels) {
    std::vector<std::string> lines;
    for (const CallLevel& level : levels) {
        // A level without a name ends the chain, even if named ones follow.
        if (level.name.empty())
            break;
        // The line brings its own CR LF, which the stop texts rely on, as joined adds no
        // separators.
        lines.push_back("Called from " + std::string(level.name) + "(" +
                        std::to_string(level.line) + ")\r\n");
    }
    return lines;
}

std::vector<std::string> errorEntryLines(std::string_view message,
                                         const std::vector<CallLevel>& levels,
                                         const LocalTime& time) {
    // The paragraph opens on the date line and closes after the message, so the two lines must
    // stay adjacent and in this order.
    std::vector<std::string> lines{"<p class=\"updated\">Date:" + dateAndTime(time),
                                   std::string(message) + "</p>"};
    // The temporary vector lives until the loop ends, so its strings can be moved out.
    for (std::string& line : callLines(levels))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> toolkitEntryLines(std::string_view message,
                                           const std::vector<CallLevel>& levels,
                                           const LocalTime& time) {
    // No paragraph tags here: the message ends its line, and logLine will trim its trailing
    // blanks.
    std::vector<std::string> lines{"Date:" + dateAndTime(time), "Error: " + TOOLKITVERSION(),
                                   std::string(message)};
    for (std::string& line : callLines(levels))
        lines.push_back(std::move(line));
    return lines;
}

std::string errorStopText(std::string_view message, const std::vector<CallLevel>& levels) {
    return std::string(message) + "\r\n\r\n" + joined(callLines(levels));
}

std::string toolkitStopText(std::string_view message, const std::vector<CallLevel>& levels) {
    return TOOLKITVERSION() + "\r\n" + std::string(message) + "\r\n\r\n" +
           joined(callLines(levels));
}
