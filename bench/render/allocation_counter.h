// Counts every C++ heap allocation of the benchmark program (it replaces the global operator
// new). GL drivers allocate with malloc and are not seen. Linked only into the render bench.
#pragma once

#include <cstdint>

/// Allocations through operator new since the program started.
std::uint64_t heap_allocations();
