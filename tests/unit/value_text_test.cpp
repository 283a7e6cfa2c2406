// A value's text, the bytes of its data up to the first zero, found several bytes at a time.
#include "registry_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every length up to past three steps of the word-wise search, with no zero or one zero at every
// place, among bytes whose high or low bits could pass for a zero in a word-wise test.
TEST(ValueText, EndsAtTheFirstZeroByteWhereverItIs) {
    for (const char fill : {'x', '\x01', '\x7f', '\x80', '\xff'}) {
        for (std::size_t size = 0; size <= 100; ++size) {
            const std::string whole(size, fill);
            SCOPED_TRACE(testing::Message() << "fill " << int(fill) << ", size " << size);
            EXPECT_EQ(valueText(whole), whole);
            for (std::size_t zero = 0; zero < size; ++zero) {
                std::string data = whole;
                data[zero] = '\0';
                if (zero + 1 < size)
                    data[size - 1] = '\0'; // a later zero changes nothing
                EXPECT_EQ(valueText(data), whole.substr(0, zero)) << "zero at " << zero;
            }
        }
    }
}

} // namespace
