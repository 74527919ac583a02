// The wall clock: local time in 100 ns ticks since 0001-01-01, from the system or fixed (tests,
// scenarios), and moved forward on request.
#pragma once

#include <cstdint>

namespace vel {

class WallClock {
 public:
  std::uint64_t ticks() const;
  void set(std::uint64_t ticks);  // fixes the clock at `ticks` (it no longer advances)
  void advance(double seconds);

 private:
  std::uint64_t fixed_ = 0;
  bool isFixed_ = false;
  double offset_ = 0;  // seconds
};

}  // namespace vel
