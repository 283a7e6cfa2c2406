#include "growing_read.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A reader whose data answers in turn: each answer for one read, the data filled with 'x'.
struct Scripted {
    std::vector<ReadAnswer> answers;
    std::size_t reads = 0;
    ReadAnswer operator()(char* data, std::size_t capacity) {
        const ReadAnswer answer = answers[std::min(reads++, answers.size() - 1)];
        if (answer.status == ReadAnswer::done)
            std::fill(data, data + std::min(answer.size, capacity), 'x');
        return answer;
    }
};

struct Case {
    const char* what;
    std::vector<ReadAnswer> answers; // the last one repeats
    std::optional<std::size_t> read;
    std::size_t reads;
};

TEST(GrowingRead, BoundedByTheNumberOfReads) {
    const ReadAnswer ok{ReadAnswer::done, 3};
    const ReadAnswer more{ReadAnswer::moreData, 100};
    const ReadAnswer failed{ReadAnswer::failed, 0};
    // Growing without end: a little more each time than the buffer holds, until a read at last
    // succeeds long after the reader should have given up.
    std::vector<ReadAnswer> growing;
    for (std::size_t size = 17; growing.size() < 20; size = size * 2 + 3)
        growing.push_back({ReadAnswer::moreData, size});
    growing.push_back(ok);
    const Case cases[] = {
        {"at once", {ok}, 3, 1},
        {"after growing once", {more, {ReadAnswer::done, 100}}, 100, 2},
        {"unreadable", {failed}, std::nullopt, 1},
        {"unreadable once grown", {more, failed}, std::nullopt, 2},
        {"growing without end", growing, std::nullopt, maxReads},
    };
    // Read behind text already there, which no read or growth may touch.
    const std::string before = "Label: ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string buffer = before + std::string(16, '\0');
        Scripted reader{c.answers};
        EXPECT_EQ(readGrowing(buffer, before.size(), std::ref(reader)), c.read);
        EXPECT_EQ(reader.reads, c.reads);
        EXPECT_EQ(buffer.substr(0, before.size()), before);
        if (c.read) {
            EXPECT_EQ(buffer.substr(before.size(), *c.read), std::string(*c.read, 'x'));
        }
    }
}

} // namespace
