// The end of the menu's intro clip: its animation event `AnimEnd` completes the menu's start
// on the scene's single MainMenuScript.
#pragma once

#include "platform/component.h"

class AnimationEnd : public vel::Component {
  VEL_COMPONENT(AnimationEnd)

 public:
  void AnimEnd();
};
