#include "platform/components/box_collider.h"

#include <cmath>

#include "engine/physics/collider_geometry.h"
#include "platform/object.h"

namespace vel {

const ClassBinding& BoxCollider::bindings() {
  static const ClassBinding table = BindingBuilder<BoxCollider>("BoxCollider")
                                        .field("center", &BoxCollider::center_)
                                        .field("isTrigger", &BoxCollider::isTrigger_)
                                        .field("size", &BoxCollider::size_)
                                        .collider(0, true)  // boxes before spheres
                                        .build();
  return table;
}

void BoxCollider::worldBounds(Vec3& min, Vec3& max) const {
  const GameObject& o = object();
  const Quat r = o.rotation();
  if (r.x == 0 && r.z == 0) {
    // Upright (turned about the up axis only), as most boxes are: the same arithmetic as below
    // with the terms that are zero left out, for the extent and for the turned centre.
    const Vec3 s = o.lossyScale();
    const float hx = std::fabs(size_.x * s.x) * 0.5f, hy = std::fabs(size_.y * s.y) * 0.5f,
                hz = std::fabs(size_.z * s.z) * 0.5f;
    const float twoY = r.y * 2.0f;
    const float c = std::fabs(1 + r.y * -twoY), d = std::fabs(-twoY * r.w);
    const Vec3 extent{c * hx + d * hz, hy, d * hx + c * hz};
    const Vec3 v = center_.mul(s);
    const float tx = r.y * v.z * 2.0f, tz = -(r.y * v.x) * 2.0f;
    const Vec3 mid = o.position() + Vec3{v.x + tx * r.w + r.y * tz, v.y, v.z + tz * r.w - r.y * tx};
    min = mid - extent;
    max = mid + extent;
    return;
  }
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
