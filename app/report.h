// The installation report: two registry keys, a line for each of their settings.
#pragma once

#include <source_location>

#include "registry_reader.h"

#include <string>

// Reads both keys through the readers that create makes and returns the report text, built in
// the memory of room (its text is dropped): a caller that hands back its last report saves the
// fresh memory a large report costs.
std::string BUILD_REPORT(const CreateReader& create, std::string room = {},
                         std::source_location from = std::source_location::current());
