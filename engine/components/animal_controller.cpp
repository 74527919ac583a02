#include "platform/components/animal_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/motion.h"
#include "engine/physics/physics_world.h"
#include "platform/components/audio_source.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/services.h"

namespace vel {

const ClassBinding& AnimalController::bindings() {
  static const ClassBinding table =
      BindingBuilder<AnimalController>("AnimalController")
          .field("playerDriven", &AnimalController::playerDriven)
          .field("speeds", &AnimalController::speeds)
          .field("speedStep", &AnimalController::speedStep)
          .field("turnSpeed", &AnimalController::turnSpeed)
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
  const float vertical = std::clamp(in.axis("Vertical"), -1.0f, 1.0f);
  const float horizontal = std::clamp(in.axis("Horizontal"), -1.0f, 1.0f);
  GameObject& o = object();
  if (horizontal != 0 && std::isfinite(turnSpeed))
    o.setRotation(physics_detail::yawRotation(horizontal * turnSpeed * deltaTime) * o.rotation());
  if (vertical == 0) return;

  // Sprint runs at the last step; a step that scene data left out of range counts as the
  // nearest one.
  const auto last = static_cast<std::int32_t>(speeds.size()) - 1;
  const float speed =
      sprint ? speeds.back() : speeds[static_cast<std::size_t>(std::clamp(speedStep, 0, last))];
  Vec3 facing = o.forward();
  facing.y = 0;
  facing = facing.normalized();
  const Vec3 stride = facing * (vertical * speed * deltaTime);
  if (std::isfinite(stride.x) && std::isfinite(stride.z)) o.setPosition(o.position() + stride);
}

}  // namespace vel
