// The state of the one handling of the process, as its threads, its watch and its stop message see
// it: the stages of the failure's path (failure_path.h) read it, and the stop message's thread
// tells it what the message does (stop_message.cpp).
#pragma once

#include <atomic>
#include <windows.h>

namespace toolkit {

// Each field is read and written without a lock and without the heap: the threads that touch it
// may have failed anywhere, holding anything (docs/failure-path.md).
struct FailureState {
    // The thread that handles the failure; 0 until the first failure claims it.
    std::atomic<DWORD> handlingThread{0};
    // By when the stop message must be on screen (GetTickCount64); 0 until the claim has set it.
    std::atomic<ULONGLONG> deadline{0};
    // The handling thread has begun to handle its failure.
    std::atomic<bool> underWay{false};
    // The handling thread is making the record of its failure: a failure of its own meanwhile
    // is recorded in that record's place, once.
    std::atomic<bool> recordUnderWay{false};
    std::atomic<bool> recordFailed{false};
    // The stop message's text once it is known, shown in its place should the handling fail.
    std::atomic<const char*> stopText{nullptr};
    // The stop message on screen, and the thread that shows it; none before it is shown.
    std::atomic<HWND> box{nullptr};
    std::atomic<DWORD> boxThread{0};
    // When the stop message's thread was last seen running its loop; 0 until it is on screen.
    std::atomic<ULONGLONG> lastBeat{0};
    // Its OK was pressed: the process ends.
    std::atomic<bool> dismissed{false};
    // The watch, once its thread runs (it sets this itself); the thread of the last words.
    std::atomic<DWORD> watchThread{0};
    std::atomic<DWORD> lastWordsThread{0};
    std::atomic<bool> lastWordsWanted{false};
    // When the handling thread began its log's operations (GetTickCount64): 0 while none is under
    // way; logTakenOver once its stop message is shown elsewhere, the log being overdue.
    std::atomic<ULONGLONG> logSince{0};
    // Made at start-up, so that neither the idle watch nor the start-up's wait for it polls: the
    // watch waits for the claim without a look, and the start-up goes on the moment the watch
    // runs, where a poll would sleep in the system's timer steps (15.6 ms by default on Windows;
    // Wine's Sleep(1) sleeps about 1 ms) at every start. Where they could not be made, each looks
    // by itself.
    HANDLE begun = nullptr;     // manual reset: the handling was claimed
    HANDLE watchRuns = nullptr; // manual reset: the watch's thread has begun to run
};

inline constexpr ULONGLONG logTakenOver = ~0ULL;

extern constinit FailureState failure;

// The stop message's thread tells its failure's watch that the message is on screen (which box),
// that it still runs the message's loop, and that its OK was pressed: the process then ends.
void stopMessageIsOnScreen(HWND box);
void stopMessageBeats();
void stopMessageIsDismissed();

// This thread has claimed the handling: its windows' actions no longer run.
bool failureIsHandledOnThisThread();

} // namespace toolkit
