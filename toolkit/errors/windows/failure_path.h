// The way of a failure through toolkit/errors/windows/, stage by stage in the order the code runs.
// Each stage's file calls only into the stages after it (the one step back: a record that the
// program's code raised itself is claimed once it reaches the handler) and into the parts they
// all share: the state (failure_state.h), the memory set aside (failure_memory.h), the stacks set
// aside (spare_stack.h), the log (error_log.h), the toolkit's frame (exception_guard.h). Whatever
// fails, and however often, one entry is written and one stop message is shown, and the process
// ends with exit code 0. The path and the reason for each of its rules: docs/failure-path.md.
#pragma once

#include "error_record.h"

#include <string_view>
#include <windows.h>

namespace toolkit {

// 1. The ways in (ways_in.cpp), declared for their callers in error_handler.h, misuse.h,
//    dispatch_guard.h and unhandled_failure.h: each claims the handling, makes its failure's
//    record and raises it to the handler. A thread whose stack ran out goes on on the spare stack.

// 2. The claim (claim.cpp). The first failure of the process claims the handling, and from then
// on its thread allocates from the memory set aside; a later one waits for the end. It returns
// once more for the first failure of the handling thread while it made its record: that failure
// is recorded in its place.
void claimTheHandling();
// Around the making of the claimed failure's record, on the handling thread: only a failure
// within it takes the record's place; any later one of that thread is a failure inside the
// handling.
void theRecordIsBeingMade(bool underWay);

// 3. The handler (errors/error_record.cpp raises the record to DEFERROR, error_handler.cpp),
// whose fatal case handles the failure here, on this thread, and ends the process. Any other
// failure, on another thread or inside the handling, waits until the first has ended the process;
// where the handling itself fails, its stop message (or a fixed one) is shown elsewhere.
struct FatalFailure {
    // Logs it, shows it, ends the process.
    virtual void make() const = 0;

  protected:
    ~FatalFailure() = default;
};
[[noreturn]] void handleThenEnd(const FatalFailure& fatal);

// 4. The texts and the entry (texts_and_entry.cpp): a runtime error record's, with the levels of
// the thread that failed, or the toolkit's misuse's.
class RecordedError final : public FatalFailure {
  public:
    explicit RecordedError(const ErrorRecord& record) : record_(record) {}
    void make() const override;

  private:
    const ErrorRecord& record_;
};
class ToolkitMisuse final : public FatalFailure {
  public:
    explicit ToolkitMisuse(std::string_view message);
    void make() const override;

  private:
    std::string_view message_;
};

// 5. The watch (watch.cpp), made at start-up; a later call makes it only should that have failed.
// Should a handling not have its stop message on screen in time (blocked by a failing thread that
// holds a lock the handling needs, or inside a system call), it ends the process; it also shows
// the stop message of a handling that failed before its message was there, and unblocks a log
// operation that blocks.
void startTheFailureWatch();

// 6. The waits and the last words (waits_and_last_words.cpp). A thread that cannot go on with the
// handling waits here for the end, watching the handling as the watch does.
[[noreturn]] void waitForTheEnd();
// A failure inside the handling: the stop message already on screen stays the only one; before
// it is there, another thread shows it.
[[noreturn]] void finishElsewhere();
// The stop message of a handling that could not be finished, shown by this thread, or by a thread
// of their own (false where none could be made).
[[noreturn]] void showLastWords();
bool lastWordsOnAThreadOfTheirOwn();
// A thread whose stack ran out and found the spare stack taken.
[[noreturn]] void overflowedWithTheSpareStackTaken();

// 7. The stop message (stop_message.cpp, the box in stop_message.h): shown, and the process ended
// once it is dismissed. A box that cannot be made is tried again every stopMessageRetryMs, as long
// as the watch's rule lets the handling go on: the patience after the claim bounds the tries.
[[noreturn]] void showStopMessageThenEnd(HWND owner, const char* text);

// 8. The end (the_end.cpp). The watch's rule, which every watching thread applies: ends the
// process once the stop message's OK was pressed, where it is not on screen by the deadline, or
// where its thread has not come back to its loop for the patience.
void endWhereTheHandlingCannotGoOn();
// Ends the process with exit code 0 at once: nothing of the process runs any more.
[[noreturn]] void endAtOnce();

} // namespace toolkit
