// A path-finding agent. It walks straight toward its destination on flat ground in the physics
// phase at `speed`, turning at `angularSpeed`, and stops within `stoppingDistance`.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace vel {

class NavAgent final : public Component {
  VEL_COMPONENT(NavAgent)
 public:
  float speed = 3.5f;          // world units per second
  float angularSpeed = 120;    // degrees per second
  float stoppingDistance = 0;  // world units
  Vec3 destination;
  bool hasDestination = false;

  void setDestination(Vec3 d) {
    destination = d;
    hasDestination = true;
  }

 private:
  // The physics phase walks every live agent of the scene in one loop (the binding's
  // `moveAll`), with each one's step inlined.
  static void walk(const std::vector<Component*>& agents, PhysicsStep& step);
  [[gnu::always_inline]] inline void move(float deltaTime);
  // Turns at most the angular speed allows toward the flat direction `to`.
  [[gnu::noinline]] void turnToward(Vec3 to, float deltaTime);
};

}  // namespace vel
