// The one handler of every runtime error record: the defaults that answer and return, and the
// fatal handling, which logs the failure, shows it and ends the process. Next on the way:
// texts_and_entry.cpp (failure_path.h).
#include "error_handler.h"

#include "exception_guard.h"
#include "failure_path.h"
#include "failure_state.h"

bool NETERR = false;

HandlerAnswer DEFERROR(const ErrorRecord& record) {
    switch (defaultHandling(record)) {
    case Handling::AnswerZero:
        return std::int64_t{0};
    case Handling::NetworkDefault:
        NETERR = true;
        return false;
    case Handling::Fatal:
        break;
    }
    toolkit::handleThenEnd(toolkit::RecordedError(record));
}

namespace toolkit {

void handleThenEnd(const FatalFailure& fatal) {
    // Claimed on the way in already, unless the program's code raised the record itself (the one
    // step back to the claim), or this is a failure inside the handling.
    if (failure.handlingThread != GetCurrentThreadId() || failure.underWay)
        claimTheHandling();
    failure.underWay = true;
    // A failure inside the handling comes back through claimTheHandling.
    guarded([&fatal] { fatal.make(); });
    endAtOnce();
}

} // namespace toolkit
