/*
 * Turns fixed steps into scaled and unscaled time, and real time into a number of steps due. Only
 * tick moves the clocks; accumulate leaves running the steps to its caller.
 */
#include "engine/frame_clock.h"

#include <cmath>

namespace vel {

FrameClock::FrameClock(double step) : step_(step > 0 ? step : 1.0 / 60.0) {
  segmentDelta_ = step_ * timeScale_;
}

void FrameClock::tick() {
  const double delta = step_ * timeScale_;
  // A changed delta opens a new segment at the current time, so frames already counted are not
  // rescaled.
  if (delta != segmentDelta_) {
    segmentStart_ = scaledTime_;
    segmentFrames_ = 0;
    segmentDelta_ = delta;
  }
  if (step_ != unscaledStep_) {
    unscaledStart_ = unscaledTime_;
    unscaledFrames_ = 0;
    unscaledStep_ = step_;
  }
  ++segmentFrames_;
  ++unscaledFrames_;
  scaledTime_ = segmentStart_ + static_cast<double>(segmentFrames_) * segmentDelta_;
  unscaledTime_ = unscaledStart_ + static_cast<double>(unscaledFrames_) * unscaledStep_;
  deltaTime_ = static_cast<float>(delta);
  ++frameCount_;
}

int FrameClock::accumulate(double realSeconds) {
  if (std::isfinite(realSeconds) && realSeconds > 0) accumulator_ += realSeconds;
  int steps = 0;
  while (accumulator_ >= step_ && steps < maxStepsPerAdvance) {
    accumulator_ -= step_;
    ++steps;
  }
  // With a 0.02 s step, 0.19 s gives 8 steps and leaves about 0.03 s; 0.01 s of it stays, an
  // interpolation of about 0.5.
  if (accumulator_ >= step_) accumulator_ = std::fmod(accumulator_, step_);
  interpolation_ = accumulator_ / step_;
  return steps;
}

}  // namespace vel
