// What the tests of the runtime error handling share: a scratch folder to start the failing
// program in, its ways of failing with what each must handling, and the log as it must read.
#pragma once

#include "failure_limits.h"
#include "processes.h"

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// An empty folder of its own under a Unix folder (/tmp unless given), reached as Z:, removed with
// its content at the end.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& under = "/tmp");
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& windowsPath() const { return windowsPath_; }
    const std::string& unixPath() const { return unixPath_; }
    std::string log() const { return windowsPath_ + "\\ErrorLog.Htm"; }

  private:
    std::string unixPath_;
    std::string windowsPath_;
};

struct Level {
    std::string name;
    int line;
};

// One way for the failing program to fail inside its button's action.
struct FailureCase {
    std::string mode;    // the program's command line
    std::string message; // the error text, or the toolkit's misuse message
    bool toolkit;        // handled as a misuse of the toolkit
    std::vector<Level> levels;

    std::string stopText() const;
    // The log entry, dates and times masked as by maskDateAndTime.
    std::string entry() const;
};

FailureCase exceptionCase();
FailureCase accessViolationCase();
FailureCase integerDivisionCase();
FailureCase misuseCase();
// Waits for the test's signal before it fails; many levels deep.
FailureCase togetherCase();

// The header of a newly created log with its first rule.
std::string logHeader();

// Another program holding the folder's log, locked as a writer does, with the header of a log
// written before, until it lets go (at the latest when it ends).
class HeldLog {
  public:
    explicit HeldLog(const ScratchFolder& folder);
    ~HeldLog() { release(); }
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;
    void release();

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};
// The log with every date replaced by "<date>" and every time by "<time>", where each has its
// form: mm/dd/yy and hh:mm:ss.
std::string maskDateAndTime(const std::string& log);

// The log entry of a runtime error handling, dates and times masked, from its message and the
// call lines of its stop message.
std::string entryOf(const std::string& message, const std::string& stopText);

// The failing program, started in a folder, with its main window and button found; a program
// that fails before it has a window is only started.
struct FailingProgram {
    FailingProgram(const std::string& mode, const std::string& folder, bool hasWindow = true);
    void pressButton() const;
    Process process;
    HWND window;
    HWND button;
};

// How soon after the OK the process must have ended where nothing that the handling needs is kept.
inline constexpr Millis endAfterOk = 1s;
// How long a judge leaves the stop message up before it presses OK, at the least: time for a
// second one to show beside it, and for a window of the program to come back enabled under it.
inline constexpr Millis keptUnderTheBox = 500ms;

// The judge of a handling just set off, from outside, at every look until the process ends: never
// two stop messages "Program Error" at once, and none after the first; the first within
// stopMessageDueMs (failure_limits.h) of the judge's making; from then until its OK the process
// runs, the stop message is on screen (visible, not minimized, on a monitor) and enabled, and
// every other visible window of the process that takes input is disabled, its own message boxes
// included; exit code 0 within endAfterOk of the OK. Each rule broken adds a test failure, once.
class FailureJudge {
  public:
    // Which of the program's windows must read disabled under the stop message.
    enum class Disabled {
        // Those whose thread answers: a thread that answers nothing takes no input either, since
        // whatever it gets waits behind the request to disable its windows, sent before.
        whereTheThreadAnswers,
        // Every one: where each thread of the program answers, if only after a moment's work.
        everyWindow,
    };

    explicit FailureJudge(const Process& process,
                          Disabled disabled = Disabled::whereTheThreadAnswers);
    // Waits for the stop message (up to the watch's bound; later than the due time breaks a
    // rule) and watches it for keptUnderTheBox; null, a failure added, where none came.
    HWND stopMessage();
    // Watches the stop message for the time.
    void hold(Millis time);
    // Once another program has hidden or moved away the stop message: it must be on screen again
    // within the time, and the other rules hold meanwhile.
    void expectOnScreenAgain(Millis within);
    // Presses the stop message's OK and watches the end, which must come within the bound.
    void pressOkAndWatchTheEnd(Millis bound = endAfterOk);
    // The same with a click of the real mouse on its OK, the bound counted from the click.
    void clickOkAndWatchTheEnd(Millis bound = endAfterOk);
    // Whether every rule has held so far: a test acts on the program's windows (a hide, a move,
    // an enable, each of which waits for the window's thread) only then, since a thread of a
    // program that broke one may answer nothing.
    bool held() const { return broken_.empty(); }
    // Whether a visible window of the program takes input now: enabled, and, where the judge
    // asks it only of threads that answer, its thread answers.
    bool takesInput(HWND hwnd) const;

  private:
    // One look at the process's windows; false once it has ended.
    bool look();
    void answerAndWatchTheEnd(void (*answer)(HWND box), Millis bound);
    Millis since() const;
    void breaks(const std::string& rule);

    const Process& process_;
    const Disabled disabled_;
    std::chrono::steady_clock::time_point begin_;
    HWND box_ = nullptr;
    bool comingBack_ = false; // moved or hidden by another program, and not yet back
    bool okPressed_ = false;
    std::vector<std::string> broken_;
};

// Waits for the stop message "Program Error" and checks it: its text, its owner (the program's
// main window), system-modal and topmost, one OK button, and the rules of FailureJudge. Dismisses
// it and expects exit code 0.
void expectStopMessageAndExit(const FailingProgram& program, const std::string& text);

// The log entry of a misuse handling of the toolkit, as entryOf.
std::string toolkitEntryOf(const std::string& message, const std::string& stopText);
// The beginning of a misuse failure's stop message, up to its first call line, that of the
// toolkit operation that found the misuse.
std::string toolkitStopStart(const std::string& message, const std::string& operation);

// Waits for the stop message "Program Error", the only message box of the process, and checks
// it: the stop icon, one OK button, topmost, the text beginning as given, and the rules of
// FailureJudge. Dismisses it and expects exit code 0. The text, or nothing when there was no
// message.
std::optional<std::string> expectOnlyStopMessageAndExit(const Process& process,
                                                        const std::string& textStart);

// A stop message's text and the log it leaves: the text beginning with the message, the failing
// procedure as the first call level (none expected when empty), and the log, new or holding its
// header before, with that and the one whole entry of the text. Where another thread fails at
// the same moment and may claim the handling first, its levels are the one level named by
// `orAlone`.
void expectTextAndEntry(const ScratchFolder& folder, const std::string& stopText,
                        const std::string& message, const std::string& failing,
                        const std::string& orAlone = {});

// The checks every failure gets: expectOnlyStopMessageAndExit, then expectTextAndEntry.
// The stop message's text, or nothing when there was none.
std::optional<std::string> expectOneStopMessageAndEntry(const Process& process,
                                                        const ScratchFolder& folder,
                                                        const std::string& message,
                                                        const std::string& failing,
                                                        const std::string& orAlone = {});

// How long a handling may take to end where it cannot be completed, or after its OK: the watch's
// patience, and a margin for the watch's own looks and for the process's end on a busy machine.
inline constexpr Millis watchBound = Millis(toolkit::stopMessagePatienceMs) + 5s;
// A handling that cannot be completed: no stop message needed, but the end with exit code 0
// within the watch's bound, and no part of an entry in the log: absent, empty, the header alone,
// or the header and exactly one whole entry.
void expectEndWithoutPartialEntry(const FailingProgram& program, const ScratchFolder& folder);

// A window of the test's own, made the active one: the program's windows are in the background.
class ForeignWindow {
  public:
    ForeignWindow();
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;
    void activate() const;

  private:
    HWND hwnd_;
};

} // namespace e2e
