#include "platform/components/nav_agent.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/physics/motion.h"
#include "engine/physics/mover_walk.h"
#include "engine/physics/physics_world.h"
#include "platform/object.h"

namespace vel {

namespace {

// The facing tolerance: the flat forward axis `axis` points along the flat direction `to`
// (`toSquared` its squared length, `dist` that length as rounded) when
//   |axis| > 1e-6 and axis . to >= 0.99999 |axis| dist,
// with every length and product rounded as a float. The axis' length is a square root, which
// the squares decide without: the rounding of that comparison's terms moves its right side by
// less than a millionth, so when the squared sides (exact in double precision) are further apart
// than that, the answer is the rounded comparison's; only the borderline takes the root.
bool facesAlong(Vec3 axis, Vec3 to, float toSquared, float dist) {
  const float flatSquared = axis.x * axis.x + axis.z * axis.z;
  const float along = axis.x * to.x + axis.z * to.z;
  // From 1e-11 on the axis is surely longer than 1e-6, and the right side is positive (dist is
  // at least 1e-6): no direction at a right angle or behind passes.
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

}  // namespace

const ClassBinding& NavAgent::bindings() {
  static const ClassBinding table =
      BindingBuilder<NavAgent>("NavAgent")
          .field("speed", &NavAgent::speed)
          .field("angularSpeed", &NavAgent::angularSpeed)
          .field("stoppingDistance", &NavAgent::stoppingDistance)
          .field("destination", &NavAgent::destination)
          .field("hasDestination", &NavAgent::hasDestination)
          .movesAll(MotionGroup::Agents,
                    [](const std::vector<Component*>& agents, PhysicsStep& step) {
                      const float dt = step.deltaTime();
                      physics_detail::forEachLive<NavAgent>(agents, {32, 16, 8},
                                                            [dt](NavAgent& a) { a.move(dt); });
                    })
          .build();
  return table;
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
  if (!hasDestination || !(deltaTime > 0)) return;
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
  if (!facesAlong(o.rotation().forwardAxis(), to, toSquared, dist)) turnToward(to, deltaTime);

  const float stride = std::max(speed, 0.0f) * deltaTime;
  if (!std::isfinite(stride)) return;
  o.setPosition(p + to * (std::min(stride, dist - stop) / dist));
}

}  // namespace vel
