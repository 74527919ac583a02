#pragma once

#include "platform/components/collider.h"

namespace vel {

class SphereCollider : public Collider {
  VEL_COMPONENT(SphereCollider)
 public:
  // Scaled by the largest axis of the object's scale.
  float radius() const { return radius_; }
  void setRadius(float radius) {
    radius_ = radius;
    markChanged();
  }
  void worldBounds(Vec3& min, Vec3& max) const override;
  bool overlaps(const Collider& other) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace vel
