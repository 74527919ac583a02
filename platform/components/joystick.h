// The on-screen joystick; the game only hands it the animal object it steers.
#pragma once

#include "platform/component.h"

namespace vel {

class Joystick : public Component {
  VEL_COMPONENT(Joystick)
 public:
  GameObject* animal = nullptr;
  void setAnimal(GameObject* a) { animal = a; }
};

}  // namespace vel
