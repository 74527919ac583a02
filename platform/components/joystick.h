// The on-screen joystick; the game only hands it the animal object it steers. Its ring is the
// object's Image; `knobSprite` names the sprite of the knob (none: a plain disc).
#pragma once

#include <string>

#include "platform/component.h"

namespace vel {

class Joystick final : public Component {
  VEL_COMPONENT(Joystick)
 public:
  GameObject* animal = nullptr;
  std::string knobSprite;
  void setAnimal(GameObject* a) { animal = a; }
};

}  // namespace vel
