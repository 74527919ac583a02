/*
 * Builds a tick count from either a fixed value or the system's local time, then adds the seconds
 * gathered by advance().
 */
#include "engine/wall_clock.h"

#include <chrono>
#include <ctime>

#include "platform/clock.h"
#include "platform/numeric.h"

namespace vel {

std::uint64_t WallClock::ticks() const {
  const double extra = offset_ * 1e7;
  if (isFixed_) return fixed_ + saturatingCast<std::uint64_t>(extra);
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The civil fields stop at whole seconds, so the fraction is added apart: 250,000,000 ns become
  // 2,500,000 ticks.
  const auto sub = duration_cast<nanoseconds>(now.time_since_epoch()).count() % 1000000000;
  return ticksFromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec) +
         static_cast<std::uint64_t>(sub / 100) + saturatingCast<std::uint64_t>(extra);
}

void WallClock::set(std::uint64_t ticks) {
  fixed_ = ticks;
  isFixed_ = true;
  // Earlier advances are dropped, so ticks() then returns exactly the value set.
  offset_ = 0;
}

void WallClock::advance(double seconds) {
  offset_ += seconds;
}

}  // namespace vel
