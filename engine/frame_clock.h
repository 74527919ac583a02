// Game time: a fixed step, the time scale, and the clocks derived from them. Headless runs
// advance one step per frame; a window feeds real time to the accumulator, which says how many
// steps are due (several or none per displayed frame) and how far real time has run into the
// next one (the interpolation factor for drawing).
#pragma once

#include <cstdint>

namespace vel {

class FrameClock {
 public:
  explicit FrameClock(double step);

  // Advances by one step: frame time = step x time scale.
  void tick();

  // Adds real time; returns how many whole steps are now due (at most `maxStepsPerAdvance`;
  // the time beyond that is dropped, so a stalled window catches up without spiralling).
  int accumulate(double realSeconds);
  // The part of a step that real time has run past the last step, in [0, 1].
  double interpolation() const { return interpolation_; }
  void setInterpolation(double alpha) { interpolation_ = alpha; }
  static constexpr int maxStepsPerAdvance = 8;

  double step() const { return step_; }
  void setStep(double step) { step_ = step > 0 ? step : step_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s > 0 ? s : 0; }

  double scaledTime() const { return scaledTime_; }
  double unscaledTime() const { return unscaledTime_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return static_cast<float>(step_); }
  std::uint64_t frameCount() const { return frameCount_; }

 private:
  double step_;
  float timeScale_ = 1;
  double scaledTime_ = 0;
  double unscaledTime_ = 0;
  // Each clock is the start of the current run of equal steps plus a count of those steps, so
  // it does not drift: 120 frames of 1/60 s are exactly 2 s.
  double segmentStart_ = 0;
  double segmentDelta_ = 0;
  std::uint64_t segmentFrames_ = 0;
  double unscaledStart_ = 0;
  double unscaledStep_ = 0;
  std::uint64_t unscaledFrames_ = 0;
  float deltaTime_ = 0;
  std::uint64_t frameCount_ = 0;
  double accumulator_ = 0;
  double interpolation_ = 1;
};

}  // namespace vel
