#include "platform/components/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/motion.h"
#include "engine/physics/mover_walk.h"
#include "engine/physics/physics_world.h"
#include "platform/object.h"

namespace vel {

const ClassBinding& NavAgent::bindings() {
  static const ClassBinding table = BindingBuilder<NavAgent>("NavAgent")
                                        .field("speed", &NavAgent::speed)
                                        .field("angularSpeed", &NavAgent::angularSpeed)
                                        .field("stoppingDistance", &NavAgent::stoppingDistance)
                                        .field("destination", &NavAgent::destination)
                                        .field("hasDestination", &NavAgent::hasDestination)
                                        .movesAll(MotionGroup::Agents, &NavAgent::walk)
                                        .build();
  return table;
}

// Every live agent of the scene in one loop, the step of each inlined.
void NavAgent::walk(const std::vector<Component*>& agents, PhysicsStep& step) {
  const float dt = step.deltaTime();
  if (!(dt > 0)) return;  // no agent moves (and the live tests it skips change nothing)
  physics_detail::forEachLive<NavAgent>(agents, {32, 16, 8}, [dt](NavAgent& a) { a.move(dt); });
}

// Apart from the walk, which runs for every agent every step and seldom turns.
void NavAgent::turnToward(Vec3 to, float deltaTime) {
  const Quat rotation = object().rotation();
  const float maxTurn = std::max(angularSpeed, 0.0f) * deltaTime;
  const float turn = physics_detail::wrapDegrees(physics_detail::yawOf(to) -
                                                 physics_detail::yawOf(rotation.forward()));
  if (std::isfinite(maxTurn) && turn != 0)
    object().setRotation(physics_detail::yawRotation(std::clamp(turn, -maxTurn, maxTurn)) *
                         rotation);
}

// Flat ground: the agent keeps its height and walks the straight line to the destination's
// point at that height. It moves along that line whatever its facing, so it arrives at its
// speed; its facing follows at the angular speed.
void NavAgent::move(float deltaTime) {
  if (!hasDestination) return;  // the walk moves no agent when the step has no time
  GameObject& o = object();
  const Vec3 p = o.position();
  const Vec3 to{destination.x - p.x, 0, destination.z - p.z};
  const float toSquared = to.x * to.x + to.z * to.z;  // to.y adds nothing
  const float dist = std::sqrt(toSquared);
  const float stop = std::max(stoppingDistance, 0.0f);
  if (!std::isfinite(dist) || dist <= stop || dist < 1e-6f) return;

  // Most agents already face their way (their animal turns them itself): then the costly angle
  // arithmetic is skipped. The test compares and measures the forward axis, so the axis'
  // sign of a zero does not matter to it.
  if (!physics_detail::facesAlong(o.rotation().forwardAxis(), to, toSquared, dist))
    turnToward(to, deltaTime);

  const float stride = std::max(speed, 0.0f) * deltaTime;
  if (!std::isfinite(stride)) return;
  o.setPosition(p + to * (std::min(stride, dist - stop) / dist));
}

}  // namespace vel
