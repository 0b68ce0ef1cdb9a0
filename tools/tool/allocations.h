// Counts of the program's heap allocations through operator new, for the benchmark.
#pragma once

#include <cstdint>

// Made by the program's own code (the show, the tool, the C++ library's templates compiled into them).
int64_t allocationsMade();
// Made by anyone, also the libraries the GL driver brings (Mesa's shader compiler is C++).
int64_t allocationsAnywhere();
