/*
 * Keeps one pose per object address, stamped with the step that recorded it, and blends from it to
 * the live pose when drawing; begin, the records, then finish is the order that keeps stamps
 * current.
 */
#include "engine/render/step_poses.h"

#include <algorithm>

#include "platform/object.h"

namespace vel::render {

void StepPoses::begin(std::uint64_t step) {
  step_ = step;
  if (poses_.empty()) poses_.reserve(512);
}

void StepPoses::record(const GameObject& o) {
  Entry& e = poses_[&o];
  e.pose = {o.position(), o.rotation(), o.lossyScale()};
  e.step = step_;
}

void StepPoses::finish() {
  std::erase_if(poses_, [this](const auto& kv) { return kv.second.step != step_; });
}

StepPoses::Pose StepPoses::drawn(const GameObject& o, float blend) const {
  const Pose now{o.position(), o.rotation(), o.lossyScale()};
  if (blend >= 1) return now;
  const auto it = poses_.find(&o);
  if (it == poses_.end() || it->second.step != step_) return now;
  const Pose& was = it->second.pose;
  if (distance(was.position, now.position) > kJump) return now;
  // Blend 0.25 from x = 2 to x = 6 gives 3; a negative blend holds the recorded pose.
  const float t = std::max(blend, 0.0f);
  return {lerp(was.position, now.position, t), nlerp(was.rotation, now.rotation, t),
          lerp(was.scale, now.scale, t)};
}

}  // namespace vel::render
