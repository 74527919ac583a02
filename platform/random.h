// The engine's seeded uniform random source.
#pragma once

#include <cstdint>

namespace vel {

// A uniformly random integer in [lo, hi): lo included, hi excluded. Returns lo when hi <= lo.
std::int32_t randomRange(std::int32_t lo, std::int32_t hi);

}  // namespace vel
