// The cool-down of a skill button: pressing it (`DisabledBtn`, bound in the scene) makes the
// button not interactable and empties its image; the image refills at 0.05 per second of
// scaled game time (20 s, held by a pause) and the button is released once it is full.
// The Button and the Image sit on the component's own object.
#pragma once

#include "platform/component.h"

namespace vel {
class Button;
class Image;
}  // namespace vel

class EnabledSkillAgainScript : public vel::Component {
  VEL_COMPONENT(EnabledSkillAgainScript)

 public:
  bool isstart = false;  // the cool-down runs

  void DisabledBtn();
  void EnabledBtn();

  void onStart() override;
  void onUpdate() override;

 private:
  vel::Button* button();
  vel::Image* image();
};
