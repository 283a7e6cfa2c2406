// Clock, polling and the results table of the benchmarks.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

using Samples = std::vector<double>;
using Clock = std::chrono::steady_clock;

inline Clock::time_point now() {
    return Clock::now();
}
inline double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Polls at the finest step the system offers without taking a core from the program measured.
template <class Condition>
bool spinUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        Sleep(1);
    }
    return true;
}

double median(Samples samples);

class Table {
  public:
    // One figure: the product's samples (A), the baseline's (B), and the highest ratio allowed
    // (none when 0).
    void add(std::string figure, const Samples& a, const Samples& b, double target);
    // A figure of the product alone, such as a time per byte.
    void note(std::string figure, const Samples& a, std::string unit);
    void print() const;
    bool allMet() const;

  private:
    struct Row {
        std::string figure;
        double a, b, ratio, target; // no baseline when b is 0, no target when target is 0
        std::size_t runs;
        std::string unit;
    };
    std::vector<Row> rows_;
};
