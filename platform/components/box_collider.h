#pragma once

#include "platform/components/collider.h"

namespace vel {

class BoxCollider final : public Collider {
  VEL_COMPONENT(BoxCollider)
 public:
  // Local size, scaled by the object's scale.
  Vec3 size() const { return size_; }
  void setSize(Vec3 size) {
    size_ = size;
    markChanged();
  }
  void worldBounds(Vec3& min, Vec3& max) const override;

 private:
  Vec3 size_{1, 1, 1};
};

}  // namespace vel
