/*
 * Gives the sphere collider its scene fields, its world bounds and its overlap tests, taking the
 * world-space sphere from physics_detail on each call instead of storing it.
 */
#include "platform/components/sphere_collider.h"

#include "engine/physics/collider_geometry.h"
#include "platform/components/box_collider.h"

namespace vel {

const ClassBinding& SphereCollider::bindings() {
  // Built on the first call and shared afterwards, so each caller gets the same table at the same
  // address.
  static const ClassBinding table = BindingBuilder<SphereCollider>("SphereCollider")
                                        .field("center", &SphereCollider::center_)
                                        .field("isTrigger", &SphereCollider::isTrigger_)
                                        .field("radius", &SphereCollider::radius_)
                                        .field("arc", &SphereCollider::arc_)
                                        .collider(1)
                                        .build();
  return table;
}

// The box is axis-aligned: a world center of (1, 2, 3) with radius 0.5 gives min (0.5, 1.5, 2.5)
// and max (1.5, 2.5, 3.5).
void SphereCollider::worldBounds(Vec3& min, Vec3& max) const {
  const WorldSphere s = physics_detail::worldSphere(*this);
  const Vec3 r{s.radius, s.radius, s.radius};
  min = s.center - r;
  max = s.center + r;
}

// Exact against spheres and boxes; against any other volume, the sphere's bounds.
bool SphereCollider::overlaps(const Collider& other) const {
  const WorldSphere s = physics_detail::worldSphere(*this);
  if (const auto* sphere = dynamic_cast<const SphereCollider*>(&other))
    return physics_detail::sphereOverlapsSphere(s, physics_detail::worldSphere(*sphere));
  // The other shape is known only at run time, so the casts pick the test.
  if (const auto* box = dynamic_cast<const BoxCollider*>(&other))
    return physics_detail::sphereOverlapsBox(s, physics_detail::orientedBox(*box));
  return Collider::overlaps(other);
}

}  // namespace vel
