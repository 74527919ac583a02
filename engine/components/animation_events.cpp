#include "platform/components/animation_events.h"

#include <string>

#include "platform/components/animator.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"

namespace vel {

const ClassBinding& AnimationEvents::bindings() {
  static const ClassBinding table = BindingBuilder<AnimationEvents>("AnimationEvents")
                                        .field("onceOperation", &AnimationEvents::onceOperation)
                                        .field("onceTime", &AnimationEvents::onceTime)
                                        .field("whileFlag", &AnimationEvents::whileFlag)
                                        .field("repeatOperation", &AnimationEvents::repeatOperation)
                                        .field("repeatPeriod", &AnimationEvents::repeatPeriod)
                                        .build();
  return table;
}

namespace {

// Frame times summed in float drift by a few ulps; a period counts as reached within this.
constexpr float kSlack = 1e-4f;
// The shortest repeat period honoured: a smaller one from scene data would call its operation
// without end within one frame.
constexpr float kMinPeriod = 1e-3f;
// `sinceRepeat_` while the flag is off: the next frame that sees it on starts the count at 0,
// because the flag turned on at that frame's time.
constexpr float kFlagOff = -1.0f;

// Calls `operation` on the first component of `owner` whose table has it.
void callOnObject(GameObject& owner, const std::string& operation) {
  for (const auto& c : owner.components()) {
    if (const OperationInfo* op = c->classBinding().operation(operation)) {
      // Returns at once: the operation may add components to this object.
      callOperation(*c, *op, Arg{});
      return;
    }
  }
  logWarning("AnimationEvents on " + owner.path() + ": no component has the operation \"" +
             operation + "\"");
}

}  // namespace

void AnimationEvents::onActivate() {
  sinceActivation_ = 0;
  onceDone_ = false;
  sinceRepeat_ = kFlagOff;
  animator_ = object().get<Animator>();
  readFields();
  if (whileFlag.empty() || repeatOperation.empty()) return;
  if (animator_ == nullptr)
    logWarning("AnimationEvents on " + object().path() + ": no Animator for the flag \"" +
               whileFlag + "\"");
  if (!(repeatPeriod > 0))
    logWarning("AnimationEvents on " + object().path() + ": repeatPeriod must be above 0");
  else if (repeatPeriod < kMinPeriod)
    logWarning("AnimationEvents on " + object().path() + ": repeatPeriod " + general(repeatPeriod) +
               " is below the shortest period, " + general(kMinPeriod) + " s; it repeats at that");
}

void AnimationEvents::readFields() {
  oncePending_ = !onceDone_ && !onceOperation.empty();
  repeats_ = !whileFlag.empty() && !repeatOperation.empty() && repeatPeriod > 0;
  period_ = repeatPeriod >= kMinPeriod ? repeatPeriod : kMinPeriod;
  flagSlot_.reset();  // the flag's name may be another
  fieldStamp_ = fieldWrites();
}

void AnimationEvents::advance(float deltaTime) {
  if (deltaTime < 0) deltaTime = 0;
  if (fieldStamp_ != fieldWrites()) readFields();

  if (oncePending_) {
    sinceActivation_ += deltaTime;
    if (sinceActivation_ + kSlack >= onceTime) {
      onceDone_ = true;
      oncePending_ = false;
      callOnObject(object(), onceOperation);
      if (!isActiveAndEnabled()) return;  // the operation hid its own object
    }
  }

  if (!repeats_) return;
  if (animator_ == nullptr) {  // added after activation
    animator_ = object().get<Animator>();
    flagSlot_.reset();
  }
  if (animator_ == nullptr || !animator_->getBool(whileFlag, flagSlot_)) {
    sinceRepeat_ = kFlagOff;
    return;
  }
  if (sinceRepeat_ < 0) {
    sinceRepeat_ = 0;
    return;
  }
  sinceRepeat_ += deltaTime;
  while (sinceRepeat_ + kSlack >= period_) {
    sinceRepeat_ -= period_;
    if (sinceRepeat_ < 0) sinceRepeat_ = 0;  // reached within the slack; never the off mark
    callOnObject(object(), repeatOperation);
    if (!isActiveAndEnabled()) return;
  }
}

}  // namespace vel
