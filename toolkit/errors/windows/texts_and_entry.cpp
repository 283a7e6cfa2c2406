// The making of a failure's texts and its entry, on the handling thread: the call levels, the
// message and the stop message's text, the entry appended to the log, then the stop message.
// Next on the way: waits_and_last_words.cpp, where the log blocks; stop_message.cpp.
#include "call_levels.h"
#include "error_handler.h"
#include "error_log.h"
#include "error_log_text.h"
#include "failure_limits.h"
#include "failure_path.h"
#include "failure_state.h"
#include "stop_message.h"

#include <string>
#include <vector>
#include <windows.h>

namespace toolkit {

namespace {

LocalTime now() {
    SYSTEMTIME t;
    GetLocalTime(&t);
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// Around the log operations, on the handling thread, its windows disabled first. Should they block
// (a log on a share that went away), the watch cancels them, and then has the stop message shown
// in the failure's place; once back, the thread then only waits for the end.
void theLogIsBeingWritten() {
    // Should the log block, another thread shows the stop message, and this one answers no
    // request to disable its windows.
    disableThisThreadsWindows();
    failure.logSince = GetTickCount64();
}

void theLogIsWritten() {
    ULONGLONG since = failure.logSince;
    if (since == logTakenOver || !failure.logSince.compare_exchange_strong(since, 0))
        waitForTheEnd();
}

void writeEntry(const std::vector<std::string>& lines) {
    theLogIsBeingWritten();
    {
        // The lock is held for the whole entry and released before the stop message, which may
        // stay up for long: another process that fails meanwhile writes its entry at once.
        LogFile log = HTML_ERRORLOG();
        for (const std::string& line : lines)
            HTML_LINETEXT(log, line);
        HTML_LINE(log);
    }
    theLogIsWritten();
}

// The stop message's text once it is known: shown in its place should the handling itself fail
// after that.
void stopTextIsReady(const std::string& text) {
    failure.stopText = text.c_str();
}

} // namespace

void RecordedError::make() const {
    const std::vector<CallLevel> levels = currentLevels();
    const LocalTime time = now();
    const std::string message = shownMessage(record_);
    const std::string stopText = errorStopText(message, levels);
    stopTextIsReady(stopText);
    writeEntry(errorEntryLines(message, levels, time));
    SHOWERROR(stopText);
}

// Cut as a runtime error's message is (shownMessage).
ToolkitMisuse::ToolkitMisuse(std::string_view message)
    : message_(message.substr(0, shownMessageLimit)) {}

void ToolkitMisuse::make() const {
    const std::vector<CallLevel> levels = currentLevels();
    const std::string stopText = toolkitStopText(message_, levels);
    stopTextIsReady(stopText);
    writeEntry(toolkitEntryLines(message_, levels, now()));
    SHOWERROR(stopText);
}

} // namespace toolkit

void SHOWERROR(std::string_view text) {
    // The program opens no data tables: there is nothing to close first. The end comes at once
    // after the OK: no exit procedure, DLL detach routine or thread-local destructor, which could
    // fail or wait, runs after it; no further window message is handled.
    toolkit::showStopMessageThenEnd(GetActiveWindow(), std::string(text).c_str());
}
