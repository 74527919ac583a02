#include "platform/components/animal_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/physics/motion.h"
#include "engine/physics/physics_world.h"
#include "platform/components/audio_source.h"
#include "platform/components/orbit_camera.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/services.h"

namespace vel {

const ClassBinding& AnimalController::bindings() {
  static const ClassBinding table =
      BindingBuilder<AnimalController>("AnimalController")
          .field("playerDriven", &AnimalController::playerDriven)
          .field("speeds", &AnimalController::speeds)
          .field("speedStep", &AnimalController::speedStep)
          .field("turnSpeed", &AnimalController::turnSpeed)
          .field("steerTurnSpeed", &AnimalController::steerTurnSpeed)
          .field("acceleration", &AnimalController::acceleration)
          .field("deceleration", &AnimalController::deceleration)
          .field("sprintFactor", &AnimalController::sprintFactor)
          .field("attackTime", &AnimalController::attackTime)
          .field("hitCollider", &AnimalController::hitCollider)
          .field("sprint", &AnimalController::sprint)
          .field("lungeDistance", &AnimalController::lungeDistance)
          .field("aimRange", &AnimalController::aimRange)
          .field("aimArc", &AnimalController::aimArc)
          .field("aimTags", &AnimalController::aimTags)
          .field("missSound", &AnimalController::missSound)
          .op("speedUp", &AnimalController::speedUp)
          .op("speedDown", &AnimalController::speedDown)
          .op("attack", &AnimalController::attack)
          .moves(MotionGroup::Controllers,
                 [](Component& c, PhysicsStep& s) {
                   static_cast<AnimalController&>(c).move(s.deltaTime());
                 })
          .build();
  return table;
}

void AnimalController::speedUp() {
  if (speeds.empty()) {
    speedStep = 0;
    return;
  }
  const auto last = static_cast<std::int32_t>(speeds.size()) - 1;
  // The step is brought into range before it moves, since scene data may hold anything: with four
  // speeds, 9 counts as 3 and stays 3, while -5 counts as 0 and becomes 1.
  speedStep = std::min(std::clamp(speedStep, 0, last) + 1, last);
}

void AnimalController::speedDown() {
  if (speeds.empty()) {
    speedStep = 0;
    return;
  }
  const auto last = static_cast<std::int32_t>(speeds.size()) - 1;
  speedStep = std::max(std::clamp(speedStep, 0, last) - 1, 0);
}

void AnimalController::onControllerEvent(const std::string& name, bool value) {
  if (name == "Sprint") sprint = value;
}

void AnimalController::onActivate() {
  // Between bites the hit collider is off.
  attackKeyWasDown_ = false;
  biteCount_ = 0;
  speed_ = 0;
  sprinting_ = false;
  endBite();
}

void AnimalController::onDeactivate() {
  attackKeyWasDown_ = false;
  endBite();
}

void AnimalController::move(float deltaTime) {
  stepBite(deltaTime);
  if (!playerDriven) return;

  Input& in = input();
  const bool attackDown = in.key("Attack");
  if (attackDown && !attackKeyWasDown_) {
    attack();
    // This step's contacts are found right after the movers: they are the bite's.
    strikeStepped_ = strikeOpen_;
  }
  attackKeyWasDown_ = attackDown;

  if (speeds.empty()) return;
  const bool turnInPlace =
      Engine::hasCurrent() && Engine::current().playerSettings().values.turnSteering;
  if (turnInPlace)
    steerByTurning(in, deltaTime);
  else
    steerByView(in, deltaTime);
}

// The movement's own helpers: the step's speed, and the two ways of steering.

float AnimalController::stepSpeed() const {
  // A step that scene data left out of range counts as the nearest one.
  const auto last = static_cast<std::int32_t>(speeds.size()) - 1;
  const float run = speeds[static_cast<std::size_t>(std::clamp(speedStep, 0, last))];
  return sprinting_ && std::isfinite(sprintFactor) && sprintFactor > 1 ? run * sprintFactor : run;
}

// The axes are a direction on the screen: "Vertical" away from the camera, "Horizontal" to its
// right, turned into the world by the orbit camera's yaw (the animal's own facing when no orbit
// camera is shown). The animal turns toward that direction at `steerTurnSpeed` and runs along
// its facing, at the pushed share of its speed, less the further it still has to turn (nothing
// while the direction lies behind it, so it turns round first).
void AnimalController::steerByView(Input& in, float deltaTime) {
  GameObject& o = object();
  float h = in.axis("Horizontal"), v = in.axis("Vertical");
  if (!std::isfinite(h)) h = 0;
  if (!std::isfinite(v)) v = 0;
  const float push = std::min(std::sqrt(h * h + v * v), 1.0f);
  sprinting_ = sprint && in.key("Sprint") && push > 0.1f;

  Vec3 facing = o.forward();
  facing.y = 0;
  facing = facing.normalized();
  const float heading = physics_detail::yawOf(facing);
  float target = 0;
  if (push > 0.1f) {
    const auto* view = scene::find<OrbitCamera>();
    const float viewYaw =
        view != nullptr && view->isActiveAndEnabled() && std::isfinite(view->horizontalAxis)
            ? view->horizontalAxis
            : heading;
    const float error =
        physics_detail::wrapDegrees(viewYaw + physics_detail::yawOf({h, 0, v}) - heading);
    const float most = std::max(steerTurnSpeed, 0.0f) * deltaTime;
    const float turn = std::clamp(error, -most, most);
    if (turn != 0 && std::isfinite(turn))
      o.setRotation(physics_detail::yawRotation(turn) * o.rotation());
    const float left = std::abs(error - turn);
    target =
        stepSpeed() * push * std::max(std::cos(left / physics_detail::kDegreesPerRadian), 0.0f);
    facing = o.forward();
    facing.y = 0;
    facing = facing.normalized();
  }
  const float rate = target > speed_ ? acceleration : deceleration;
  const float change = std::isfinite(rate) && rate > 0 ? rate * deltaTime : target - speed_;
  speed_ = speed_ < target ? std::min(speed_ + change, target) : std::max(speed_ - change, target);
  if (!std::isfinite(speed_)) speed_ = 0;
  const Vec3 stride = facing * (speed_ * deltaTime);
  if (std::isfinite(stride.x) && std::isfinite(stride.z)) o.setPosition(o.position() + stride);
}

// "Horizontal" turns the animal on the spot, "Vertical" walks it along its facing (backwards
// too), at once at the step's speed.
void AnimalController::steerByTurning(Input& in, float deltaTime) {
  const float vertical = std::clamp(in.axis("Vertical"), -1.0f, 1.0f);
  const float horizontal = std::clamp(in.axis("Horizontal"), -1.0f, 1.0f);
  sprinting_ = sprint && in.key("Sprint") && vertical != 0;
  speed_ = 0;
  GameObject& o = object();
  if (horizontal != 0 && std::isfinite(turnSpeed))
    o.setRotation(physics_detail::yawRotation(horizontal * turnSpeed * deltaTime) * o.rotation());
  if (vertical == 0) return;
  Vec3 facing = o.forward();
  facing.y = 0;
  facing = facing.normalized();
  const Vec3 stride = facing * (vertical * stepSpeed() * deltaTime);
  if (std::isfinite(stride.x) && std::isfinite(stride.z)) o.setPosition(o.position() + stride);
}

}  // namespace vel
