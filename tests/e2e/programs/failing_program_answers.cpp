/*
 * Raises two errors whose handler returns an answer instead of ending the program, and makes that
 * answer visible. Each failure opens its own level and passes its codes to a shared routine, which
 * raises the record and shows the returned value and NETERR in one message.
 */
#include "failing_program_answers.h"

#include "call_levels.h"
#include "error_handler.h"
#include "error_record.h"
#include "msgstop.h"

#include <cstdint>
#include <string>

namespace {

// Raises the record, then shows what the handler answered and how NETERR stands.
void answerOf(std::int64_t genCode, std::int64_t osCode) {
    // Cleared first, so that a true shown below was set while the error was being raised.
    NETERR = false;
    const HandlerAnswer answer = raiseError({.Severity = std::int64_t{2},
                                             .GenCode = genCode,
                                             .SubSystem = "DBFNTX",
                                             .SubCode = std::int64_t{1001},
                                             .Description = "Open error",
                                             .FileName = "DATA.DBF",
                                             .OsCode = osCode,
                                             .CanDefault = true});
    // Null when the answer holds something other than a bool, which is then shown as "number". A
    // false answer with the flag set reads "answer false, NETERR true".
    const bool* logical = std::get_if<bool>(&answer);
    const std::string shown = std::string("answer ") +
                              (logical ? (*logical ? "true" : "false") : "number") + ", NETERR " +
                              (NETERR ? "true" : "false");
    MSGSTOP(shown, "Default");
}

void OPEN_SHARED(std::source_location from) {
    Procedure level("OPEN_SHARED", from);
    answerOf(genCodeOpen, osCodeSharingViolation);
}

void APPEND_LOCK(std::source_location from) {
    Procedure level("APPEND_LOCK", from);
    answerOf(genCodeAppendLock, 0);
}

} // namespace

void addHandlerAnswers(std::map<std::string, Failure>& failures) {
    // insert keeps an entry that already has the name, so a new name must not repeat one added
    // earlier.
    failures.insert({
        {"openshared", OPEN_SHARED},
        {"appendlock", APPEND_LOCK},
    });
}
