// Animation data that calls operations by name on the components of its own object, in the
// animation-event phase:
//  - once: `onceOperation` at `onceTime` scaled seconds after activation (an intro's end);
//  - while the animator flag `whileFlag` is true: `repeatOperation` every `repeatPeriod`
//    seconds, the first call one period after the flag became true (a bite per fight cycle).
// What follows from its fields is worked out when it goes live and again after any field is
// written by name (fieldWrites()).
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/components/animator.h"

namespace vel {

class AnimationEvents : public Component {
  VEL_COMPONENT(AnimationEvents)

 private:
  // What a frame reads, first, so that it lies in the component's first cache line.
  bool onceDone_ = false;
  bool oncePending_ = false;  // not done, and `onceOperation` is set
  bool repeats_ = false;      // a flag, an operation and a period above 0 are set
  float sinceRepeat_ = 0;
  Animator* animator_ = nullptr;  // of its own object, found on activation
  Animator::FlagSlot flagSlot_;   // where `whileFlag` lives on `animator_`
  std::uint64_t fieldStamp_ = 0;  // fieldWrites() when the above was worked out
  float sinceActivation_ = 0;
  float period_ = 1;  // the repeat period honoured

  void readFields();

 public:
  std::string onceOperation;
  float onceTime = 0;
  std::string whileFlag;
  std::string repeatOperation;
  float repeatPeriod = 1;

  void onActivate() override;
  // Called by the engine in the animation-event phase.
  void advance(float deltaTime);
};

}  // namespace vel
