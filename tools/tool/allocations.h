// A count of the program's heap allocations through operator new, for the benchmark.
#pragma once

#include <cstdint>

int64_t allocationsMade();
