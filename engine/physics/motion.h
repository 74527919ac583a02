// Turning about the world's up axis, for the movers of the physics phase.
#pragma once

#include <cmath>

#include "platform/math.h"

namespace vel {
class Component;
class PhysicsStep;
}  // namespace vel

namespace vel::physics_detail {

// The rigid bodies' mover (bound in the RigidBody's table).
void moveBody(Component& body, PhysicsStep& step);

constexpr float kDegreesPerRadian = 57.29577951308232f;

// Heading of a direction on the ground: 0 along +z, 90 along +x.
inline float yawOf(const Vec3& direction) {
  return std::atan2(direction.x, direction.z) * kDegreesPerRadian;
}

// The same angle in (-180, 180].
inline float wrapDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// A turn of `degrees` about the world's up axis (positive turns +z toward +x).
inline Quat yawRotation(float degrees) {
  const float half = degrees / kDegreesPerRadian * 0.5f;
  return {std::cos(half), 0, std::sin(half), 0};
}

// The agents' facing tolerance: the flat forward axis `axis` points along the flat direction
// `to` when |axis| > 1e-6 and axis . to >= 0.99999 |axis| dist, each length and product rounded
// as a float, where `dist` is the rounded root of `toSquared` (to's squared length) and at
// least 1e-6. Decided without the axis' square root where it can be: those roundings move the
// comparison's right side by less than 5e-7 of it, so when the squares of its two sides (exact
// in double precision) differ by more than a millionth, their order is the answer; only the
// borderline, and values that are not finite, take the root.
inline bool facesAlong(Vec3 axis, Vec3 to, float toSquared, float dist) {
  const float flatSquared = axis.x * axis.x + axis.z * axis.z;
  const float along = axis.x * to.x + axis.z * to.z;
  // From 1e-11 on the axis is surely longer than 1e-6 and the right side is positive: no
  // direction at a right angle or behind passes.
  if (flatSquared >= 1e-11f) {
    if (along <= 0) return false;
    constexpr double kLimit = 0.99999f;
    const double right = kLimit * kLimit * flatSquared * toSquared;
    const double left = static_cast<double>(along) * along;
    if (left > right * (1 + 1e-6)) return true;
    if (left < right * (1 - 1e-6)) return false;
  }
  const float flatLength = std::sqrt(flatSquared);
  return flatLength > 1e-6f && along >= 0.99999f * flatLength * dist;
}

}  // namespace vel::physics_detail
