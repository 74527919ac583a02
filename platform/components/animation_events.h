// Animation data that calls operations by name on the components of its own object, in the
// animation-event phase:
//  - once: `onceOperation` at `onceTime` scaled seconds after activation (an intro's end);
//  - while the animator flag `whileFlag` is true: `repeatOperation` every `repeatPeriod`
//    seconds, the first call one period after the flag became true (a bite per fight cycle).
// The flag's name is read when the component goes live.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/components/animator.h"

namespace vel {

class AnimationEvents : public Component {
  VEL_COMPONENT(AnimationEvents)
 public:
  std::string onceOperation;
  float onceTime = 0;
  std::string whileFlag;
  std::string repeatOperation;
  float repeatPeriod = 1;

  void onActivate() override;
  // Called by the engine in the animation-event phase.
  void advance(float deltaTime);

 private:
  float sinceActivation_ = 0;
  bool onceDone_ = false;
  float sinceRepeat_ = 0;
  Animator* animator_ = nullptr;  // of its own object, found on activation
  // Where `whileFlag` (as it was when the component went live) lives on `animator_`.
  Animator::FlagSlot flagSlot_;
};

}  // namespace vel
