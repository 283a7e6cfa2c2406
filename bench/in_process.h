// BUILD_REPORT with the toolkit's registry reader, in this process, against the bare registry
// calls over the same keys.
#pragma once

#include "timing.h"

// Medians of interleaved runs into the table: the typical report, then every value at 1 KB,
// 64 KB and 1 MB with the time per byte; each puts its registry contents in place first.
void inProcessReport(Table& table, int runs);
