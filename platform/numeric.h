// The one way a floating-point number becomes an integer. Converting a float that does not fit
// the integer type (1e30, infinity, not a number) is undefined behaviour in C++, and such values
// reach us from scene data, scenario files, stored profiles and the command line.
//
//   auto frames = vel::saturatingCast<std::uint64_t>(seconds / step);  // toward zero, clamped
//   if (!vel::isWhole<std::int32_t>(f)) return false;                  // exact and in range
#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace vel {

// `v` rounded toward zero, clamped to the range of `I`; not-a-number gives 0.
template <std::integral I>
constexpr I saturatingCast(double v) noexcept {
  if (v != v) return 0;
  // Both bounds are exact in double for every integer type up to 64 bits: the minimum is a
  // power of two (or 0) and the maximum plus one is a power of two.
  constexpr double lowest = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double pastMax = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
  if (v <= lowest) return std::numeric_limits<I>::min();
  if (v >= pastMax) return std::numeric_limits<I>::max();
  return static_cast<I>(v);
}

// Whether `v` is a whole number that `I` holds exactly.
template <std::integral I>
inline bool isWhole(double v) noexcept {
  return v == std::trunc(v) && v >= static_cast<double>(std::numeric_limits<I>::min()) &&
         v < static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
}

}  // namespace vel
