#include "platform/components/collider.h"

#include "engine/engine_access.h"
#include "engine/scene.h"
#include "platform/object.h"

namespace vel {

// Volumes that only touch do not overlap, so a body resting on a floor is no contact.
bool Collider::overlaps(const Collider& other) const {
  Vec3 amin, amax, bmin, bmax;
  worldBounds(amin, amax);
  other.worldBounds(bmin, bmax);
  return amin.x < bmax.x && bmin.x < amax.x && amin.y < bmax.y && bmin.y < amax.y &&
         amin.z < bmax.z && bmin.z < amax.z;
}

// A collider not yet on an object is new to the physics world when it is added.
void Collider::markChanged() {
  GameObject* owner = EngineAccess::owner(*this);
  if (noted_ || owner == nullptr) return;
  noted_ = true;
  owner->scene().colliderNotes.changed.push_back(this);
}

void GameObject::noteColliderPose() {
  scene_->colliderNotes.moved.push_back(colliderSlot_);
  colliderSlot_ |= kPoseNoted;
}

}  // namespace vel
