/*
 * Turns the record of one runtime failure into a choice of handling and a line of text, and passes
 * the record to the one installed handler. Failures, those of divide included, go through
 * raiseError; a handler can ask defaultHandling whether a quiet answer will do and shownMessage
 * for the text to show. Fields are read through helpers that tolerate a missing or unexpected
 * type, so a badly filled record still gets both. The handler pointer is the only state kept here
 * and must be set before the first failure.
 */
#include "error_record.h"

#include "failure_limits.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace {

ErrorHandler installedHandler = nullptr;

const std::string* textOf(const FieldValue& field) {
    return std::get_if<std::string>(&field);
}

const std::int64_t* numberOf(const FieldValue& field) {
    return std::get_if<std::int64_t>(&field);
}

// False for a missing field or one of another type, so such a field matches no default and the
// record falls through to Fatal.
bool numberIs(const FieldValue& field, std::int64_t value) {
    const std::int64_t* number = numberOf(field);
    return number && *number == value;
}

bool isTrue(const FieldValue& field) {
    const bool* logical = std::get_if<bool>(&field);
    return logical && *logical;
}

// A text that holds more than blanks; any other kind of value has nothing to show as text.
bool isShownText(const FieldValue& field) {
    const std::string* text = textOf(field);
    return text && text->find_first_not_of(" \t\r\n") != std::string::npos;
}

} // namespace

Handling defaultHandling(const ErrorRecord& record) {
    if (numberIs(record.GenCode, genCodeZeroDivision))
        return Handling::AnswerZero;
    if (numberIs(record.GenCode, genCodeOpen) && numberIs(record.OsCode, osCodeSharingViolation) &&
        isTrue(record.CanDefault))
        return Handling::NetworkDefault;
    if (numberIs(record.GenCode, genCodeAppendLock) && isTrue(record.CanDefault))
        return Handling::NetworkDefault;
    return Handling::Fatal;
}

namespace {

// The error text with each text field cut at the limit given.
std::string messageOf(const ErrorRecord& record, std::size_t limit) {
    const auto cut = [limit](const std::string& text) {
        return std::string_view(text).substr(0, limit);
    };
    const std::int64_t* severity = numberOf(record.Severity);
    std::string text = severity && *severity > 1 ? "Error " : "Warning ";
    const std::string* subSystem = textOf(record.SubSystem);
    text += subSystem ? cut(*subSystem) : "???";
    const std::int64_t* subCode = numberOf(record.SubCode);
    text += '/';
    text += subCode ? std::to_string(*subCode) : "???";
    if (const std::string* description = textOf(record.Description)) {
        text += "  ";
        text += cut(*description);
    }
    // A file name wins over the operation; a blank one counts as absent. The record raised by
    // divide has none and gives "Error BASE/1340  Zero divisor: /".
    if (isShownText(record.FileName)) {
        text += ": ";
        text += cut(*textOf(record.FileName));
    } else if (isShownText(record.Operation)) {
        text += ": ";
        text += cut(*textOf(record.Operation));
    }
    return text;
}

} // namespace

std::string ERRORMESSAGE(const ErrorRecord& record) {
    return messageOf(record, std::string::npos);
}

std::string shownMessage(const ErrorRecord& record) {
    std::string text = messageOf(record, toolkit::shownMessageLimit);
    const std::int64_t* osCode = numberOf(record.OsCode);
    if (osCode && *osCode != 0)
        text += " (DOS Error " + std::to_string(*osCode) + ")";
    // Several fields, each within the limit, can together exceed it, so the joined text is cut
    // again, the system's code at its end going first. The min keeps resize from padding a shorter
    // text with null characters.
    text.resize(std::min(text.size(), toolkit::shownMessageLimit));
    return text;
}

void installErrorHandler(ErrorHandler handler) {
    installedHandler = handler;
}

HandlerAnswer raiseError(const ErrorRecord& record) {
    if (!installedHandler)
        std::terminate(); // a failure before start-up has nobody to handle it
    return installedHandler(record);
}

double divide(double dividend, double divisor) {
    // Negative zero equals 0 and goes to the handler; a NaN divisor does not and is divided as
    // usual.
    if (divisor != 0)
        return dividend / divisor;
    const HandlerAnswer answer = raiseError({.Severity = std::int64_t{2},
                                             .GenCode = genCodeZeroDivision,
                                             .SubSystem = "BASE",
                                             .SubCode = std::int64_t{1340},
                                             .Description = "Zero divisor",
                                             .Operation = "/",
                                             .OsCode = std::int64_t{0},
                                             .CanDefault = false});
    const std::int64_t* number = std::get_if<std::int64_t>(&answer);
    // A logical answer holds no number and counts as 0.
    return number ? static_cast<double>(*number) : 0;
}
