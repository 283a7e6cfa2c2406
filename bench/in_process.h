// BUILD_REPORT with the toolkit's registry reader, in this process, against the bare registry
// calls over the same keys.
#pragma once

#include "timing.h"

#include <cstddef>
#include <functional>

// Medians of interleaved runs into the table: the typical report, then every value at 1 KB,
// 64 KB and 1 MB with the time per byte. seed(bytes) puts the registry in place, every value
// of the given size; seed(0) the typical contents.
void inProcessReport(Table& table, int runs, const std::function<void(std::size_t)>& seed);
