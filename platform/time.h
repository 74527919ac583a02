// Game time. Scaled time follows the time scale; unscaled time does not.
#pragma once

#include <cstdint>

namespace vel::time {

float deltaTime();          // scaled seconds of this frame: step x time scale
float unscaledDeltaTime();  // seconds of this frame whatever the time scale
double now();               // scaled seconds since the game started
double unscaledNow();       // unscaled seconds since the game started
float timeScale();
void setTimeScale(float scale);  // 0 pauses everything scaled; negative values count as 0
std::uint64_t frameCount();      // frames run since the game started

}  // namespace vel::time
