#pragma once

#include <source_location>

// The action of the report button: reads the installation settings and shows the report.
void REG_1(std::source_location from = std::source_location::current());
