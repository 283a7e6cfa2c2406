// The registry contents the benchmarks measure with.
#pragma once

#include "registry_case.h"

#include <cstddef>

// Typical contents: every value a path or a name of a few dozen bytes.
fuzz::RegistryCase typicalRegistry();
// The typical values, each holding the given number of bytes.
fuzz::RegistryCase registryOfValueSize(std::size_t bytes);
