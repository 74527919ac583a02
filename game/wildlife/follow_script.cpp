/*
 * Each update moves the object if the flag left by the previous update says so, then measures the
 * distance again to set that flag for the next one.
 */
#include "game/wildlife/follow_script.h"

#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"
#include "platform/time.h"

namespace {
constexpr float kHaltDistance = 3;  // closer than this the object waits
constexpr float kSpeed = 1;         // world units per second of scaled time
}  // namespace

const vel::ClassBinding& FollowScript::bindings() {
  static const vel::ClassBinding table = vel::BindingBuilder<FollowScript>("FollowScript")
                                             .field("Target", &FollowScript::Target)
                                             .field("isDis", &FollowScript::isDis)
                                             .build();
  return table;
}

void FollowScript::onStart() {
  isDis = true;
}

void FollowScript::onUpdate() {
  if (Target == nullptr) {
    if (vel::once(warnedNoTarget_))
      vel::logWarning("FollowScript on " + object().path() + ": no Target");
    return;
  }
  const vel::Vec3 goal = Target->position();
  if (isDis) {
    const vel::Vec3 here = object().position();
    const vel::Vec3 toGoal = goal - here;
    const float left = toGoal.length();
    // At 0.02 s a frame the step is 0.02, so with the target 5 units off the object covers 0.02 /
    // 5 = 0.004 of toGoal. The division runs only when left exceeds a positive step, so left is
    // never zero there.
    const float step = vel::time::deltaTime() * kSpeed;
    // Never past the target: the last step lands on it.
    if (left <= step)
      object().setPosition(goal);
    else if (step > 0)
      object().setPosition(here + toGoal * (step / left));
  }
  // Also measured while waiting, which is how the object sets off again.
  isDis = vel::distance(object().position(), goal) >= kHaltDistance;
}
