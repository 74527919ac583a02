#include "platform/components/box_collider.h"

#include <cmath>

#include "engine/physics/collider_geometry.h"
#include "platform/object.h"

namespace vel {

const ClassBinding& BoxCollider::bindings() {
  static const ClassBinding table = BindingBuilder<BoxCollider>("BoxCollider")
                                        .field("center", &BoxCollider::center)
                                        .field("isTrigger", &BoxCollider::isTrigger)
                                        .field("size", &BoxCollider::size)
                                        .build();
  return table;
}

void BoxCollider::worldBounds(Vec3& min, Vec3& max) const {
  const OrientedBox box = physics_detail::orientedBox(*this);
  // Extent of the rotated box along each world axis.
  Vec3 extent;
  for (int i = 0; i < 3; ++i) {
    const Vec3& a = box.axes[i];
    const float h = i == 0 ? box.half.x : i == 1 ? box.half.y : box.half.z;
    extent.x += std::fabs(a.x) * h;
    extent.y += std::fabs(a.y) * h;
    extent.z += std::fabs(a.z) * h;
  }
  min = box.center - extent;
  max = box.center + extent;
}

}  // namespace vel
