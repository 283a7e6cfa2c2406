/*
 * Checks the texts made for a failure, mostly against literal bytes: the message built from an
 * error record, the log's header and lines, and the entry and stop texts that add the call levels.
 * It also checks which handling a record gets and that a zero divisor reaches the installed
 * handler. Message and handling cases start from one complete record and alter fields of a copy,
 * so a row shows just what differs. Log entries are joined by a helper that sends every line
 * through the log's own line function. The division test alone leaves state behind, in a global
 * record.
 */
#include "error_log_text.h"
#include "error_record.h"
#include "failure_limits.h"

#include <gtest/gtest.h>

namespace {

using std::int64_t;

// FileName and CanDefault are not given here, so they keep the record's own defaults; the cases
// that need them set them.
ErrorRecord argumentError() {
    return {.Severity = int64_t{2},
            .GenCode = int64_t{1},
            .SubSystem = "BASE",
            .SubCode = int64_t{1081},
            .Description = "Argument error",
            .Operation = "+",
            .OsCode = int64_t{0}};
}

struct MessageCase {
    const char* what;
    ErrorRecord record;
    const char* message; // with the operating system's code, as shown
};

TEST(ErrorMessage, TableOfRecords) {
    // Each call alters a fresh record, so no row's change can leak into another.
    auto with = [](auto change) {
        ErrorRecord record = argumentError();
        change(record);
        return record;
    };
    // A missing or wrongly typed field never stops the message: severity falls back to Warning,
    // subsystem and subcode to three question marks, and a description is dropped together with
    // its two leading blanks. An empty description is still a text, so its blanks stay before the
    // colon. The backslashes between question marks keep two of them and a slash from being read
    // as a trigraph, which would become a backslash.
    const MessageCase cases[] = {
        {"all fields", argumentError(), "Error BASE/1081  Argument error: +"},
        {"severity 1", with([](ErrorRecord& r) { r.Severity = int64_t{1}; }),
         "Warning BASE/1081  Argument error: +"},
        {"severity missing", with([](ErrorRecord& r) { r.Severity = {}; }),
         "Warning BASE/1081  Argument error: +"},
        {"severity a text", with([](ErrorRecord& r) { r.Severity = "3"; }),
         "Warning BASE/1081  Argument error: +"},
        {"subsystem not a text", with([](ErrorRecord& r) { r.SubSystem = int64_t{7}; }),
         "Error ?\?\?/1081  Argument error: +"},
        {"subsystem missing", with([](ErrorRecord& r) { r.SubSystem = {}; }),
         "Error ?\?\?/1081  Argument error: +"},
        {"subcode not a number", with([](ErrorRecord& r) { r.SubCode = "1081"; }),
         "Error BASE/???  Argument error: +"},
        {"description missing", with([](ErrorRecord& r) { r.Description = {}; }),
         "Error BASE/1081: +"},
        {"description not a text", with([](ErrorRecord& r) { r.Description = true; }),
         "Error BASE/1081: +"},
        {"description an empty text", with([](ErrorRecord& r) { r.Description = ""; }),
         "Error BASE/1081  : +"},
        {"file name over operation", with([](ErrorRecord& r) { r.FileName = "C:\\A<&>.dbf"; }),
         "Error BASE/1081  Argument error: C:\\A<&>.dbf"},
        {"blank file name", with([](ErrorRecord& r) { r.FileName = " \t\r\n"; }),
         "Error BASE/1081  Argument error: +"},
        {"blank operation", with([](ErrorRecord& r) {
             // With file name and operation both blank, the colon that would introduce them goes
             // too.
             r.FileName = "";
             r.Operation = "  ";
         }),
         "Error BASE/1081  Argument error"},
        {"operation not a text", with([](ErrorRecord& r) { r.Operation = int64_t{43}; }),
         "Error BASE/1081  Argument error"},
        {"DOS error", with([](ErrorRecord& r) { r.OsCode = int64_t{2}; }),
         "Error BASE/1081  Argument error: + (DOS Error 2)"},
        {"DOS error not a number", with([](ErrorRecord& r) { r.OsCode = "2"; }),
         "Error BASE/1081  Argument error: +"},
        {"nothing at all", ErrorRecord{}, "Warning ?\?\?/???"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shownMessage(c.record), c.message);
        std::string withoutOsCode = c.message;
        // ERRORMESSAGE leaves out the operating system's code, so its expected text is the shown
        // one cut before that suffix. Without a suffix, find gives npos and substr keeps the whole
        // text.
        withoutOsCode = withoutOsCode.substr(0, withoutOsCode.find(" (DOS Error "));
        EXPECT_EQ(ERRORMESSAGE(c.record), withoutOsCode);
    }
}

// The failure's message is cut at its first shownMessageLimit bytes whatever field is long; the
// error text itself is not.
TEST(ErrorMessage, ShownMessageIsCutAtItsLimit) {
    const std::string longText(toolkit::shownMessageLimit * 25, 'd');
    // The first record overflows in its description. The second does so already in its subsystem,
    // so the cut comes before the file name and the code, and neither gets room of its own.
    for (ErrorRecord record : {ErrorRecord{.Severity = std::int64_t{2},
                              .SubSystem = "BASE",
                              .SubCode = std::int64_t{1},
                              .Description = longText},
                               ErrorRecord{.Severity = std::int64_t{2},
                               .SubSystem = longText,
                               .SubCode = std::int64_t{1},
                               .FileName = longText,
                               .OsCode = std::int64_t{5}}}) {
        const std::string message = shownMessage(record);
        // Exactly the limit: no mark of the cut is added on top.
        EXPECT_EQ(message.size(), toolkit::shownMessageLimit);
        EXPECT_EQ(message, ERRORMESSAGE(record).substr(0, toolkit::shownMessageLimit));
    }
    // The head "Error BASE/1" and two blanks take 14 bytes and the code's suffix another 14, so
    // the shown message has limit - 96 + 28 = limit - 68 bytes and must come out whole.
    const ErrorRecord shortOne{.Severity = std::int64_t{2},
                               .SubSystem = "BASE",
                               .SubCode = std::int64_t{1},
                               // Short of the limit by more than the text's head and the code.
                               .Description = std::string(toolkit::shownMessageLimit - 96, 'd'),
                               .OsCode = std::int64_t{5}};
    EXPECT_EQ(shownMessage(shortOne), ERRORMESSAGE(shortOne) + " (DOS Error 5)");
}

TEST(ErrorDefaults, FirstMatchingRowDecides) {
    struct Case {
        // A value of {} is a missing field, which is not the same as false or zero.
        FieldValue genCode, osCode, canDefault;
        Handling handling;
    };
    // GenCode 5 answers zero whatever the other two hold. 21 needs OsCode 32 and CanDefault true
    // together, while 40 needs only CanDefault true. A missing CanDefault counts as false, and a
    // GenCode of the text "5" matches no row, so both end as Fatal.
    const Case cases[] = {
        {int64_t{5}, int64_t{0}, false, Handling::AnswerZero},
        {int64_t{5}, int64_t{32}, true, Handling::AnswerZero},
        {int64_t{21}, int64_t{32}, true, Handling::NetworkDefault},
        {int64_t{21}, int64_t{32}, false, Handling::Fatal},
        {int64_t{21}, int64_t{32}, {}, Handling::Fatal},
        {int64_t{21}, int64_t{2}, true, Handling::Fatal},
        {int64_t{40}, int64_t{0}, true, Handling::NetworkDefault},
        {int64_t{40}, int64_t{0}, false, Handling::Fatal},
        {"5", int64_t{0}, true, Handling::Fatal},
        {{}, int64_t{0}, true, Handling::Fatal},
        {int64_t{1}, int64_t{0}, true, Handling::Fatal},
    };
    for (const Case& c : cases) {
        ErrorRecord record = argumentError();
        record.GenCode = c.genCode;
        record.OsCode = c.osCode;
        record.CanDefault = c.canDefault;
        EXPECT_EQ(defaultHandling(record), c.handling) << shownMessage(record);
    }
}

// Written by answerZero and read once divide has returned; a copy, because the handler is only
// lent a reference.
ErrorRecord lastRaised;
HandlerAnswer answerZero(const ErrorRecord& record) {
    lastRaised = record;
    return int64_t{0};
}

TEST(Division, ZeroDivisorAsksTheHandlerAndYieldsItsAnswer) {
    installErrorHandler(answerZero);
    EXPECT_EQ(divide(7, 0), 0.0);
    // In the table above only GenCode 5 gives AnswerZero, so this also pins the code that divide
    // puts in its record.
    EXPECT_EQ(defaultHandling(lastRaised), Handling::AnswerZero);
    EXPECT_EQ(shownMessage(lastRaised), "Error BASE/1340  Zero divisor: /");
    // The handler would otherwise stay installed for the tests that run after this one in the same
    // process.
    installErrorHandler(nullptr);
}

TEST(ErrorLog, HeaderBytes) {
    const std::string style =
        "<style> body{ font-family: sans-serif;background-color: #ffffff;font-size: 75%;color: "
        "#000000;}h1{font-family: sans-serif;font-size: 150%;color: #0000cc;font-weight: "
        "bold;background-color: #f0f0f0;}.updated{font-family: sans-serif;color: "
        "#cc0000;font-size: 110%;}.normaltext{font-family: sans-serif;font-size: 100%;color: "
        "#000000;font-weight: normal;text-transform: none;text-decoration: none;}</style>";
    // Stops here if the literal pieced together above has lost or gained a character, before the
    // longer comparison fails less clearly.
    ASSERT_EQ(style.size(), 402u);
    EXPECT_EQ(logTitle(), "Fennoria Runtime 1.0 - Fennoria Toolkit Errorlog File");
    // The title goes in twice, and its markup characters are not escaped.
    EXPECT_EQ(logHeader("T <&>"), "<HTML><HEAD><TITLE>T <&></TITLE></HEAD>" + style +
                                      "<BODY>\r\n<H1 Align=Center>T <&></H1><BR>\r\n");
}

TEST(ErrorLog, LineLosesTrailingSpacesOnly) {
    EXPECT_EQ(logLine("text"), "text<BR>\r\n");
    EXPECT_EQ(logLine("text   "), "text<BR>\r\n");
    // Only spaces are trimmed: the last one goes, but the tab before it ends the trimming and
    // stays.
    EXPECT_EQ(logLine("  a b \t "), "  a b \t<BR>\r\n");
    // A line that brings its own line end keeps it, so call lines in the log carry two, as the
    // layouts below show.
    EXPECT_EQ(logLine("Called from X(1)\r\n"), "Called from X(1)\r\n<BR>\r\n");
    EXPECT_EQ(logLine("   "), "<BR>\r\n");
    EXPECT_EQ(logLine(""), "<BR>\r\n");
}

TEST(ErrorLog, DateIsMonthDayYearAndTimeIs24Hour) {
    // The time's fields run from year down to second; the year is cut to two digits and each part
    // padded to two.
    EXPECT_EQ(logDate({2007, 11, 14, 23, 5, 9}), "11/14/07");
    EXPECT_EQ(logTime({2007, 11, 14, 23, 5, 9}), "23:05:09");
    EXPECT_EQ(logDate({2000, 1, 2, 0, 0, 0}), "01/02/00");
    EXPECT_EQ(logTime({2000, 1, 2, 0, 0, 0}), "00:00:00");
}

// Gives the bytes of one whole entry: its lines as the log writes them, then the closing rule.
std::string asWritten(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += logLine(line);
    return bytes + std::string(logRule);
}

// Innermost level first, the order in which the call lines are printed.
const std::vector<CallLevel> buttonLevels{
    {"FAIL_HERE", 12}, {"(b)MAIN", 30}, {"_ACTIVATEWINDOW", 0}, {"MAIN", 41}};
// Fixed, so that the entries can be compared as literals; its single-digit parts show the padding.
const LocalTime someTime{2024, 3, 7, 8, 9, 10};

TEST(ErrorEntry, Layout) {
    // The message's trailing blank survives because the closing paragraph tag follows it on the
    // same line, leaving logLine no space to trim.
    EXPECT_EQ(asWritten(errorEntryLines("Error C++/1  a <b> & c ", buttonLevels, someTime)),
              "<p class=\"updated\">Date:03/07/24  Time: 08:09:10<BR>\r\n"
              "Error C++/1  a <b> & c </p><BR>\r\n"
              "Called from FAIL_HERE(12)\r\n<BR>\r\n"
              "Called from (b)MAIN(30)\r\n<BR>\r\n"
              "Called from _ACTIVATEWINDOW(0)\r\n<BR>\r\n"
              "Called from MAIN(41)\r\n<BR>\r\n"
              "<HR>\r\n");
    // The stop text is plain: no date or tags, an empty line after the message and one line end
    // per level.
    EXPECT_EQ(errorStopText("Error X/1", buttonLevels), "Error X/1\r\n\r\n"
                                                        "Called from FAIL_HERE(12)\r\n"
                                                        "Called from (b)MAIN(30)\r\n"
                                                        "Called from _ACTIVATEWINDOW(0)\r\n"
                                                        "Called from MAIN(41)\r\n");
}

TEST(ErrorEntry, ToolkitLayout) {
    const std::vector<CallLevel> levels{{"_DEFINEWINDOW", 0}, {"MAIN", 9}};
    // Here nothing follows the message on its line, so its two trailing blanks are gone from the
    // entry.
    EXPECT_EQ(asWritten(toolkitEntryLines("Window: W already defined. Program Terminated  ", levels,
                                          someTime)),
              "Date:03/07/24  Time: 08:09:10<BR>\r\n"
              "Error: Fennoria Runtime 1.0 Fennoria Toolkit 1.0<BR>\r\n"
              "Window: W already defined. Program Terminated<BR>\r\n"
              "Called from _DEFINEWINDOW(0)\r\n<BR>\r\n"
              "Called from MAIN(9)\r\n<BR>\r\n"
              "<HR>\r\n");
    // Unlike the log entry, the stop text names the versions without "Error: " in front.
    EXPECT_EQ(toolkitStopText("M", levels),
              "Fennoria Runtime 1.0 Fennoria Toolkit 1.0\r\nM\r\n\r\n"
              "Called from _DEFINEWINDOW(0)\r\nCalled from MAIN(9)\r\n");
}

TEST(ErrorEntry, CallLinesEndAtTheFirstLevelWithoutName) {
    // The empty name ends the list, so B is left out although it has a name and a line.
    EXPECT_EQ(callLines({{"A", 1}, {"", 0}, {"B", 2}}),
              std::vector<std::string>{"Called from A(1)\r\n"});
    // Without levels, the message and the empty line after it remain.
    EXPECT_EQ(errorStopText("M", {}), "M\r\n\r\n");
}

} // namespace
