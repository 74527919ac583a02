#pragma once

#include "platform/components/collider.h"

namespace vel {

class BoxCollider final : public Collider {
  VEL_COMPONENT(BoxCollider)
 public:
  Vec3 size{1, 1, 1};  // local size, scaled by the object's scale
  void worldBounds(Vec3& min, Vec3& max) const override;
};

}  // namespace vel
