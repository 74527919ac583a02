// Colliders. Trigger entry and exit are delivered to the components of both objects when at
// least one of the two colliders is a trigger. Contacts of hidden objects or disabled
// colliders end without an exit hook.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class Collider : public Component {
 public:
  Vec3 center;             // local offset of the volume
  bool isTrigger = false;  // reports contacts instead of blocking
  // World-space axis-aligned bounds of the volume.
  virtual void worldBounds(Vec3& min, Vec3& max) const = 0;
  // Whether the two volumes overlap (exact test after the broad phase).
  virtual bool overlaps(const Collider& other) const;
};

}  // namespace vel
