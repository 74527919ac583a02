/*
 * Turns box and sphere colliders into world-space shapes and tests a sphere against a box. Both
 * conversions scale the local centre, rotate it and then add the object's position, so their
 * results share one frame.
 */
#include "engine/physics/collider_geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/components/box_collider.h"
#include "platform/components/sphere_collider.h"
#include "platform/object.h"

namespace vel::physics_detail {

OrientedBox orientedBox(const BoxCollider& box) {
  const GameObject& o = box.object();
  const Quat r = o.rotation();
  const Vec3 s = o.lossyScale();
  OrientedBox b;
  b.center = o.position() + r.rotate(box.center().mul(s));
  b.axes[0] = r.rotate({1, 0, 0});
  b.axes[1] = r.rotate({0, 1, 0});
  b.axes[2] = r.rotate({0, 0, 1});
  const Vec3 size = box.size();
  // Mirrored scales still give non-negative halves: size 2 at scale -3 becomes 3.
  b.half = {std::fabs(size.x * s.x) * 0.5f, std::fabs(size.y * s.y) * 0.5f,
            std::fabs(size.z * s.z) * 0.5f};
  return b;
}

WorldSphere worldSphere(const SphereCollider& sphere) {
  const GameObject& o = sphere.object();
  const Vec3 s = o.lossyScale();
  // Uneven scale keeps the shape a sphere: radius 1 under (1, -2, 0.5) becomes 2.
  const float largest = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return {o.position() + o.rotation().rotate(sphere.center().mul(s)),
          std::fabs(sphere.radius()) * largest};
}

bool sphereOverlapsBox(const WorldSphere& s, const OrientedBox& b) {
  // Distance from the sphere's centre to the closest point of the box, in the box's frame.
  const Vec3 d = s.center - b.center;
  const float half[3] = {b.half.x, b.half.y, b.half.z};
  float outside = 0;
  for (int i = 0; i < 3; ++i) {
    const float along = d.dot(b.axes[i]);
    // Only the part beyond a face counts, so a centre inside the box leaves `outside` at 0.
    const float excess = std::fabs(along) - half[i];
    if (excess > 0) outside += excess * excess;
  }
  return outside < s.radius * s.radius;
}

}  // namespace vel::physics_detail
