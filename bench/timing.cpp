/*
 * Reduces samples to medians and keeps them as rows, which print shows and allMet judges by the
 * same ratio and target.
 */
#include "timing.h"

#include <algorithm>
#include <cstdio>

// Takes a copy, so sorting leaves the caller's order alone, and needs at least one sample. Of 21
// it returns the eleventh, of 4 the mean of the second and third.
double median(Samples samples) {
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

void Table::add(std::string figure, const Samples& a, const Samples& b, double target) {
    const double ma = median(a), mb = median(b);
    rows_.push_back({std::move(figure), ma, mb, ma / mb, target, a.size(), {}});
}

// The zero baseline marks a row with a single figure, for which print puts the unit in the
// baseline column; the zero target keeps it out of allMet.
void Table::note(std::string figure, const Samples& a, std::string unit) {
    rows_.push_back({std::move(figure), median(a), 0, 0, 0, a.size(), std::move(unit)});
}

void Table::print() const {
    std::printf("| %-52s | %4s | %12s | %12s | %6s | %-12s |\n", "figure", "runs", "product",
                "baseline", "ratio", "target");
    std::printf("|%s|%s|%s|%s|%s|%s|\n", std::string(54, '-').c_str(), std::string(6, '-').c_str(),
                std::string(14, '-').c_str(), std::string(14, '-').c_str(),
                std::string(8, '-').c_str(), std::string(14, '-').c_str());
    for (const Row& r : rows_) {
        char b[32] = "", ratio[32] = "", target[32] = "";
        if (r.b != 0) {
            std::snprintf(b, sizeof b, "%.3f", r.b);
            std::snprintf(ratio, sizeof ratio, "%.3f", r.ratio);
        } else {
            std::snprintf(b, sizeof b, "%s", r.unit.c_str());
        }
        if (r.target != 0)
            std::snprintf(target, sizeof target, "<= %.2f %s", r.target,
                          r.ratio <= r.target ? "met" : "MISSED");
        std::printf("| %-52s | %4zu | %12.3f | %12s | %6s | %-12s |\n", r.figure.c_str(), r.runs,
                    r.a, b, ratio, target);
    }
}

bool Table::allMet() const {
    return std::all_of(rows_.begin(), rows_.end(),
                       [](const Row& r) { return r.target == 0 || r.ratio <= r.target; });
}
