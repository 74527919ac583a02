// A companion tiger that rests while the player is far away: its animal controller is switched
// off (and its rigid body made kinematic) once the player is 40 units away or more, and back on
// (body dynamic) once the player is within 15. In between nothing changes, so the switch has a
// dead band and the tiger keeps whatever state the scene or the last switch gave it.
//
// Reaching the level's completion zone (an object tagged "Complete") hides child 9 of the
// tiger, its follow ring. The AnimalController and RigidBody sit on the tiger's own object;
// a missing one is reported once and its part of the switch is skipped.
#pragma once

#include "platform/component.h"

namespace vel {
class AnimalController;
class RigidBody;
}  // namespace vel

class TigerNCp : public vel::Component {
  VEL_COMPONENT(TigerNCp)

 public:
  vel::GameObject* player = nullptr;  // scene data: the player's animal
  float distance = 0;                 // from `player` to the tiger, measured every frame

  // Switches the tiger's animal controller off (reached from scene or animation data).
  void diablecontroller();

  void onStart() override;
  void onUpdate() override;
  void onTriggerEnter(vel::Collider& other) override;

 private:
  void findParts();

  vel::AnimalController* controller_ = nullptr;
  vel::RigidBody* body_ = nullptr;
  bool partsFound_ = false;
  bool warnedNoPlayer_ = false;
};
