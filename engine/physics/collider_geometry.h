// World-space shapes of the colliders, shared by their bounds and their exact overlap tests.
#pragma once

#include "platform/math.h"

namespace vel {

class BoxCollider;
class SphereCollider;

struct OrientedBox {
  Vec3 center;   // world position of the box's middle
  Vec3 axes[3];  // the box's local x, y and z axes in world space (unit length)
  Vec3 half;     // half the scaled size along each of those axes (non-negative)
};

struct WorldSphere {
  Vec3 center;
  float radius = 0;  // non-negative
};

namespace physics_detail {

OrientedBox orientedBox(const BoxCollider& box);
WorldSphere worldSphere(const SphereCollider& sphere);
// Whether the sphere and the box overlap (touching does not count).
bool sphereOverlapsBox(const WorldSphere& s, const OrientedBox& b);

}  // namespace physics_detail
}  // namespace vel
