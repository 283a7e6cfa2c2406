#include "call_levels.h"
#include "failure_limits.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Levels = std::vector<std::pair<std::string, int>>;

Levels plain(const std::vector<CallLevel>& levels) {
    Levels out;
    for (const CallLevel& level : levels)
        out.emplace_back(std::string(level.name), level.line);
    return out;
}

// Each case runs on a thread of its own: the levels are per thread, and a throw freezes them.
template <class F> void onOwnThread(F f) {
    std::thread(f).join();
}

// Each location is taken once and handed on, so that the test knows every line it expects.
int INNER(Levels& seen, std::source_location from) {
    Procedure level("INNER", from);
    const auto routineCall = std::source_location::current();
    NativeRoutine routine("_ROUTINE", routineCall);
    seen = plain(currentLevels());
    return static_cast<int>(routineCall.line());
}

TEST(CallLevels, CallsMoveTheCallersLineButNativeRoutinesStayAtZero) {
    onOwnThread([] {
        const auto outerStart = std::source_location::current();
        Procedure outer("OUTER", {}, outerStart);
        {
            const auto loopCall = std::source_location::current();
            NativeRoutine loop("_LOOP", loopCall);
            // A routine called straight from the loop, as a timer is: the loop stays at 0.
            { NativeRoutine timer("_TIMER", std::source_location::current()); }
            Procedure callback("(b)OUTER");
            const auto innerCall = std::source_location::current();
            Levels seen;
            const int innerLine = INNER(seen, innerCall);
            EXPECT_EQ(seen, (Levels{{"_ROUTINE", 0},
                                    {"INNER", innerLine},
                                    {"(b)OUTER", static_cast<int>(innerCall.line())},
                                    {"_LOOP", 0},
                                    {"OUTER", static_cast<int>(loopCall.line())}}));
        }
        // Left as the last call it made put it.
        ASSERT_EQ(currentLevels().size(), 1u);
        EXPECT_EQ(currentLevels()[0].name, "OUTER");
        EXPECT_NE(currentLevels()[0].line, static_cast<int>(outerStart.line()));
    });
}

void THROWING(std::source_location from = std::source_location::current()) {
    Procedure level("THROWING", from);
    NativeRoutine routine("_RAISE", std::source_location::current());
    throw std::runtime_error("failure");
}

TEST(CallLevels, AnExceptionLeavesTheLevelsOfItsThrow) {
    onOwnThread([] {
        try {
            Procedure outer("OUTER");
            THROWING();
        } catch (const std::runtime_error&) {
            const Levels seen = plain(currentLevels());
            ASSERT_EQ(seen.size(), 3u);
            EXPECT_EQ(seen[0].first, "_RAISE");
            EXPECT_EQ(seen[1].first, "THROWING");
            EXPECT_EQ(seen[2].first, "OUTER");
        }
    });
}

void NESTED(int depth) {
    Procedure level("NESTED");
    if (depth > 0)
        NESTED(depth - 1);
    else
        EXPECT_EQ(currentLevels().size(), toolkit::shownLevels);
}

// However deep, the innermost shownLevels only: half as many again are entered.
TEST(CallLevels, OnlyTheInnermostAreShown) {
    onOwnThread([] { NESTED(static_cast<int>(toolkit::shownLevels * 3 / 2)); });
}

// A thread's levels are its own: one that never entered a level has none, and another thread's
// levels do not show on it.
TEST(CallLevels, AThreadWithoutLevelsHasNone) {
    Procedure level("HERE");
    onOwnThread([] { EXPECT_TRUE(currentLevels().empty()); });
    onOwnThread([] {
        { Procedure left("LEFT"); }
        EXPECT_TRUE(currentLevels().empty());
    });
    EXPECT_EQ(plain(currentLevels()).size(), 1u);
}

} // namespace
