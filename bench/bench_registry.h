// The registry contents the benchmarks measure with.
#pragma once

#include "registry_case.h"

#include <cstddef>

// Typical contents: every value a path or a name of a few dozen bytes.
fuzz::RegistryCase typicalRegistry();
// The typical values, each a string of the given number of ASCII letters: that many bytes of the
// report's text (twice that many in the registry, which holds strings in UTF-16).
fuzz::RegistryCase registryOfValueSize(std::size_t bytes);
