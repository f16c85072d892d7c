// The largest single C++ allocation since the last reset, so that a test can
// show that a file claiming gigabytes costs only what it holds.  The counter
// lives in allocation_probe.cpp, which replaces the global operator new for
// this test program.
#pragma once

#include <cstddef>

namespace allocationprobe {
void reset();
std::size_t largest();
}  // namespace allocationprobe
