// Colliders. Trigger entry and exit are delivered to the components of both objects when at
// least one of the two colliders is a trigger. Contacts of hidden objects or disabled
// colliders end without an exit hook.
//
// What a volume is made of is set through the setters, which tell the physics world that the
// collider changed: it looks again only at colliders that changed (moved, turned, resized,
// retyped, enabled, disabled, shown or hidden), never at every collider each step.
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class Collider : public Component {
 public:
  // Local offset of the volume.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 center) {
    center_ = center;
    markChanged();
  }
  // Reports contacts instead of blocking.
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger) {
    isTrigger_ = trigger;
    markChanged();
  }
  // World-space axis-aligned bounds of the volume.
  virtual void worldBounds(Vec3& min, Vec3& max) const = 0;
  // Whether the two volumes overlap (exact test after the broad phase).
  virtual bool overlaps(const Collider& other) const;

  // Tells the physics world that the collider changed. The setters and the engine (when the
  // collider goes live or stops) call it; a collider class of one's own calls it when a field
  // of its own changes.
  void markChanged();

 protected:
  Vec3 center_;
  bool isTrigger_ = false;

 private:
  friend struct EngineAccess;
  bool noted_ = false;                           // listed among the scene's changed colliders
  std::uint32_t trackedAt_ = ~std::uint32_t{0};  // its place in the physics world's list
};

}  // namespace vel
