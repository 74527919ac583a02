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

}  // namespace vel::physics_detail
