// A body moved by the physics phase: a dynamic body falls under gravity onto the ground
// (y = 0, or the top of a non-trigger collider below it).
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class RigidBody : public Component {
  VEL_COMPONENT(RigidBody)
 public:
  bool isKinematic = false;  // moved only by code
  bool useGravity = true;
  Vec3 velocity;  // world units per second
};

}  // namespace vel
