// Storms of failures (storm_program.cpp, storm_mix.h), each judged from outside by the rules of
// the one handling of a process (docs/failure-path.md), at every look, while another program holds
// its log for a moment, hides its box, minimizes the box's owner, or closes or quits its main
// window: one stop message "Program Error" within the time it is due (failure_limits.h), which
// stays until its OK (on screen again soon after a hide), never a second, and no end before its
// OK; every other window of the program that takes input disabled under it until the OK, MSGSTOP's
// box included; one whole entry, the stop message's; exit code 0 and no hang; the end within
// endAfterOk of the OK, within the watch's bound where a lock is kept. Where a thread that never
// fails keeps a lock that the handling needs, the handling may block and the watch end it: there
// the message may not come and the entry may be absent or the header alone, but a message that
// comes still keeps its rules, and the end comes within the watch's bound of the storm.
// FENNORIA_STORM_SEEDS storms from seed FENNORIA_STORM_FIRST on (by default STORM_SEEDS_IN_TEST
// from STORM_FIRST_SEED, of tests/numbers), run FENNORIA_STORM_PARALLEL at a time;
// FENNORIA_STORM_SEED=n runs seed n alone (SEEDS times) and shows all that was seen of it.
#include "failure_checks.h"
#include "failure_limits.h"
#include "files.h"
#include "processes.h"
#include "storm_mix.h"
#include "window_lookup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using namespace e2e;

namespace {

using Clock = std::chrono::steady_clock;

enum Rule {
    oneWholeEntry,
    oneStopMessage,
    staysUntilOk,
    exitCodeZero,
    noHang,
    messageInTime,
    windowsDisabled,
    endInTime,
    rules
};

constexpr Millis messageTime{toolkit::stopMessageDueMs};
// After the OK where nothing that the handling needs is kept; after the OK, or from the storm on
// where no stop message shows, where something is.
constexpr Millis endTime = endAfterOk;
constexpr Millis endTimeWhereKept = watchBound;
constexpr Millis stopMessageKept{storm::stopMessageKeptMs};
// The latest end the rules allow, twice over.
constexpr Millis hangTime = 2 * (messageTime + stopMessageKept + endTimeWhereKept);
constexpr Millis pollEvery = 5ms;

std::string ms(Millis time) {
    return std::to_string(time.count()) + " ms";
}

const std::array<std::string, rules> ruleNames{"one whole entry, the stop message's",
                                               "never two stop messages",
                                               "the stop message stays until its OK",
                                               "exit code 0",
                                               "no hang",
                                               "the stop message within " + ms(messageTime),
                                               "every window disabled under it",
                                               "the end within its bound"};

struct Outcome {
    std::uint32_t seed = 0;
    std::array<bool, rules> broken{};
    std::vector<std::string> seen; // what broke a rule, and in a replay all that was seen
    std::string notRun;            // why the storm could not be set off
    std::optional<Millis> messageAt, okAt, endAt;
    void breaks(Rule rule, const std::string& what) {
        broken[rule] = true;
        seen.push_back(ruleNames[rule] + ": " + what);
    }
};

int setting(const char* name, int byDefault) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : byDefault;
}

// The visible message boxes among the process's windows but the program's own MSGSTOP box.
// Each judged once it has its title: a message box is made visible before its dialog procedure
// gives it its title, and MSGSTOP's box, read then, is not yet known for what it is.
std::vector<HWND> messageBoxes(const std::vector<HWND>& windows) {
    std::vector<HWND> boxes;
    for (HWND hwnd : windows) {
        if (!IsWindowVisible(hwnd) || className(hwnd) != "#32770")
            continue;
        const std::string title = keptText(hwnd);
        if (!title.empty() && title != storm::msgstopTitle)
            boxes.push_back(hwnd);
    }
    return boxes;
}

// A stop message on screen: shown, and not minimized.
bool onScreen(HWND box) {
    return IsWindowVisible(box) && !IsIconic(box);
}

// How soon a box that another program hid, or whose owner it minimized, must be on screen again:
// a few of the beats that show it again.
constexpr Millis shownAgainWithin{4 * toolkit::stopMessageBeatMs};

static_assert(storm::longestLogHoldMs < toolkit::logPatienceMs,
              "a storm's log held past the log's patience would have no entry");

// Another program acting on the storm's windows at the storm's time (storm_mix.h): on a thread of
// its own, since showing, hiding or minimizing a window waits for the window's thread, which may
// answer nothing while it fails.
class TheWorld {
  public:
    TheWorld(const storm::Storm& storm, const Process& program, HWND mainWindow,
             Clock::time_point begin)
        : act_(storm.world), after_(storm.worldAfterMs), mainWindow_(mainWindow),
          mainThread_(program.threadId()), begin_(begin) {}
    ~TheWorld() {
        if (actor_.joinable())
            actor_.join();
    }
    TheWorld(const TheWorld&) = delete;
    TheWorld& operator=(const TheWorld&) = delete;

    // At each look: acts once its time has come, after the box was first seen for the box's acts,
    // after the first sign of the handling for the ends: a window of a storm's thread disabled
    // (each thread disables its own once it has failed; those that run a loop are asked to), or the
    // box. There is none before a failure has claimed the handling.
    void look(const std::vector<HWND>& windows, HWND box) {
        if (act_ == storm::WorldAct::none || actor_.joinable())
            return;
        const Millis now = since();
        if (!from_ && (box || (!actsOnTheBox() && std::ranges::any_of(windows, [](HWND hwnd) {
                           return !IsWindowEnabled(hwnd) &&
                                  keptText(hwnd) == storm::threadWindowTitle;
                       }))))
            from_ = now;
        if (!from_ || now - *from_ < deadline(after_))
            return;
        startedAt_ = now.count();
        HWND owner = box ? GetWindow(box, GW_OWNER) : nullptr;
        actor_ = std::thread([this, box, owner] {
            bool done = true;
            switch (act_) {
            case storm::WorldAct::hidesTheBox:
                ShowWindow(box, SW_HIDE);
                break;
            case storm::WorldAct::minimizesTheOwner:
                ShowWindow(owner ? owner : mainWindow_, SW_MINIMIZE);
                break;
            case storm::WorldAct::closeRequest:
                done = PostMessageA(mainWindow_, WM_CLOSE, 0, 0);
                break;
            case storm::WorldAct::quit:
                done = PostThreadMessageA(mainThread_, WM_QUIT, 0, 0);
                break;
            case storm::WorldAct::none:
                break;
            }
            posted_ = done;
            doneAt_ = since().count();
        });
    }
    // The OK comes after the box's acts, so that each meets the box it was drawn for; after one
    // that waits for a thread that answers nothing, once the box had its time to come back.
    bool boxActsDone() const {
        return !actsOnTheBox() || doneAt_ >= 0 ||
               (startedAt_ >= 0 && since() - Millis(startedAt_) >= deadline(shownAgainWithin));
    }
    // Whether the box may be off screen now: for shownAgainWithin from the act's start, and
    // after it is done.
    bool boxMayBeAway() const {
        const long long from = doneAt_ >= 0 ? doneAt_.load() : startedAt_.load();
        return actsOnTheBox() && from >= 0 && since() - Millis(from) < deadline(shownAgainWithin);
    }
    // What the world did, and when.
    std::string what() const {
        if (act_ == storm::WorldAct::none)
            return "the world did nothing";
        if (startedAt_ < 0)
            return "the world's time never came";
        return "the world acted at " + ms(Millis(startedAt_)) +
               (doneAt_ < 0 ? ", never done" : ", done at " + ms(Millis(doneAt_))) +
               (posted_ ? "" : ", not posted");
    }

  private:
    bool actsOnTheBox() const {
        return act_ == storm::WorldAct::hidesTheBox || act_ == storm::WorldAct::minimizesTheOwner;
    }
    Millis since() const { return std::chrono::duration_cast<Millis>(Clock::now() - begin_); }

    storm::WorldAct act_;
    Millis after_;
    HWND mainWindow_;
    DWORD mainThread_;
    Clock::time_point begin_;
    std::optional<Millis> from_;
    std::atomic<long long> startedAt_{-1}, doneAt_{-1};
    std::atomic<bool> posted_{true};
    std::thread actor_;
};

// The log holds its header and one whole entry, that of the stop message read; where a lock
// that the handling needs is kept, it may also be absent, empty or the header alone (the process
// ended before its entry). A stop text without call lines is its message alone, on its first line.
void judgeTheLog(const ScratchFolder& folder, const std::string& stopText, bool entryNeeded,
                 Outcome& outcome) {
    const std::optional<std::string> file = readFile(folder.log());
    const std::string log = maskDateAndTime(file.value_or(""));
    if (log.empty() || log == logHeader()) {
        if (entryNeeded)
            outcome.breaks(oneWholeEntry, !file         ? "no log"
                                          : log.empty() ? "an empty log"
                                                        : "the header alone");
        return;
    }
    static const std::regex wholeEntry(
        "<p class=\"updated\">Date:<date>  Time: <time><BR>\r\n[^\r\n]*</p><BR>\r\n"
        "(Called from [^\r\n]*\\([0-9]+\\)\r\n<BR>\r\n)*<HR>\r\n");
    if (!log.starts_with(logHeader()) ||
        !std::regex_match(log.substr(logHeader().size()), wholeEntry)) {
        outcome.breaks(oneWholeEntry, "not one whole entry: " + log);
        return;
    }
    if (stopText.empty())
        return; // no stop message was read: the entry cannot be matched
    const std::size_t calls = stopText.find("\r\n\r\n");
    const std::string message =
        stopText.substr(0, calls == std::string::npos ? stopText.find("\r\n") : calls);
    if (log != logHeader() + entryOf(message, stopText))
        outcome.breaks(oneWholeEntry, "not the stop message's entry: " + log);
}

Outcome runStorm(std::uint32_t seed) {
    Outcome outcome;
    outcome.seed = seed;
    const storm::Storm storm = storm::stormOf(seed);
    ScratchFolder folder;
    Process program(buildDir() + "\\storm_program.exe", folder.windowsPath(), std::to_string(seed));
    HWND window = waitForWindow(program, storm::describe(storm), 30s);
    // Pressed once the program is idle, when its handling has its watch.
    if (!window ||
        WaitForInputIdle(program.handle(), static_cast<DWORD>(deadline(10s).count())) != 0) {
        outcome.notRun = window ? "never idle" : "no window titled " + storm::describe(storm);
        return outcome;
    }
    HWND button = child(window, "Button", "Storm");
    std::optional<HeldLog> heldLog;
    if (storm.logHeldMs)
        heldLog.emplace(folder);
    const auto begin = Clock::now();
    if (!button || !PostMessageA(button, BM_CLICK, 0, 0)) {
        outcome.notRun = "no button to set it off";
        return outcome;
    }
    // As a tool that ends programs politely would, right behind the click.
    if (storm.state == storm::ThreadState::quitPending &&
        !PostThreadMessageA(program.threadId(), WM_QUIT, 0, 0)) {
        outcome.notRun = "no quit posted";
        return outcome;
    }
    const auto since = [&] {
        return std::chrono::duration_cast<Millis>(Clock::now() - begin);
    };
    std::mutex judging; // the outcome, judged by the looks below and by the input's judge
    const auto breaks = [&](Rule rule, const std::string& what) {
        const std::lock_guard lock(judging);
        outcome.breaks(rule, what);
    };
    const auto broken = [&](Rule rule) {
        const std::lock_guard lock(judging);
        return outcome.broken[rule];
    };
    // Under the first stop message until its OK, no other window of the program takes input,
    // MSGSTOP's box among them, as FailureJudge has it: a window whose thread answers nothing
    // takes none. Judged on a thread of its own: each window whose thread does not answer costs
    // the judge's wait.
    const FailureJudge input(program);
    std::atomic<HWND> boxUp{nullptr};
    std::jthread inputJudge([&](const std::stop_token& stop) {
        while (!stop.stop_requested() && !broken(windowsDisabled)) {
            if (HWND box = boxUp)
                for (HWND hwnd : topLevelWindows(program.pid()))
                    if (hwnd != box && input.takesInput(hwnd) && boxUp == box) {
                        breaks(windowsDisabled, className(hwnd) + " \"" + keptText(hwnd) +
                                                    "\" enabled " + ms(since()) +
                                                    " after the storm");
                        break;
                    }
            std::this_thread::sleep_for(pollEvery);
        }
    });
    TheWorld world(storm, program, window, begin);
    std::map<HWND, Millis> shown; // every stop message, when it was first seen
    std::map<HWND, bool> okPressed;
    HWND firstBox = nullptr;
    std::string stopText;
    while (program.running()) {
        if (since() > deadline(hangTime)) {
            breaks(noHang, "still running after " + ms(since()));
            break;
        }
        const std::vector<HWND> windows = topLevelWindows(program.pid());
        const std::vector<HWND> boxes = messageBoxes(windows);
        if (boxes.size() > 1 && !broken(oneStopMessage))
            breaks(oneStopMessage, std::to_string(boxes.size()) + " at once");
        for (HWND box : boxes) {
            const auto [at, first] = shown.try_emplace(box, since());
            if (!first)
                continue;
            const std::string title = keptText(box);
            if (shown.size() == 1) {
                firstBox = box;
                boxUp = box;
                outcome.messageAt = at->second;
                stopText = keptText(GetDlgItem(box, 0xFFFF));
            } else if (boxes.size() == 1) {
                breaks(oneStopMessage, "another after the first: " + title);
            }
            if (title != "Program Error")
                breaks(oneStopMessage, "a message box titled " + title);
        }
        world.look(windows, firstBox);
        if (heldLog && since() >= Millis(storm.logHeldMs))
            heldLog.reset();
        for (const auto& [box, at] : shown) {
            if (okPressed[box])
                continue;
            if (!onScreen(box) && !world.boxMayBeAway() && !broken(staysUntilOk))
                breaks(staysUntilOk, "off screen " + ms(since() - at) + " after it showed");
            // A user presses the OK of a box on screen; one that never came back is answered all
            // the same, so that the storm ends.
            if (since() - at >= deadline(stopMessageKept) && world.boxActsDone() &&
                (onScreen(box) || broken(staysUntilOk))) {
                okPressed[box] = true;
                if (box == firstBox)
                    boxUp = nullptr;
                outcome.okAt = outcome.okAt.value_or(since());
                PostMessageA(box, WM_COMMAND, IDOK, 0);
            }
        }
        std::this_thread::sleep_for(pollEvery);
    }
    inputJudge.request_stop();
    inputJudge.join();
    if (program.running()) { // hung: ended here, so that the world's act waits no longer
        TerminateProcess(program.handle(), 1);
        program.waitExit(10s);
    } else {
        outcome.endAt = since();
        DWORD code = 0;
        if (!GetExitCodeProcess(program.handle(), &code) || code != 0)
            breaks(exitCodeZero, "exit code " + std::to_string(code));
    }
    const bool mayBlock = storm::keepsALockTheHandlingNeeds(storm);
    if (outcome.messageAt ? *outcome.messageAt > deadline(messageTime) : !mayBlock)
        breaks(messageInTime,
               outcome.messageAt ? "shown after " + ms(*outcome.messageAt) : "no stop message");
    // A lock kept under the box may hold its teardown: the watch ends the process then.
    const bool lockMayHold = mayBlock || storm.state == storm::ThreadState::lockAfterMessage;
    if (outcome.messageAt && !outcome.okAt && outcome.endAt && !lockMayHold)
        breaks(staysUntilOk, "the end " + ms(*outcome.endAt - *outcome.messageAt) +
                                 " after it showed, without its OK");
    const Millis endFrom = outcome.okAt.value_or(0ms);
    if (!outcome.endAt || *outcome.endAt - endFrom >
                              deadline(lockMayHold || !outcome.okAt ? endTimeWhereKept : endTime))
        breaks(endInTime, outcome.endAt ? "ended " + ms(*outcome.endAt - endFrom) +
                                              (outcome.okAt ? " after the OK" : " after the storm")
                                        : "no end");
    if (outcome.messageAt && stopText.empty())
        breaks(oneStopMessage, "a stop message without text");
    const std::lock_guard lock(judging);
    judgeTheLog(folder, stopText, !mayBlock, outcome);
    outcome.seen.push_back(world.what());
    if (std::getenv("FENNORIA_STORM_SEED")) {
        outcome.seen.push_back("message: " + (outcome.messageAt ? ms(*outcome.messageAt) : "none") +
                               ", OK: " + (outcome.okAt ? ms(*outcome.okAt) : "none") +
                               ", end: " + (outcome.endAt ? ms(*outcome.endAt) : "none"));
        outcome.seen.push_back("stop text: " + stopText);
        outcome.seen.push_back("log: " + readFile(folder.log()).value_or("(none)"));
    }
    return outcome;
}

// Runs the storms of the seeds, so many at a time; each storm is a process of its own, with a
// folder of its own.
std::vector<Outcome> runStorms(const std::vector<std::uint32_t>& seeds, int atOnce) {
    std::vector<Outcome> outcomes(seeds.size());
    std::atomic<std::size_t> next{0}, done{0};
    std::vector<std::thread> runners;
    for (int i = 0; i < atOnce; ++i)
        runners.emplace_back([&] {
            for (std::size_t at; (at = next++) < seeds.size();) {
                try {
                    outcomes[at] = runStorm(seeds[at]);
                } catch (const std::exception& e) { // no folder, no process: the machine's fault
                    outcomes[at].seed = seeds[at];
                    outcomes[at].notRun = e.what();
                }
                if (const std::size_t count = ++done; count % 100 == 0) {
                    std::printf("%zu of %zu storms\n", count, seeds.size());
                    std::fflush(stdout);
                }
            }
        });
    for (std::thread& runner : runners)
        runner.join();
    return outcomes;
}

// The storm's outcome as a line: its seed, its mix, what it broke.
void print(const Outcome& outcome) {
    std::printf("seed %u (%s):\n", outcome.seed,
                storm::describe(storm::stormOf(outcome.seed)).c_str());
    if (!outcome.notRun.empty())
        std::printf("  not set off: %s\n", outcome.notRun.c_str());
    for (const std::string& seen : outcome.seen)
        std::printf("  %s\n", seen.c_str());
}

// The slowest of the outcomes by the time given, with its seed.
template <class Time>
void printSlowest(const char* what, const std::vector<Outcome>& outcomes, Time time) {
    const Outcome* slowest = nullptr;
    for (const Outcome& outcome : outcomes)
        if (time(outcome) && (!slowest || *time(outcome) > *time(*slowest)))
            slowest = &outcome;
    if (slowest)
        std::printf("slowest %s: %s (seed %u)\n", what, ms(*time(*slowest)).c_str(), slowest->seed);
}

// Runs the storms of the seeds and prints their counts, each storm that broke a rule, and in a
// replay all that was seen; expects every rule kept.
void expectEveryRuleKept(const std::vector<std::uint32_t>& seeds, bool replay) {
    const std::vector<Outcome> outcomes =
        runStorms(seeds, std::max(1, setting("FENNORIA_STORM_PARALLEL", 4)));
    std::array<int, rules> broken{};
    int notRun = 0, brokenStorms = 0;
    for (const Outcome& outcome : outcomes) {
        const bool brokeOne = std::ranges::any_of(outcome.broken, [](bool b) { return b; });
        notRun += !outcome.notRun.empty();
        brokenStorms += brokeOne;
        for (int rule = 0; rule < rules; ++rule)
            broken[rule] += outcome.broken[rule];
        if (brokeOne || !outcome.notRun.empty() || replay)
            print(outcome);
    }
    std::printf("storms: %zu run, %d not set off, %d broke a rule\n", outcomes.size(), notRun,
                brokenStorms);
    for (int rule = 0; rule < rules; ++rule)
        std::printf("  %-30s broken %d\n", ruleNames[rule].c_str(), broken[rule]);
    printSlowest("stop message", outcomes, [](const Outcome& o) { return o.messageAt; });
    printSlowest("end", outcomes, [](const Outcome& o) { return o.endAt; });
    std::fflush(stdout);
    EXPECT_EQ(notRun, 0) << "storms that could not be set off";
    EXPECT_EQ(brokenStorms, 0) << "storms that broke a rule";
}

TEST(Storms, EveryStormKeepsTheRulesOfTheFailurePath) {
    const int count = std::max(1, setting("FENNORIA_STORM_SEEDS", STORM_SEEDS_IN_TEST));
    const char* replayed = std::getenv("FENNORIA_STORM_SEED");
    const int first =
        replayed ? std::atoi(replayed) : setting("FENNORIA_STORM_FIRST", STORM_FIRST_SEED);
    std::vector<std::uint32_t> seeds;
    for (int i = 0; i < count; ++i)
        seeds.push_back(static_cast<std::uint32_t>(replayed ? first : first + i));
    expectEveryRuleKept(seeds, replayed);
}

bool allOf(const storm::Storm& storm, storm::FailureKind kind) {
    return std::ranges::all_of(
        storm.failing, [kind](const storm::FailingThread& thread) { return thread.kind == kind; });
}

// Eight threads abort at once, and nothing else fails: the C runtime's signal table, which gives
// SIGABRT its default handling back before it calls the handler, must not see the others.
TEST(Storms, ThreadsThatAbortAtOnceAllReachTheOneStopMessage) {
    constexpr std::uint32_t eightAborts = 1727019416;
    const storm::Storm storm = storm::stormOf(eightAborts);
    ASSERT_EQ(storm.failing.size(), 8u) << storm::describe(storm);
    ASSERT_TRUE(allOf(storm, storm::FailureKind::abort)) << storm::describe(storm);
    ASSERT_TRUE(storm.holders.empty()) << storm::describe(storm);
    ASSERT_EQ(storm.state, storm::ThreadState::plain) << storm::describe(storm);
    if (std::getenv("FENNORIA_STORM_SEED"))
        GTEST_SKIP() << "a replay runs its own seed";
    expectEveryRuleKept(std::vector<std::uint32_t>(20, eightAborts), false);
}

// Two threads' stacks run out at once, one of them without levels, while the process heap and
// the C runtime's heap are taken and given back again and again: the move to the spare stack may
// wait for neither heap with what is left of the stack.
TEST(Storms, StacksThatRunOutBesideBusyHeapsAreHandled) {
    constexpr std::uint32_t twoOverflowsBesideBusyHeaps = 342;
    const storm::Storm storm = storm::stormOf(twoOverflowsBesideBusyHeaps);
    ASSERT_EQ(storm.failing.size(), 2u) << storm::describe(storm);
    ASSERT_TRUE(allOf(storm, storm::FailureKind::stackOverflow)) << storm::describe(storm);
    ASSERT_NE(storm.failing[0].hasLevels, storm.failing[1].hasLevels) << storm::describe(storm);
    ASSERT_EQ(storm.holders.size(), 2u) << storm::describe(storm);
    for (const storm::Lock lock : {storm::Lock::processHeap, storm::Lock::runtimeHeap})
        ASSERT_TRUE(std::ranges::any_of(storm.holders, [lock](const storm::LockHolder& holder) {
            return holder.lock == lock && !holder.keeps;
        })) << storm::describe(storm);
    ASSERT_EQ(storm.state, storm::ThreadState::plain) << storm::describe(storm);
    if (std::getenv("FENNORIA_STORM_SEED"))
        GTEST_SKIP() << "a replay runs its own seed";
    expectEveryRuleKept(std::vector<std::uint32_t>(10, twoOverflowsBesideBusyHeaps), false);
}

} // namespace
