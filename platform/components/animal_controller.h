// Moves, turns and fights with a four-legged animal. When enabled and `playerDriven`, it moves
// its object in the physics phase from the input axes "Horizontal" and "Vertical" and the held
// key "Sprint", in one of two ways (the player's steering setting, docs/engine.md):
//   - relative to the view (the default): the axes are a direction on the screen, turned into
//     the world by the orbit camera's yaw; the animal turns toward it at `steerTurnSpeed` and
//     speeds up or slows down at `acceleration`/`deceleration`;
//   - turning in place: "Horizontal" turns at `turnSpeed`, "Vertical" walks along the facing.
//
// A bite: a press of the key "Attack" (or attack()). The animal first turns to the nearest
// live target (an object tagged one of `aimTags` with a live collider) within `aimRange` and
// `aimArc` (aim assist), then enables the child hit collider `hitCollider` (tagged "Player")
// for one physics step only, so each animal it reaches gets one trigger entry: the game's hits
// (a second press before that step is the same bite). The bite shows for `attackTime` (its
// clip; a short lunge of `lungeDistance` in its first part); a press after its step is a new
// bite, which starts over. Lengths are the animal's own (scaled by its object's scale). A bite
// that no HitReaction answered plays `missSound`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace vel {

class AudioSource;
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
  float attackTime = 0.25f;   // seconds a bite lasts
  GameObject* hitCollider = nullptr;
  // Whether the animal may sprint (the controller event "Sprint"); it sprints while the key
  // "Sprint" is held and it moves.
  bool sprint = true;
  float lungeDistance = 0;           // how far a bite carries the animal forward
  float aimRange = 0;                // aim assist: how far it looks for a target (0: off)
  float aimArc = 120;                // aim assist: the cone it looks in, degrees
  std::vector<std::string> aimTags;  // aim assist: the tags of what may be aimed at
  AudioSource* missSound = nullptr;  // a bite that met nothing

  void speedUp();    // one step up, up to the last
  void speedDown();  // one step down, down to 0
  void attack();
  // A HitReaction tells that the bite in progress reached it (no miss sound then).
  void noteHit() { biteHit_ = true; }
  // A controller event raised with a value ("Sprint" sets `sprint`).
  void onControllerEvent(const std::string& name, bool value);
  // Called by the engine in the physics phase.
  void move(float deltaTime);
  bool attacking() const { return attackLeft_ > 0; }
  // How many bites began since activation.
  int biteCount() const { return biteCount_; }
  // The live target aim assist would turn to now (null when none).
  GameObject* aimTarget() const;
  // Ground speed of the last step relative to the view (0 when turning in place).
  float speed() const { return speed_; }
  bool sprinting() const { return sprinting_; }

  void onActivate() override;
  void onDeactivate() override;

 private:
  float stepSpeed() const;  // the current step's speed, sprinting included
  void steerByView(Input& in, float deltaTime);
  void steerByTurning(Input& in, float deltaTime);
  // The bite's parts (animal_controller_attack.cpp).
  void stepBite(float deltaTime);
  void endBite();
  float attackLeft_ = 0;
  float lungeLeft_ = 0;
  bool attackKeyWasDown_ = false;
  bool strikeOpen_ = false;     // the hit collider is on for this step
  bool strikeStepped_ = false;  // a physics step has run with it on
  bool biteHit_ = false;
  int biteCount_ = 0;
  float speed_ = 0;
  bool sprinting_ = false;
};

}  // namespace vel
