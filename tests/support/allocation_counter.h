// The test binary replaces the global operator new with one that counts, so a test can tell
// how many allocations a stretch of code made (the count covers every thread).
#pragma once

#include <cstdint>

namespace test_support {

std::uint64_t allocationCount();

}  // namespace test_support
