#include "error_handler.h"

#include "call_levels.h"
#include "dispatch_guard.h"
#include "error_log.h"
#include "error_log_text.h"
#include "misuse.h"

#include <exception>
#include <string>
#include <vector>
#include <windows.h>

bool NETERR = false;

namespace {

LocalTime now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void writeEntry(const std::vector<std::string>& lines) {
    // The lock is held for the whole entry and released before the stop message, which may
    // stay up for long: another process that fails meanwhile writes its entry at once.
    toolkit::LogFile log = HTML_ERRORLOG();
    for (const std::string& line : lines)
        HTML_LINETEXT(log, line);
    HTML_LINE(log);
}

// For the failures that cannot go on: the handler reports them and does not return.
[[noreturn]] void raiseFatal(const ErrorRecord& record) {
    raiseError(record);
    ExitProcess(0);
}

ErrorRecord escapedExceptionRecord() {
    ErrorRecord record{.Severity = std::int64_t{2}, .SubSystem = "C++", .OsCode = std::int64_t{0}};
    try {
        throw;
    } catch (const std::exception& e) {
        record.SubCode = std::int64_t{1};
        record.Description = e.what();
    } catch (...) {
        record.SubCode = std::int64_t{2};
        record.Description = "Unknown exception";
    }
    return record;
}

const char* accessOf(const EXCEPTION_RECORD& e) {
    if (e.NumberParameters < 1)
        return "";
    switch (e.ExceptionInformation[0]) {
    case 0:
        return "read";
    case 1:
        return "write";
    default:
        return "execute";
    }
}

// Runs before any unwinding, so the call levels are still those of the failure.
LONG WINAPI unhandledFailure(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD& e = *info->ExceptionRecord;
    ErrorRecord record{.Severity = std::int64_t{2},
                       .SubSystem = "WIN32",
                       .SubCode = std::int64_t{e.ExceptionCode},
                       .OsCode = std::int64_t{0}};
    switch (e.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION:
        record.Description = "Access violation";
        record.Operation = accessOf(e);
        break;
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        // A machine division cannot be given a result: reported, unlike the runtime's division.
        record.Description = "Integer division by zero";
        record.Operation = "/";
        break;
    default:
        return EXCEPTION_CONTINUE_SEARCH;
    }
    raiseFatal(record);
}

} // namespace

void installRuntimeErrorHandler() {
    installErrorHandler(DEFERROR);
    SetUnhandledExceptionFilter(unhandledFailure);
}

HandlerAnswer DEFERROR(const ErrorRecord& record) {
    switch (defaultHandling(record)) {
    case Handling::AnswerZero:
        return std::int64_t{0};
    case Handling::NetworkDefault:
        NETERR = true;
        return false;
    case Handling::Report:
        break;
    }
    const std::vector<CallLevel> levels = currentLevels();
    const LocalTime time = now();
    const std::string message = reportMessage(record);
    writeEntry(errorEntryLines(message, levels, time));
    SHOWERROR(errorStopText(message, levels));
}

void SHOWERROR(std::string_view text) {
    // The program opens no data tables: there is nothing to close first.
    MessageBoxA(GetActiveWindow(), std::string(text).c_str(), "Program Error",
                MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL);
    ExitProcess(0); // at once: no exit procedure, no further window message
}

void MSGMINIGUIERROR(std::string_view message) {
    const std::vector<CallLevel> levels = currentLevels();
    writeEntry(toolkitEntryLines(message, levels, now()));
    SHOWERROR(toolkitStopText(message, levels));
}

namespace toolkit {

void reportEscapedException() {
    raiseFatal(escapedExceptionRecord());
}

} // namespace toolkit
