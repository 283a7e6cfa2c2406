// The runtime error record and what the handler makes of it, free of any Windows header.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

// A field as its raiser filled it: missing, or a number, a text or a logical, whatever the
// field is meant to hold.
using FieldValue = std::variant<std::monostate, std::int64_t, std::string, bool>;

// The description of one failure. The handler reads these fields and no others.
struct ErrorRecord {
    FieldValue Severity{};    // greater than 1: an error; otherwise a warning
    FieldValue GenCode{};     // the generic code, shared by every subsystem
    FieldValue SubSystem{};   // who raised it, for example "BASE"
    FieldValue SubCode{};     // its number within the subsystem
    FieldValue Description{}; // for example "Argument error"
    FieldValue FileName{};    // the file involved, if any
    FieldValue Operation{};   // the operation or operator that failed, if any
    FieldValue OsCode{};      // the operating system's error code, 0 for none
    FieldValue CanDefault{};  // a default action may replace the handling
};

inline constexpr std::int64_t genCodeZeroDivision = 5;
inline constexpr std::int64_t genCodeOpen = 21;
inline constexpr std::int64_t genCodeAppendLock = 40;
inline constexpr std::int64_t osCodeSharingViolation = 32;

enum class Handling {
    AnswerZero,     // the failed division yields 0 and the program goes on
    NetworkDefault, // the open fails quietly: the network-error flag is set, the answer is false
    Fatal,          // logged, shown, and the end of the program
};

// The handler's defaults, first matching case first.
Handling defaultHandling(const ErrorRecord& record);

// The one-line error text.
std::string ERRORMESSAGE(const ErrorRecord& record);
// The error text with the operating system's code, as the log and the stop message show it: cut
// at its first toolkit::shownMessageLimit bytes, and each field cut before it is joined, so that
// a failure is handled within the memory set aside for it whatever the record holds
// (docs/failure-path.md).
std::string shownMessage(const ErrorRecord& record);

// What a handler answers when a default replaces the handling: the number 0, or false.
using HandlerAnswer = std::variant<std::int64_t, bool>;
using ErrorHandler = HandlerAnswer (*)(const ErrorRecord&);

// The one handler of every runtime failure; until one is installed a failure terminates.
void installErrorHandler(ErrorHandler handler);
HandlerAnswer raiseError(const ErrorRecord& record);

// The runtime's division: a zero divisor asks the handler, whose answer is the result.
double divide(double dividend, double divisor);
