// The wall clock (injectable by the engine for tests and replays).
#pragma once

#include <cstdint>

namespace vel {

// Local wall-clock time as the count of 100-nanosecond ticks since 0001-01-01 00:00:00.
std::uint64_t wallClockTicks();

// Ticks of a local date and time (proleptic Gregorian calendar).
std::uint64_t ticksFromCivil(int year, int month, int day, int hour, int minute, int second);

}  // namespace vel
