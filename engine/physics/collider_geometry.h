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
  // A sector: only what lies within `halfArc` degrees of `forward` about the up axis (forward
  // is horizontal and of unit length). 180 or more: the whole sphere.
  float halfArc = 180;
  Vec3 forward{0, 0, 1};
  bool whole() const { return halfArc >= 180; }
};

namespace physics_detail {

OrientedBox orientedBox(const BoxCollider& box);
WorldSphere worldSphere(const SphereCollider& sphere);
// Whether the sphere (or its sector) and the box overlap (touching does not count). A sector
// meets an upright box when the part of the box's footprint within the arc comes nearer the
// sphere's centre than its radius, counting the height between them.
bool sphereOverlapsBox(const WorldSphere& s, const OrientedBox& b);
// Whether the sphere (or its sector) and another sphere overlap.
bool sphereOverlapsSphere(const WorldSphere& s, const WorldSphere& t);

}  // namespace physics_detail
}  // namespace vel
