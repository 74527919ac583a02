// Moves, turns and fights with a four-legged animal. When enabled and `playerDriven`, it moves
// its object in the physics phase from the input axes "Horizontal" and "Vertical" and the held
// key "Sprint", in one of two ways (the player's steering setting, docs/engine.md):
//   - relative to the view (the default): the axes are a direction on the screen, turned into
//     the world by the orbit camera's yaw; the animal turns toward it at `steerTurnSpeed` and
//     speeds up or slows down at `acceleration`/`deceleration`;
//   - turning in place: "Horizontal" turns at `turnSpeed`, "Vertical" walks along the facing.
// The key "Attack" (or attack()) briefly enables the child hit collider `hitCollider` (tagged
// "Player"), whose trigger entries are the animal's hits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace vel {

class Input;

class AnimalController : public Component {
  VEL_COMPONENT(AnimalController)
 public:
  bool playerDriven = false;
  std::vector<float> speeds = {2, 5, 9};  // world units per second per speed step
  std::int32_t speedStep = 1;             // index into `speeds`
  float turnSpeed = 120;                  // degrees per second, turning in place
  float steerTurnSpeed = 540;             // degrees per second, steering relative to the view
  float acceleration = 24;                // units per second per second, relative to the view
  float deceleration = 30;
  float sprintFactor = 1.8f;  // sprinting speed, times the current step's
  float attackTime = 0.25f;   // seconds the hit collider stays on
  GameObject* hitCollider = nullptr;
  // Whether the animal may sprint (the controller event "Sprint"); it sprints while the key
  // "Sprint" is held and it moves.
  bool sprint = true;

  void speedUp();    // one step up, up to the last
  void speedDown();  // one step down, down to 0
  void attack();
  // A controller event raised with a value ("Sprint" sets `sprint`).
  void onControllerEvent(const std::string& name, bool value);
  // Called by the engine in the physics phase.
  void move(float deltaTime);
  bool attacking() const { return attackLeft_ > 0; }
  // Ground speed of the last step relative to the view (0 when turning in place).
  float speed() const { return speed_; }
  bool sprinting() const { return sprinting_; }

  void onActivate() override;
  void onDeactivate() override;

 private:
  float stepSpeed() const;  // the current step's speed, sprinting included
  void steerByView(Input& in, float deltaTime);
  void steerByTurning(Input& in, float deltaTime);
  float attackLeft_ = 0;
  bool attackKeyWasDown_ = false;
  float speed_ = 0;
  bool sprinting_ = false;
};

}  // namespace vel
