#pragma once

#include "platform/components/collider.h"

namespace vel {

class SphereCollider : public Collider {
  VEL_COMPONENT(SphereCollider)
 public:
  float radius = 0.5f;  // scaled by the largest axis of the object's scale
  void worldBounds(Vec3& min, Vec3& max) const override;
  bool overlaps(const Collider& other) const override;
};

}  // namespace vel
