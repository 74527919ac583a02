// Moves, turns and fights with a four-legged animal. When enabled and `playerDriven`, it moves
// its object in the physics phase from the input axes ("Vertical" forward, "Horizontal" turn)
// at the speed of its current step; the key "Attack" (or attack()) briefly enables the child
// hit collider `hitCollider` (tagged "Player"), whose trigger entries are the animal's hits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace vel {

class AnimalController : public Component {
  VEL_COMPONENT(AnimalController)
 public:
  bool playerDriven = false;
  std::vector<float> speeds = {2, 5, 9};  // world units per second per speed step
  std::int32_t speedStep = 1;             // index into `speeds`
  float turnSpeed = 120;                  // degrees per second
  float attackTime = 0.25f;               // seconds the hit collider stays on
  GameObject* hitCollider = nullptr;
  bool sprint = false;

  void speedUp();    // one step up, up to the last
  void speedDown();  // one step down, down to 0
  void attack();
  // A controller event raised with a value ("Sprint" sets `sprint`).
  void onControllerEvent(const std::string& name, bool value);
  // Called by the engine in the physics phase.
  void move(float deltaTime);
  bool attacking() const { return attackLeft_ > 0; }

  void onActivate() override;
  void onDeactivate() override;

 private:
  float attackLeft_ = 0;
  bool attackKeyWasDown_ = false;
};

}  // namespace vel
