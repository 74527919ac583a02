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
  // Degrees: below 360 the volume is a sector, the part of the sphere within arc / 2 of the
  // object's forward axis turned about the up axis (a bite's reach in front of an animal).
  float arc() const { return arc_; }
  void setArc(float degrees) {
    arc_ = degrees;
    markChanged();
  }
  void worldBounds(Vec3& min, Vec3& max) const override;
  bool overlaps(const Collider& other) const override;

 private:
  float radius_ = 0.5f;
  float arc_ = 360;
};

}  // namespace vel
