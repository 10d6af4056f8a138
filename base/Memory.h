#pragma once
#include <cstddef>

namespace grovanta {

// How many more bytes of address space the process may take before its
// limit (ulimit -v), or SIZE_MAX where it has none (or it cannot be told).
size_t AddressSpaceLeft();

} // namespace grovanta
